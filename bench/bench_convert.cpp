// convert.ffmpeg_ratio: the conversion of a 3-minute stereo 44.1 kHz MP3 to AAC in M4A by the
// queue's convertAudio:toFile:trim: (no trim, its wait included), against the ffmpeg tool
// doing the same conversion (the same encoder, bit rate, rate and channels); best of three each.
// convert.memory_ratio: the peak resident memory that the export of a 30-minute file adds,
// against the 3-minute one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AudioExport.h"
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

}  // namespace

int main() {
    NSThread::markMainThread();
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

    auto added = [&](const std::string& name) {
        std::filesystem::remove(device.host("/tmp/out/" + name + ".m4a"));
        resetPeak();
        double before = statusMiB("VmRSS");
        convert(name);
        double grown = statusMiB("VmHWM") - before;
        return grown > 0.01 ? grown : 0.01;
    };
    added("short.mp3");   // the libraries' first use is not the export's cost
    double shortAdds = added("short.mp3"), longAdds = added("long.mp3");

    Bench::figure("convert.ffmpeg_ratio", ours / theirs);
    Bench::figure("convert.memory_ratio", longAdds / shortAdds);
    return 0;
}
