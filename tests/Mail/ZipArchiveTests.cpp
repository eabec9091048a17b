/*
 * Writes archives with ZipArchive on a TestDevice and has Python's zipfile read them back, so the
 * writer is judged by an independent reader. Each archive is created, filled and closed in that
 * order, and its host path goes to the script after the close. Output and exit status are checked
 * together, because a failed assertion in the script gives a nonzero status and puts its traceback
 * in the text.
 */
#include <gtest/gtest.h>

#include "NSFileManager.h"
#include "PythonCheck.h"
#include "TestDevice.h"
#include "ZipArchive.h"

namespace {
// Each entry as "name|flag bit 11|contents" on a line of its own, read by Python's zipfile.
const char* kListEntries = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for info in z.infolist():
        print(info.filename + "|" + str((info.flag_bits >> 11) & 1) + "|" + z.read(info).decode("utf-8", "replace"))
)";
}  // namespace

TEST(ZipArchive, EntriesKeepTheirUTF8NamesInOrderTwiceTheSameNameToo) {
    TestDevice device;
    device.write("/var/mobile/a/\xC3\x89t\xC3\xA9.m4a", "first");
    device.write("/var/mobile/b/\xC3\x89t\xC3\xA9.m4a", "second");
    device.write("/var/mobile/Track #1 \"q\" ;%?.mp3", "third");
    // The entry made from this link has to hold the target's bytes, so the listing expects "first"
    // for linked.mp3.
    device.link("/var/mobile/linked.mp3", "/var/mobile/a/\xC3\x89t\xC3\xA9.m4a");
    ZipArchive zip;
    ASSERT_TRUE(zip.CreateZipFile2("/tmp/Velmora+Files.zip"));
    EXPECT_TRUE(zip.addFileToZipNewname("/var/mobile/a/\xC3\x89t\xC3\xA9.m4a", "\xC3\x89t\xC3\xA9.m4a"));
    // The same entry name from another folder neither replaces the first entry nor is renamed.
    EXPECT_TRUE(zip.addFileToZipNewname("/var/mobile/b/\xC3\x89t\xC3\xA9.m4a", "\xC3\x89t\xC3\xA9.m4a"));
    EXPECT_TRUE(zip.addFileToZipNewname("/var/mobile/Track #1 \"q\" ;%?.mp3", "Track #1 \"q\" ;%?.mp3"));
    EXPECT_TRUE(zip.addFileToZipNewname("/var/mobile/linked.mp3", "linked.mp3"));
    ASSERT_TRUE(zip.CloseZipFile2());
    int status = -1;
    std::string listed = runPython(kListEntries, {device.host("/tmp/Velmora+Files.zip")}, &status);
    EXPECT_EQ(status, 0) << listed;
    EXPECT_EQ(listed,
              "\xC3\x89t\xC3\xA9.m4a|1|first\n\xC3\x89t\xC3\xA9.m4a|1|second\nTrack #1 \"q\" ;%?.mp3|1|third\nlinked.mp3|1|first\n");
}

TEST(ZipArchive, EveryStepThatCannotBeDoneSaysNoAndAnOlderArchiveNeverSurvives) {
    TestDevice device;
    device.write("/var/mobile/a.mp3", "a");
    device.mkdirs("/var/mobile/Folder.mp3");
    device.write("/tmp/old.zip", "an archive of an earlier mail");
    ZipArchive zip;
    EXPECT_FALSE(zip.addFileToZipNewname("/var/mobile/a.mp3", "a.mp3"));   // nothing open
    EXPECT_FALSE(zip.CloseZipFile2());

    // Creating over an existing file starts afresh; the listing below shows nothing but the new
    // entry.
    ASSERT_TRUE(zip.CreateZipFile2("/tmp/old.zip"));
    // A missing file and a folder are turned down without spoiling the open archive: the next add
    // still succeeds.
    EXPECT_FALSE(zip.addFileToZipNewname("/var/mobile/gone.mp3", "gone.mp3"));
    EXPECT_FALSE(zip.addFileToZipNewname("/var/mobile/Folder.mp3", "Folder.mp3"));
    EXPECT_TRUE(zip.addFileToZipNewname("/var/mobile/a.mp3", "a.mp3"));
    ASSERT_TRUE(zip.CloseZipFile2());
    int status = -1;
    std::string listed = runPython(kListEntries, {device.host("/tmp/old.zip")}, &status);
    EXPECT_EQ(status, 0) << listed;
    EXPECT_EQ(listed, "a.mp3|1|a\n");

    // A plain file where the archive's folder must be: no archive can be made.
    device.write("/tmp/zip", "a file, not a folder");
    EXPECT_FALSE(zip.CreateZipFile2("/tmp/zip/Velmora+Files.zip"));
    // The failed create leaves nothing open, even though this object has completed an archive
    // before.
    EXPECT_FALSE(zip.addFileToZipNewname("/var/mobile/a.mp3", "a.mp3"));
}
