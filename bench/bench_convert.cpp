// convert.ffmpeg_ratio: the conversion of a 3-minute stereo 44.1 kHz MP3 to AAC in M4A by the
// queue's convertAudio:toFile:trim: (no trim, its wait included), against the ffmpeg tool
// doing the same conversion (the same encoder, bit rate, rate and channels); best of three each.
// convert.memory_ratio: the peak resident memory that the export of a 30-minute file adds,
// against the 3-minute one; each export runs in a fresh process of this program, from which
// the resident memory before it is taken away.
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AudioExport.h"
#include "Device.h"
#include "BenchSupport.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSThread.h"
#include "QueueTableViewController.h"
#include "TestDevice.h"

namespace {

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A stereo 44.1 kHz MP3 of that many seconds, made by the ffmpeg tool.
void makeMP3(const std::string& hostPath, int seconds) {
    run("ffmpeg -v error -y -f lavfi -i 'sine=frequency=440:sample_rate=44100:duration=" + std::to_string(seconds) +
        "' -f lavfi -i 'sine=frequency=660:sample_rate=44100:duration=" + std::to_string(seconds) +
        "' -filter_complex amerge=inputs=2 -ac 2 -c:a libmp3lame -b:a 192k '" + hostPath + "'");
}

// Peak resident memory since the last reset, and the reset, in MiB.
double statusMiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
    return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The child: one conversion on the device at root; prints the MiB it added to the peak.
int exportChild(const std::string& root, const std::string& name) {
    Device::shared().setRoot(root);
    Device::shared().loadSystemVersion();
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
    auto screen = std::make_shared<QueueTableViewController>();
    screen->initWithStyle(UITableViewStyleGrouped);
    NSFileManager::defaultManager()->removeItemAtPath("/tmp/out/child.m4a");
    resetPeak();
    double before = statusMiB("VmRSS");
    bool done = false;
    screen->queueProcessing()->sync([&] {
        done = screen->convertAudioToFileTrim(NSURL::fileURLWithPath("/var/mobile/Music/" + name),
                                              NSURL::fileURLWithPath("/tmp/out/child.m4a"), false);
    });
    std::printf("%.4f\n", done ? statusMiB("VmHWM") - before : -1.0);
    return done ? 0 : 1;
}

// Runs exportChild in a fresh process of this program.
double addedInChild(const std::string& root, const std::string& name) {
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string command = "'" + self + "' --export-child '" + root + "' '" + name + "'";
    FILE* child = ::popen(command.c_str(), "r");
    double added = -1;
    if (child) {
        if (std::fscanf(child, "%lf", &added) != 1) added = -1;
        ::pclose(child);
    }
    if (added <= 0) std::fprintf(stderr, "the export of %s in a child failed\n", name.c_str());
    return added > 0.01 ? added : 0.01;
}

}  // namespace

int main(int argc, char** argv) {
    NSThread::markMainThread();
    if (argc == 4 && std::string(argv[1]) == "--export-child") return exportChild(argv[2], argv[3]);
    TestDevice device;
    std::string bundleID = NSBundle::mainBundle()->bundleIdentifier();
    device.mkdirs("/tmp/" + bundleID);
    device.mkdirs("/var/mobile/Music");
    device.mkdirs("/tmp/out");
    auto screen = std::make_shared<QueueTableViewController>();
    screen->initWithStyle(UITableViewStyleGrouped);

    int shortLength = Bench::size(180, 6), longLength = Bench::size(1800, 30);
    makeMP3(device.host("/var/mobile/Music/short.mp3"), shortLength);
    makeMP3(device.host("/var/mobile/Music/long.mp3"), longLength);

    auto convert = [&](const std::string& name) {
        bool done = false;
        screen->queueProcessing()->sync([&] {
            done = screen->convertAudioToFileTrim(NSURL::fileURLWithPath("/var/mobile/Music/" + name),
                                                  NSURL::fileURLWithPath("/tmp/out/" + name + ".m4a"), false);
        });
        if (!done) std::fprintf(stderr, "the conversion of %s failed\n", name.c_str());
    };
    double ours = Bench::bestOf(3, [&] { convert("short.mp3"); });
    std::string tool = "ffmpeg -v error -y -i '" + device.host("/var/mobile/Music/short.mp3") + "' -vn -c:a aac -b:a " +
                       std::to_string(AudioExport::kBitRate / 1000) + "k -ar 44100 -ac 2 -f ipod '" + device.host("/tmp/out/tool.m4a") + "'";
    double theirs = Bench::bestOf(3, [&] {
        if (!run(tool)) std::fprintf(stderr, "the ffmpeg tool failed\n");
    });

    double shortAdds = addedInChild(device.root(), "short.mp3"), longAdds = addedInChild(device.root(), "long.mp3");

    Bench::figure("convert.ffmpeg_ratio", ours / theirs);
    Bench::figure("convert.memory_ratio", longAdds / shortAdds);
    return 0;
}
