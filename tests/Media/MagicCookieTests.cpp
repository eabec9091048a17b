// libmagic kept loaded for the content test: one cookie per thread, the same answers as a
// fresh cookie, and a new cookie when the device's library file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "FileSearch.h"
#include "HostLibraries.h"
#include "LogCapture.h"
#include "MagicCookie.h"
#include "TestDevice.h"

namespace {
struct MagicDevice {
    TestDevice device{"10.3.3"};
    MagicDevice() {
        device.mkdirs("/usr/lib");
        device.copyIn(hostMagicLibraryPath(), FileSearch::kMagicLibraryPath);
        device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Media/tone");
        device.write("/var/mobile/Media/notes", "just some words\n");
    }
};
}  // namespace

TEST(MagicCookie, OneCookiePerThreadGivesTheSameAnswersEveryTime) {
    MagicDevice d;
    int before = MagicCookie::openCount();
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/tone")) << i;
        ASSERT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/notes")) << i;
    }
    int onThisThread = MagicCookie::openCount();
    EXPECT_LE(onThisThread, before + 1);
    EXPECT_GE(onThisThread, 1);

    // Each thread loads its own cookie once and closes it when it ends.
    std::vector<std::thread> threads;
    std::vector<int> answers(4, 0);
    for (size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&answers, t] {
            for (int i = 0; i < 20; ++i)
                answers[t] += FileSearch::magicFileCheck("/var/mobile/Media/tone") - FileSearch::magicFileCheck("/var/mobile/Media/notes");
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answers, std::vector<int>(4, 20));
    EXPECT_EQ(MagicCookie::openCount(), onThisThread);
}

TEST(MagicCookie, AReplacedLibraryIsLoadedAgain) {
    MagicDevice d;
    ASSERT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
    // Another shared object in libmagic's place: the kept cookie is not used for it.
    std::filesystem::remove(d.device.host(FileSearch::kMagicLibraryPath));
    d.device.copyIn(hostZlibPath(), FileSearch::kMagicLibraryPath);
    {
        LogCapture log;
        EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
        EXPECT_EQ(log.count("error: "), 1u);
    }
    std::filesystem::remove(d.device.host(FileSearch::kMagicLibraryPath));
    d.device.copyIn(hostMagicLibraryPath(), FileSearch::kMagicLibraryPath);
    EXPECT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/tone"));
}
