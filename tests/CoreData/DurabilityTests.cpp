// A process killed in the middle of a save leaves the store as the last complete save left it.
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "StoreFixture.h"

namespace {
class DurabilityTests : public StoreFixture {};

off_t sizeOf(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 ? st.st_size : 0;
}

TEST_F(DurabilityTests, AKillDuringASaveLeavesTheLastCompleteSave) {
    {
        auto context = contextOn(openStore());
        for (int i = 0; i < 10; ++i) insertOwner(context, "saved " + std::to_string(i));
        ASSERT_TRUE(context->save(nullptr));
    }
    std::string wal = Device::shared().hostPath(std::string(kStorePath) + "-wal");
    off_t before = sizeOf(wal);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes a save far larger than the first, and is killed while it does.
        auto context = contextOn(openStore());
        for (int i = 0; i < 150000; ++i) insertOwner(context, std::string(200, 'k') + std::to_string(i));
        context->save(nullptr);
        ::_exit(0);
    }
    // Wait (for the child, not for the system) until the save is being written, then kill it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    bool writing = false;
    while (std::chrono::steady_clock::now() < deadline) {
        if (sizeOf(wal) > before + (8 << 20)) {
            writing = true;
            break;
        }
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(writing) << "the child never started writing its save";
    ASSERT_TRUE(WIFSIGNALED(status));

    auto coordinator = openStore();
    ASSERT_TRUE(coordinator);
    auto context = contextOn(coordinator);
    EXPECT_EQ(fetch(context, "Owner").size(), 10u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(kStorePath).c_str(), &db), SQLITE_OK);
    std::string check;
    sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) = values[0] ? values[0] : "";
        return 0;
    }, &check, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(check, "ok");
    // And the store takes the next save.
    insertOwner(context, "after");
    EXPECT_TRUE(context->save(nullptr));
}
}  // namespace
