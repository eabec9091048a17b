/*
 * Checks NSFileManager's file operations, and atomic writes by NSData, on real files in a
 * TestDevice tree. Calls are made with device paths, while outcomes are often read back from the
 * host with readHost or stat, so that one file manager call is not confirmed by another alone. A
 * recurring theme is which operations follow links: existence checks do, whereas attributes,
 * copying and removal act on the link itself. Failures are reported by the return value together
 * with an optional NSError, and several tests pin its code or path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "NSData.h"
#include "NSFileManager.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSURL.h"
#include "TestDevice.h"

namespace {
// Takes a host path, so callers pass it through device.host first. A file that cannot be opened
// gives "", the same as an empty file.
std::string readHost(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(FileManager, ExistenceFollowsLinksAndGivesTheFolderFlag) {
    TestDevice device;
    device.write("/var/mobile/file.mp3", "12345");
    device.mkdirs("/var/mobile/folder");
    device.link("/var/mobile/to-file", "file.mp3");
    device.link("/var/mobile/to-folder", "/var/mobile/folder");
    device.link("/var/mobile/dangling", "nothing-here");
    struct Case {
        const char* path;
        bool exists;
        bool folder;
    };
    // "/var" is itself a link to a folder, so it reports true for both. A dangling link counts as
    // absent because the check is made on what it names.
    const Case cases[] = {
        {"/var/mobile/file.mp3", true, false},  {"/var/mobile/folder", true, true},
        {"/var/mobile/to-file", true, false},   {"/var/mobile/to-folder", true, true},
        {"/var/mobile/dangling", false, false}, {"/var/mobile/absent", false, false},
        {"/var", true, true},                   {"", false, false},
    };
    auto fm = NSFileManager::defaultManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Starts as the opposite of the expected value, so a call that succeeds without writing
        // the flag is caught. After a failed lookup the flag's value is not checked.
        bool folder = !c.folder;   // must be set on success
        EXPECT_EQ(fm->fileExistsAtPath(c.path, &folder), c.exists);
        if (c.exists) {
            EXPECT_EQ(folder, c.folder);
        }
        EXPECT_EQ(fm->fileExistsAtPath(c.path), c.exists);
    }
    // This check follows links too: it accepts a link to a file and refuses a link to a folder.
    EXPECT_TRUE(fm->isRegularFileAtPath("/var/mobile/to-file"));
    EXPECT_FALSE(fm->isRegularFileAtPath("/var/mobile/to-folder"));
}

TEST(FileManager, AttributesDescribeTheEntryItselfWithoutFollowingLinks) {
    TestDevice device;
    device.write("/var/mobile/file.mp3", std::string(1234, 'x'));
    device.mkdirs("/var/mobile/folder");
    device.link("/var/mobile/to-file", "file.mp3");
    device.link("/var/mobile/to-folder", "/var/mobile/folder");
    device.link("/var/mobile/dangling", "nothing-here");
    struct Case {
        const char* path;
        const char* type;
        long long size;   // -1: not checked
    };
    // A link's size is the length of its stored text: "file.mp3" is 8 and "/var/mobile/folder" is
    // 18. The 18 also shows that an absolute link holds the device path, without the host root
    // added.
    const Case cases[] = {
        {"/var/mobile/file.mp3", NSFileTypeRegular, 1234},
        {"/var/mobile/folder", NSFileTypeDirectory, -1},
        {"/var/mobile/to-file", NSFileTypeSymbolicLink, 8},            // the link's own size: its text
        {"/var/mobile/to-folder", NSFileTypeSymbolicLink, 18},
        {"/var/mobile/dangling", NSFileTypeSymbolicLink, 12},
        {"/var", NSFileTypeSymbolicLink, 11},                          // /var -> private/var
    };
    auto fm = NSFileManager::defaultManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto attributes = fm->attributesOfItemAtPath(c.path);
        ASSERT_TRUE(attributes);
        EXPECT_EQ(attributes->stringForKey(NSFileType), c.type);
        auto size = cast<NSNumber>(attributes->objectForKey(NSFileSize));
        // A size must be present for folders too, although its value depends on the file system
        // and is left unchecked with -1.
        ASSERT_TRUE(size);
        if (c.size >= 0) {
            EXPECT_EQ(size->longLongValue(), c.size);
        }
    }
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(fm->attributesOfItemAtPath("/var/mobile/absent", &error));
    ASSERT_TRUE(error);
    // The error carries the path as the caller wrote it, not the host path and not the /private
    // form.
    EXPECT_EQ(error->userInfo()->stringForKey(NSFilePathErrorKey), "/var/mobile/absent");
}

TEST(FileManager, LinkDestinationIsGivenAsStored) {
    TestDevice device;
    device.link("/var/mobile/relative", "../mobile/Media/x");
    device.link("/var/mobile/absolute", "/var/mobile/Media");
    auto fm = NSFileManager::defaultManager();
    // The text is neither resolved nor made absolute, and the destination need not exist: nothing
    // is created at Media/x.
    EXPECT_EQ(fm->destinationOfSymbolicLinkAtPath("/var/mobile/relative"), "../mobile/Media/x");
    EXPECT_EQ(fm->destinationOfSymbolicLinkAtPath("/var/mobile/absolute"), "/var/mobile/Media");
    EXPECT_EQ(fm->destinationOfSymbolicLinkAtPath("/var"), "private/var");
    device.write("/var/mobile/plain", "x");
    std::shared_ptr<NSError> error;
    // An empty string is the failure result, so the error is what explains it; here the path is a
    // plain file.
    EXPECT_EQ(fm->destinationOfSymbolicLinkAtPath("/var/mobile/plain", &error), "");
    EXPECT_TRUE(error);
}

TEST(FileManager, CopyFailsWhenTheDestinationExistsAndLeavesItAlone) {
    TestDevice device;
    device.write("/var/mobile/new.m4r", "new tone");
    device.write("/var/mobile/old.m4r", "old tone");
    device.link("/var/mobile/link.m4r", "gone.m4r");   // a dangling link is there as well
    auto fm = NSFileManager::defaultManager();
    // The second destination dangles, so an existence check that follows links would call it free.
    // The copy has to look at the entry itself and fail with EEXIST.
    for (const char* destination : {"/var/mobile/old.m4r", "/var/mobile/link.m4r"}) {
        SCOPED_TRACE(destination);
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(fm->copyItemAtPath("/var/mobile/new.m4r", destination, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), EEXIST);
    }
    EXPECT_EQ(readHost(device.host("/private/var/mobile/old.m4r")), "old tone");
    // Had the copy written through the dangling link, this file would now exist.
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/gone.m4r"));

    EXPECT_TRUE(fm->copyItemAtPath("/var/mobile/new.m4r", "/var/mobile/copy.m4r"));
    EXPECT_EQ(readHost(device.host("/private/var/mobile/copy.m4r")), "new tone");
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(fm->copyItemAtPath("/var/mobile/absent.m4r", "/var/mobile/x.m4r", &error));
    EXPECT_TRUE(error);
}

TEST(FileManager, CopyAndMoveOfAFolderKeepItsTree) {
    TestDevice device;
    device.write("/var/mobile/A/b/c.txt", "deep");
    device.link("/var/mobile/A/l", "b/c.txt");
    auto fm = NSFileManager::defaultManager();
    ASSERT_TRUE(fm->copyItemAtPath("/var/mobile/A", "/var/mobile/B"));
    EXPECT_EQ(readHost(device.host("/private/var/mobile/B/b/c.txt")), "deep");
    // The link was copied as a link with its relative text, so inside B it names B's own b/c.txt
    // and not the one in A.
    EXPECT_EQ(fm->destinationOfSymbolicLinkAtPath("/var/mobile/B/l"), "b/c.txt");
    // A move onto an existing folder fails and must leave A in place, since the next line moves
    // that same folder.
    EXPECT_FALSE(fm->moveItemAtPath("/var/mobile/A", "/var/mobile/B"));
    ASSERT_TRUE(fm->moveItemAtPath("/var/mobile/A", "/var/mobile/C"));
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/A"));
    EXPECT_TRUE(fm->fileExistsAtPath("/var/mobile/C/b/c.txt"));
}

TEST(FileManager, CreateFolderWithAndWithoutIntermediates) {
    TestDevice device;
    auto fm = NSFileManager::defaultManager();
    std::shared_ptr<NSError> error;
    // Neither x nor x/y exists, and with false the missing parents are not made.
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/mobile/x/y/z", false, 0755, &error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(fm->createDirectoryAtPath("/var/mobile/x/y/z", true, 0700));
    bool folder = false;
    EXPECT_TRUE(fm->fileExistsAtPath("/var/mobile/x/y/z", &folder));
    EXPECT_TRUE(folder);
    struct stat st;
    // The mask can only be read by setting it, so it is set to 0 and put straight back. It belongs
    // to the whole process, not to this thread.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat(device.host("/private/var/mobile/x/y/z").c_str(), &st), 0);
    // The system takes the mask's bits out of the requested mode: 0755 stays 0755 under a mask of
    // 022 but becomes 0700 under 077. The 0777 drops the file type bits from st_mode.
    EXPECT_EQ(st.st_mode & 0777, 0700u & ~mask);
    // One level: the parent is there, the folder is made with the mode asked for.
    EXPECT_TRUE(fm->createDirectoryAtPath("/var/mobile/x/one", false, 0755));
    ASSERT_EQ(::stat(device.host("/private/var/mobile/x/one").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u & ~mask);
    // An existing folder: an error without intermediates, fine with them.
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/mobile/x/one", false));
    EXPECT_TRUE(fm->createDirectoryAtPath("/var/mobile/x/one", true));
    // A file in the way is an error either way.
    device.write("/var/mobile/file", "x");
    // Asking for intermediates forgives an existing folder, not an existing file of that name.
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/mobile/file", true));
    EXPECT_FALSE(fm->createDirectoryAtPath("/var/mobile/file/sub", true));
}

TEST(FileManager, RemoveTakesALinkNotItsDestinationAndAFolderWithItsContents) {
    TestDevice device;
    device.write("/var/mobile/keep/song.mp3", "x");
    device.link("/var/mobile/link", "keep");
    device.write("/var/mobile/tree/a/b/c", "x");
    auto fm = NSFileManager::defaultManager();
    // "link" names the folder keep, so a removal that followed it would take song.mp3 along.
    EXPECT_TRUE(fm->removeItemAtPath("/var/mobile/link"));
    EXPECT_TRUE(fm->fileExistsAtPath("/var/mobile/keep/song.mp3"));
    // The URL form does the same work as the path form, here on a folder three levels deep.
    EXPECT_TRUE(fm->removeItemAtURL(NSURL::fileURLWithPath("/var/mobile/tree")));
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/tree"));
    std::shared_ptr<NSError> error;
    // Removing something already gone is an error, not a silent success.
    EXPECT_FALSE(fm->removeItemAtPath("/var/mobile/tree", &error));
    EXPECT_TRUE(error);
}

TEST(FileManager, RemovingAFileTakesOneFileOrLinkAndNeverAFolder) {
    TestDevice device;
    device.write("/var/mobile/song.mp3", "x");
    device.write("/var/mobile/keep/inside.mp3", "x");
    device.link("/var/mobile/link", "keep");
    device.write("/var/mobile/tree/a.mp3", "x");
    struct Case {
        std::string path;
        bool removed;
        long long code;   // of the error when not removed
    };
    // Unlike removeItemAtPath, removeFileAtPath refuses a folder, with EISDIR. The empty path is
    // answered with ENOENT like a missing file, so it never stands for some default folder.
    const std::vector<Case> cases = {
        {"/var/mobile/song.mp3", true, 0},
        {"/var/mobile/link", true, 0},        // the link, not what it names
        {"/var/mobile/tree", false, EISDIR},  // a folder is never emptied
        {"/var/mobile/gone.mp3", false, ENOENT},
        {"", false, ENOENT},
    };
    auto fm = NSFileManager::defaultManager();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::shared_ptr<NSError> error;
        EXPECT_EQ(fm->removeFileAtPath(c.path, &error), c.removed);
        if (!c.removed) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.code);
        }
    }
    EXPECT_FALSE(fm->fileExistsAtPath("/var/mobile/song.mp3"));
    EXPECT_TRUE(fm->fileExistsAtPath("/var/mobile/keep/inside.mp3"));
    // The refused folder must still hold its file; a removal that emptied it before failing would
    // show here.
    EXPECT_TRUE(fm->fileExistsAtPath("/var/mobile/tree/a.mp3"));
}

TEST(FileManager, ShallowListingHoldsDotNamesAndAnUnreadableFolderGivesNoList) {
    TestDevice device;
    device.write("/var/mobile/list/.hidden", "");
    device.write("/var/mobile/list/visible", "");
    device.mkdirs("/var/mobile/list/sub");
    auto fm = NSFileManager::defaultManager();
    bool ok = false;
    auto names = fm->contentsOfDirectoryAtPath("/var/mobile/list", nullptr, &ok);
    EXPECT_TRUE(ok);
    // Folder order depends on the file system, so the names are sorted before comparing; '.' sorts
    // ahead of the letters. The "." and ".." entries are not part of the list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden", "sub", "visible"}));
    std::shared_ptr<NSError> error;
    // ok is still true from the first call, so this also shows that a failure sets it to false.
    // The flag is needed because an empty list alone could mean an empty folder.
    names = fm->contentsOfDirectoryAtPath("/var/mobile/absent", &error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(error);
}

TEST(FileManager, CreateFileMakesAnEmptyFileOrOneWithContents) {
    TestDevice device;
    auto fm = NSFileManager::defaultManager();
    EXPECT_TRUE(fm->createFileAtPath("/var/mobile/.flag"));
    EXPECT_EQ(readHost(device.host("/private/var/mobile/.flag")), "");
    std::vector<uint8_t> bytes{'a', 'b'};
    // The file exists from the call above: creating it again replaces its contents and succeeds.
    EXPECT_TRUE(fm->createFileAtPath("/var/mobile/.flag", &bytes));
    EXPECT_EQ(readHost(device.host("/private/var/mobile/.flag")), "ab");
    // Missing parent folders are not created on the way.
    EXPECT_FALSE(fm->createFileAtPath("/var/mobile/no-folder/file"));
}

TEST(FileManager, AtomicWritesFromTwoThreadsLeaveOneWholeFile) {
    TestDevice device;
    // The two texts differ in letter and length, so a mixed or cut-off result equals neither.
    const std::string a(4096, 'a'), b(8192, 'b');
    auto writer = [](const std::string& text) {
        auto data = NSData::make(text.data(), text.size());
        // Both threads write to the same name 50 times and each write has to succeed, so their
        // temporary files must not get in each other's way.
        for (int i = 0; i < 50; ++i) EXPECT_TRUE(data->writeToFile("/var/mobile/image.jpg", true));
    };
    std::thread first(writer, a), second(writer, b);
    first.join();
    second.join();
    std::string result = readHost(device.host("/private/var/mobile/image.jpg"));
    EXPECT_TRUE(result == a || result == b) << result.size();
    // No temporary file is left behind.
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath("/var/mobile");
    // Comparing the whole listing works because a new TestDevice has nothing else in /var/mobile.
    EXPECT_EQ(names, std::vector<std::string>{"image.jpg"});
}

TEST(FileManager, AnAtomicWriteTakesANameOfTheFullLength) {
    TestDevice device;
    // 251 letters and ".jpg" make 255 bytes, the longest name common Linux file systems take. A
    // temporary name formed by adding to this one would be too long and the write would fail.
    std::string name(251, 'n');
    name += ".jpg";
    auto data = NSData::make("abc", 3);
    EXPECT_TRUE(data->writeToFile("/var/mobile/" + name, true));
    EXPECT_EQ(readHost(device.host("/private/var/mobile/" + name)), "abc");
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath("/var/mobile"), std::vector<std::string>{name});
}
