// The real velmora ends cleanly when it is quit with the built-in player still up: the players
// the file lists share outlive every other object of the process, so nothing of theirs is torn
// down at exit after what it reaches (a double free used to end the process with SIGABRT).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "DeviceApps.h"
#include "TestDevice.h"

namespace {

// Runs velmora on the device with the script; answers its wait status and its standard output.
int runVelmora(const TestDevice& device, const std::string& script, std::string& output) {
    std::string scriptPath = device.host("/tmp/drive.txt");
    std::string outPath = device.host("/tmp/drive.out");
    std::ofstream(scriptPath) << script;
    pid_t child = ::fork();
    if (child == 0) {
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = ::open("/dev/null", O_WRONLY);
        if (out < 0 || null < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(null, 2);
        std::string root = device.root();
        ::execl(VELMORA_EXECUTABLE, "velmora", "--device", root.c_str(), "--drive", scriptPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::stringstream text;
    text << std::ifstream(outPath).rdbuf();
    output = text.str();
    return status;
}

}  // namespace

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
    std::string output;
    int status = runVelmora(device,
                            "wait 2\nalert 1\nidle\nwait 5\nidle\nalert 0\nidle\ntap 0 0\nidle\n"
                            "double-tap 0 0\nidle\nshow\nquit\n",
                            output);
    ASSERT_NE(output.find("\"controller\":\"MPMoviePlayerController\""), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
