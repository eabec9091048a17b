// The real velmora ends cleanly when it is quit with the built-in player still up: the players
// the file lists share outlive every other object of the process, so nothing of theirs is torn
// down at exit after what it reaches (a double free used to end the process with SIGABRT).
#include <gtest/gtest.h>

#include "DeviceApps.h"
#include "TestDevice.h"
#include "VelmoraRun.h"

TEST(QuitWithPlayer, TheAppEndsCleanlyWithTheBuiltInPlayerUp) {
    TestDevice device;
    DeviceApps installer(device);
    installer.installAppList();
    device.mkdirs("/private/var/mobile/Library/Caches");
    device.mkdirs("/private/var/mobile/Library/Preferences");
    device.mkdirs("/private/var/mobile/Media");
    std::string bundle = installer.userApp("C0FFEE00-0000-0000-0000-000000000001", "Tones", "org.example.tones",
                                           "<key>CFBundleDisplayName</key><string>Tones</string>");
    device.copyIn(TestDevice::fixture("tone.wav"), DeviceApps::stored(bundle) + "/tone.wav");

    // First search, its summary, the app's list, the built-in player, then quit.
    VelmoraRun run(device.root(),
                   "wait 2\nalert 1\nidle\nwait 5\nidle\nalert 0\nidle\ntap 0 0\nidle\n"
                   "double-tap 0 0\nidle\nshow\nquit\n");
    bool clean = run.finish();
    auto shows = run.shows();
    ASSERT_EQ(shows.size(), 1u) << run.output();
    ASSERT_EQ(shows[0]["controller"], "MPMoviePlayerController") << run.output();
    EXPECT_TRUE(clean) << run.describe();
}
