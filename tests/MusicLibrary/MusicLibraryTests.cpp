// ML3MusicLibrary: opens only a real library, runs one statement at a time and answers whether
// it succeeded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "MediaLibraryDatabase.h"
#include "ML3MusicLibrary.h"
#include "TestDevice.h"

namespace {
// The first path is the one the app uses; the second is where the file is stored, below /private.
// The library class takes a device path, while the database class and the system calls get the
// host path made from the stored one.
const char* kPath = "/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";
const char* kStored = "/private/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";
}  // namespace

TEST(MusicLibrary, OpensOnlyALibrary) {
    TestDevice device;
    EXPECT_FALSE(ML3MusicLibrary::libraryWithPath(kPath, true)) << "missing";
    device.write(kStored, "not a database at all, just some text that is long enough");
    EXPECT_FALSE(ML3MusicLibrary::libraryWithPath(kPath, true)) << "not SQLite";
    ::unlink(device.host(kStored).c_str());
    std::string error;
    {
        // The inner scope lets go of this database before the library class tries the same file.
        auto other = MediaLibraryDatabase::openOrCreate(device.host(kStored), error);
        ASSERT_TRUE(other) << error;
        // The file is still a valid SQLite database afterwards, so the refusal below must come
        // from a check of its tables.
        ASSERT_TRUE(other->execute("DROP TABLE item_stats", error)) << error;
    }
    EXPECT_FALSE(ML3MusicLibrary::libraryWithPath(kPath, true)) << "tables missing";
    ::unlink(device.host(kStored).c_str());
    // The returned object is dropped at the end of this statement; only the complete file is
    // needed.
    ASSERT_TRUE(MediaLibraryDatabase::openOrCreate(device.host(kStored), error)) << error;
    EXPECT_TRUE(ML3MusicLibrary::libraryWithPath(kPath, true));
    // Through the device's links, as the app names it.
    device.link("/User", "var/mobile");
    // The link turns /User/Media into /var/mobile/Media, so this names the same file by another
    // route.
    EXPECT_TRUE(ML3MusicLibrary::libraryWithPath("/User/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb", true));
}

TEST(MusicLibrary, ExecuteSQLAnswersWhetherTheStatementSucceeded) {
    TestDevice device;
    device.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
    std::string error;
    ASSERT_TRUE(MediaLibraryDatabase::openOrCreate(device.host(kStored), error)) << error;
    auto library = ML3MusicLibrary::libraryWithPath(kPath, true);
    ASSERT_TRUE(library);
    EXPECT_TRUE(library->executeSQL("INSERT INTO item (item_pid) VALUES (7);"));
    // The key 7 is already taken by the statement before, so this one fails and the table keeps
    // its single row.
    EXPECT_FALSE(library->executeSQL("INSERT INTO item (item_pid) VALUES (7);")) << "duplicate key";
    EXPECT_FALSE(library->executeSQL("DELETE FROM no_such_table;"));
    EXPECT_FALSE(library->executeSQL("this is not SQL"));
    // A second handle on the file shows what was really stored, apart from what executeSQL
    // answered.
    auto check = MediaLibraryDatabase::open(device.host(kStored), false);
    EXPECT_EQ(check->queryInteger("SELECT count(*) FROM item", {}), 1);

    // Root is not held back by permission bits, so a file with mode 0444 would still be writable
    // and this part would fail.
    if (::geteuid() != 0) {
        ::chmod(device.host(kStored).c_str(), 0444);
        // Opening a file that cannot be written succeeds; the failure shows only in the answer to
        // the statement, and the row stays.
        auto readOnly = ML3MusicLibrary::libraryWithPath(kPath, true);
        ASSERT_TRUE(readOnly);
        EXPECT_FALSE(readOnly->executeSQL("DELETE FROM item;"));
        EXPECT_EQ(check->queryInteger("SELECT count(*) FROM item", {}), 1);
    }
}
