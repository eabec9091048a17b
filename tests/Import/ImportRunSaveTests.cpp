// The import run saves through the queue screen's own save: a failed save is logged as every
// other save of the queue's context, the run goes on, the badge follows what the context holds.
#include <sqlite3.h>

#include "ImportRunFixture.h"
#include "NSPersistentStoreCoordinator.h"

namespace {
struct ImportRunSave : ImportRunFixture {};

size_t linesStartingWith(LogCapture& log, const std::string& text) {
    size_t n = 0;
    for (const auto& line : log.lines())
        if (line.rfind(text, 0) == 0) ++n;
    return n;
}
}  // namespace

TEST_F(ImportRunSave, EachImportedRowIsSavedThroughTheQueuesSaveAndAFailedSaveIsLoggedAsItsOwn) {
    addQueued({{"one.mp3", "id3-tags.mp3", 0}, {"two.wav", "tone.wav", 1}});
    ASSERT_EQ(badge(), "2");

    // Another connection holds the store's write lock for the whole run.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(cdh->storeURL()->path()).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    NSPersistentStoreCoordinator::setBusyTimeout(0.05);
    auto alert = runImport();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    NSPersistentStoreCoordinator::setBusyTimeout(5);

    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(),
              "1 audio file was processed for the iPod library, 1 audio file was processed for Ringtones/Alert Tones.");
    EXPECT_EQ(linesStartingWith(log, "error "), 2u);
    EXPECT_EQ(log.count("Unresolved error"), 0u);
    // Nothing reached the store; the queue's context has both rows deleted, and the badge says so.
    EXPECT_EQ(stored(), (std::set<std::string>{"one.mp3#0", "two.wav#1"}));
    idle();
    EXPECT_EQ(badge(), std::nullopt);

    // The next save of the context writes the deletions.
    queue->queueProcessing()->sync([&] { queue->saveDataBackground(); });
    idle();
    EXPECT_TRUE(stored().empty());
}
