/*
 * Checks the recursive folder listing that NSFileManager::enumeratorAtPath hands out, against a
 * tree with nested folders and links that loop. makeTree builds the tree inside a TestDevice,
 * enumerate drains an enumerator into a list, and walkHost produces the reference list straight
 * from the host. The tests then look at order, at links, at skipping a folder, and at roots or
 * folders that cannot be listed. Entries are relative to the enumerated root, so lists taken
 * through different spellings of the root can be compared directly.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "NSDirectoryEnumerator.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "TestDevice.h"

namespace {
// The enumerator is used without a null check, so enumeratorAtPath has to return an object even
// for a root that is missing; its first nextObject then returns false and the list stays empty.
std::vector<std::string> enumerate(const std::string& root) {
    std::vector<std::string> entries;
    auto enumerator = NSFileManager::defaultManager()->enumeratorAtPath(root);
    std::string entry;
    while (enumerator->nextObject(entry)) entries.push_back(entry);
    return entries;
}

// What the file system gives, read straight from the host: every level in readdir order, a
// folder followed by its contents, links never entered.
void walkHost(const std::string& host, const std::string& prefix, std::vector<std::string>& out) {
    DIR* dir = opendir(host.c_str());
    if (!dir) return;
    while (struct dirent* e = readdir(dir)) {
        // Without this the walk would enter "." again and again and never end.
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        std::string relative = prefix + e->d_name;
        out.push_back(relative);
        struct stat st;
        // lstat looks at the link itself. With stat, "loop" (which names ".") would count as a
        // folder and the recursion would go round in it.
        if (::lstat((host + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            walkHost(host + "/" + e->d_name, relative + "/", out);
    }
    closedir(dir);
}

bool has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A small tree with links of every kind: into a folder of the tree, out of it, and loops.
void makeTree(const TestDevice& device) {
    device.write("/var/mobile/root/a.mp3", "a");
    device.write("/var/mobile/root/B/c.m4a", "c");
    device.write("/var/mobile/root/B/D/e.wav", "e");
    device.write("/var/mobile/root/B/D/F/g", "g");
    device.write("/var/mobile/outside/secret.mp3", "s");
    device.link("/var/mobile/root/to-B", "B");
    device.link("/var/mobile/root/to-outside", "/var/mobile/outside");
    device.link("/var/mobile/root/loop", ".");
    // From B/D, two steps up is the tree's own root, so this is a loop that starts deeper than
    // "loop" does.
    device.link("/var/mobile/root/B/D/up", "../..");
}

// Runs f on a thread of its own that has given up the right to read what it may not read
// (tests may run as root, whom permission bits do not stop). Capabilities belong to a thread.
template <class F> void withoutOverrides(F f) {
    // Capturing by reference is fine because the thread is joined before the function returns;
    // results that f writes are complete by then.
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        // Version 3 of the capability interface holds 64 bits as two 32-bit elements, so the array
        // needs both. The two capabilities cleared below have low numbers and sit in the first.
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            syscall(SYS_capset, &header, data);
        }
        f();
    }).join();
}
}  // namespace

TEST(DirectoryEnumerator, ListsRelativePathsAtEveryDepthInFileSystemOrder) {
    TestDevice device;
    makeTree(device);
    auto entries = enumerate("/var/mobile/root");
    std::vector<std::string> expected;
    walkHost(device.host("/private/var/mobile/root"), "", expected);
    // The comparison includes the order. It holds because both walks read the same unchanged
    // folders and put a folder before its contents.
    EXPECT_EQ(entries, expected);
    // Named entries are checked as well, so that two lists that are wrong in the same way, such as
    // both empty, do not pass.
    for (const char* path : {"a.mp3", "B", "B/c.m4a", "B/D", "B/D/e.wav", "B/D/F", "B/D/F/g", "to-B", "loop", "B/D/up"})
        EXPECT_TRUE(has(entries, path)) << path;
    // A folder comes before what it holds.
    auto at = [&](const std::string& p) { return std::find(entries.begin(), entries.end(), p) - entries.begin(); };
    EXPECT_LT(at("B"), at("B/c.m4a"));
    EXPECT_LT(at("B/D"), at("B/D/F/g"));
}

TEST(DirectoryEnumerator, NeverFollowsALinkIntoAFolderSoLoopsEnd) {
    TestDevice device;
    makeTree(device);
    auto entries = enumerate("/var/mobile/root");
    // Seven files and folders (a.mp3, B, B/c.m4a, B/D, B/D/e.wav, B/D/F, B/D/F/g) plus four links
    // (to-B, to-outside, loop, B/D/up). The links are listed but add nothing from behind them.
    EXPECT_EQ(entries.size(), 11u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.rfind("to-B/", 0), std::string::npos) << entry;
        EXPECT_EQ(entry.rfind("to-outside/", 0), std::string::npos) << entry;
        EXPECT_EQ(entry.rfind("loop/", 0), std::string::npos) << entry;
        EXPECT_EQ(entry.rfind("B/D/up/", 0), std::string::npos) << entry;
    }
    // Existence with links followed tells the caller that the link names a folder.
    bool folder = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/root/to-B", &folder));
    EXPECT_TRUE(folder);
}

TEST(DirectoryEnumerator, RootGivenThroughALinkListsTheFolderItNames) {
    TestDevice device;
    makeTree(device);
    device.link("/var/mobile/root-link", "root");
    // Only links met during the walk are left unentered; a link given as the root is followed. The
    // lists match because entries carry no root prefix.
    auto viaLink = enumerate("/var/mobile/root-link");
    EXPECT_EQ(viaLink, enumerate("/var/mobile/root"));
}

TEST(DirectoryEnumerator, SkipDescendantsLeavesTheFolderJustListed) {
    TestDevice device;
    makeTree(device);
    auto enumerator = NSFileManager::defaultManager()->enumeratorAtPath("/var/mobile/root");
    std::vector<std::string> entries;
    std::string entry;
    while (enumerator->nextObject(entry)) {
        entries.push_back(entry);
        // The call applies to the entry just returned, so it has to come before the next
        // nextObject, which would otherwise step into B.
        if (entry == "B") enumerator->skipDescendants();
    }
    EXPECT_TRUE(has(entries, "B"));
    EXPECT_FALSE(has(entries, "B/c.m4a"));
    EXPECT_TRUE(has(entries, "a.mp3"));
}

TEST(DirectoryEnumerator, MissingRootOrAFileListsNothing) {
    TestDevice device;
    device.write("/var/mobile/file", "x");
    // Neither case raises an error here: the caller sees the same empty list as for an empty
    // folder.
    EXPECT_TRUE(enumerate("/var/mobile/absent").empty());
    EXPECT_TRUE(enumerate("/var/mobile/file").empty());
}

TEST(DirectoryEnumerator, UnreadableFolderIsPassedOverWithOneLogLine) {
    TestDevice device;
    makeTree(device);
    device.write("/var/mobile/root/B/locked/hidden.mp3", "h");
    ASSERT_EQ(::chmod(device.host("/private/var/mobile/root/B/locked").c_str(), 0), 0);
    std::vector<std::string> lines;
    // The sink keeps a reference to lines, so it must be removed before lines goes out of scope.
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    std::vector<std::string> entries;
    // Only the enumeration runs without the override rights. With mode 0 even the folder's owner
    // is then refused.
    withoutOverrides([&] { entries = enumerate("/var/mobile/root"); });
    Log::setSink(nullptr);
    ::chmod(device.host("/private/var/mobile/root/B/locked").c_str(), 0755);

    EXPECT_TRUE(has(entries, "B/locked"));
    EXPECT_FALSE(has(entries, "B/locked/hidden.mp3"));
    // The rest of the tree is still walked.
    for (const char* path : {"a.mp3", "B/c.m4a", "B/D/e.wav", "B/D/F/g"}) EXPECT_TRUE(has(entries, path)) << path;
    ASSERT_EQ(lines.size(), 1u);
    // A substring match, so the message may spell the path with or without the leading /private.
    EXPECT_NE(lines[0].find("/var/mobile/root/B/locked"), std::string::npos) << lines[0];
}
