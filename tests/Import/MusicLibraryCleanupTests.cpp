// The music library's clean-up: empty entries of imports leave all four tables together, in one
// transaction; everything else stays.
#include "Clock.h"
#include "ImportFixture.h"

namespace {
struct Cleanup : ImportFixture {
    std::unique_ptr<MediaLibraryDatabase> library;
    Cleanup() {
        std::string error;
        library = MediaLibraryDatabase::openOrCreate(device.host(kLibrary), error);
        EXPECT_TRUE(library) << error;
    }
    // An entry with a row in each table (two stats rows, one of them played).
    void entry(int pid, int locationKind, int baseLocation, long long fileSize, const char* location, bool integrity,
               long long purchased) {
        std::string error;
        ASSERT_TRUE(library->run("INSERT INTO item (item_pid, location_kind_id, base_location_id) VALUES (?, ?, ?)",
                                 {int64_t(pid), int64_t(locationKind), int64_t(baseLocation)}, error))
            << error;
        ASSERT_TRUE(library->run("INSERT INTO item_extra (item_pid, file_size, location, integrity, date_purchased) VALUES (?, ?, ?, ?, ?)",
                                 {int64_t(pid), int64_t(fileSize), std::string(location),
                                  integrity ? MediaLibraryDatabase::Value(std::string("abc")) : MediaLibraryDatabase::Value(nullptr),
                                  int64_t(purchased)},
                                 error))
            << error;
        ASSERT_TRUE(library->run("INSERT INTO item_search (item_pid) VALUES (?)", {int64_t(pid)}, error)) << error;
        ASSERT_TRUE(library->run("INSERT INTO item_stats (item_pid, has_been_played) VALUES (?, 0), (?, 1)",
                                 {int64_t(pid), int64_t(pid)}, error))
            << error;
    }
    std::vector<long long> rowsOf(int pid) {
        std::vector<long long> out;
        for (const char* table : {"item", "item_extra", "item_search", "item_stats"})
            out.push_back(rows(std::string("SELECT count(*) FROM ") + table + " WHERE item_pid = " + std::to_string(pid)));
        return out;
    }
    void fill() {
        entry(1, 0, 0, 0, "", false, 0);        // an empty duplicate
        entry(2, 0, 0, 0, "", false, 0);        // another
        entry(3, 1, 0, 0, "", false, 0);        // empty, but of another location kind
        entry(4, 0, 0, 5000, "ABCD.mp3", true, 0);   // an ordinary entry with its file
        entry(5, 0, 0, 0, "", true, 0);         // matching in part: it has an integrity
        entry(6, 0, 3, 0, "", false, 0);        // matching in part: a base location
    }
};
const std::vector<long long> kAll = {1, 1, 1, 2};
const std::vector<long long> kNone = {0, 0, 0, 0};
}  // namespace

TEST_F(Cleanup, EntriesMatchingEveryConditionLeaveEveryTableAndOthersKeepEveryRow) {
    fill();
    double start = Clock::shared().now();
    screen->removeEmptyDuplicatesFromMusicLibrary();
    EXPECT_GE(Clock::shared().now() - start + 1e-6, 7.0);
    EXPECT_EQ(rowsOf(1), kNone);
    EXPECT_EQ(rowsOf(2), kNone);
    for (int kept : {3, 4, 5, 6}) EXPECT_EQ(rowsOf(kept), kAll) << kept;
    EXPECT_EQ(log.count("Music library cleanup SQL failed!"), 0u);
}

TEST_F(Cleanup, AFailingStatementLeavesTheLibraryAsItWas) {
    fill();
    std::string error;
    ASSERT_TRUE(library->execute("CREATE TRIGGER keep_items BEFORE DELETE ON item BEGIN SELECT RAISE(ABORT, 'kept'); END;", error))
        << error;
    screen->removeEmptyDuplicatesFromMusicLibrary();
    EXPECT_EQ(log.count("Music library cleanup SQL failed!"), 1u);
    for (int pid = 1; pid <= 6; ++pid) EXPECT_EQ(rowsOf(pid), kAll) << pid;
    // Not left inside a transaction: a later write goes through.
    EXPECT_TRUE(library->execute("DELETE FROM item_stats WHERE has_been_played = 1", error)) << error;
}

TEST_F(Cleanup, AMissingLibraryIsLoggedAndSkipped) {
    library.reset();
    ::unlink(device.host(kLibrary).c_str());
    double start = Clock::shared().now();
    screen->removeEmptyDuplicatesFromMusicLibrary();
    EXPECT_EQ(log.count("Music library file not found!"), 1u);
    EXPECT_LT(Clock::shared().now() - start, 7.0);
}
