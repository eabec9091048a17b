// browser.listing_ratio: one listing of a generated folder of 2,000 entries by a folder screen
// (400 audio files with extensions of the list, 1,000 files of other types, 100 files without
// extension, 400 subfolders of three entries each, 100 links to folders), against a plain loop
// over the same host folder that makes the same tests: stat, lstat, readlink, a one-level
// listing of each folder, FFmpeg's video probe for the four container extensions, and libmagic
// with one cookie loaded once.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileSearch.h"
#include "FilesTableViewController.h"
#include "HostLibraries.h"
#include "NSRunLoop.h"
#include "NSThread.h"
#include "SystemMain.h"
#include "TestDevice.h"

namespace fs = std::filesystem;

namespace {

// Spelled through /private, while the links and the screen use /var/mobile; both spellings have to
// lead to this one folder on the device.
const std::string kFolder = "/private/var/mobile/Media/Generated";

// Each count is divided by scale as an integer: 1 gives 400 + 1000 + 100 + 400 + 100 = 2000
// entries, 20 gives 20 + 50 + 5 + 20 + 5 = 100. A scale above 100 would leave out the untyped
// files and the links.
void generate(const TestDevice& device, int scale) {
    // Pairs of fixture and new extension. Two of the five kinds end in mp4 or m4v, so 160 of 400
    // tracks also go through the plain loop's video probe.
    const char* audio[][2] = {{"id3-tags.mp3", "mp3"}, {"itunes-tags.m4a", "m4a"}, {"tone.wav", "wav"},
                              {"audio-only.m4v", "mp4"}, {"audio-only.m4v", "m4v"}};
    const char* others[] = {"txt", "jpg", "plist", "json", "db"};
    device.mkdirs(kFolder);
    for (int i = 0; i < 400 / scale; ++i) {
        const auto& kind = audio[i % 5];
        device.copyIn(TestDevice::fixture(kind[0]), kFolder + "/track" + std::to_string(i) + "." + kind[1]);
    }
    for (int i = 0; i < 1000 / scale; ++i)
        device.write(kFolder + "/other" + std::to_string(i) + "." + others[i % 5], "not audio " + std::to_string(i) + "\n");
    // With no extension to go by, libmagic must tell the odd files (WAV data) from the even ones
    // (text).
    for (int i = 0; i < 100 / scale; ++i) {
        if (i % 2) device.copyIn(TestDevice::fixture("tone.wav"), kFolder + "/untyped" + std::to_string(i));
        else device.write(kFolder + "/untyped" + std::to_string(i), "plain words " + std::to_string(i) + "\n");
    }
    for (int i = 0; i < 400 / scale; ++i) {
        std::string sub = kFolder + "/folder" + std::to_string(i);
        device.mkdirs(sub);
        device.write(sub + "/notes.txt", "not audio\n");
        device.write(sub + "/cover.jpg", "not audio\n");
        if (i % 2) device.copyIn(TestDevice::fixture("tone.wav"), sub + "/tone.wav");
        else device.write(sub + "/readme", "plain words\n");
    }
    // Targets are device paths, not host paths. There must be at least as many folders as links,
    // or some links would lead nowhere.
    for (int i = 0; i < 100 / scale; ++i)
        device.link(kFolder + "/link" + std::to_string(i), "/var/mobile/Media/Generated/folder" + std::to_string(i));
}

// The plain loop, on host paths.
class Plain {
public:
    // Opens libmagic and loads its database once, so that list() pays for neither. The FFmpeg log
    // level set here holds for the whole process.
    explicit Plain(const std::string& magicLibrary) {
        library_ = ::dlopen(magicLibrary.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!library_) throw std::runtime_error("libmagic cannot be loaded");
        auto magicOpen = reinterpret_cast<void* (*)(int)>(::dlsym(library_, "magic_open"));
        auto magicLoad = reinterpret_cast<int (*)(void*, const char*)>(::dlsym(library_, "magic_load"));
        magicFile_ = reinterpret_cast<const char* (*)(void*, const char*)>(::dlsym(library_, "magic_file"));
        magicClose_ = reinterpret_cast<void (*)(void*)>(::dlsym(library_, "magic_close"));
        cookie_ = magicOpen(FileSearch::kMagicFlags);
        magicLoad(cookie_, nullptr);
        av_log_set_level(AV_LOG_QUIET);
    }
    // The cookie goes first, because magicClose_ points into the library that is unloaded next.
    ~Plain() {
        magicClose_(cookie_);
        ::dlclose(library_);
    }

    // Keeps a regular file that is audio by extension or contents and shows no video stream, and a
    // folder or link whose target directly holds audio, a folder or a link. An entry whose lstat
    // fails is skipped.
    std::vector<std::string> list(const std::string& folder) {
        std::vector<std::string> kept;
        for (const auto& name : names(folder)) {
            std::string full = folder + "/" + name;
            struct stat followed, own;
            bool isFolder = ::stat(full.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode);
            if (::lstat(full.c_str(), &own) != 0) continue;
            std::string contents = full;
            if (S_ISLNK(own.st_mode)) {
                char target[4096];
                // readlink adds no terminating null, so the string is built from the returned
                // length.
                ssize_t n = ::readlink(full.c_str(), target, sizeof target - 1);
                if (n <= 0) continue;
                std::string destination(target, static_cast<size_t>(n));
                // The link's text is a path from the device's root, so the host path needs root_
                // in front of it.
                contents = root_ + destination;
                // A link to a plain file takes this way too: names() then finds nothing in it and
                // the link is left out.
                isFolder = true;
            }
            bool keep = false;
            if (!isFolder) {
                // The extension test comes before libmagic and spares it for listed names; the
                // video probe, which opens the file, runs last and just for files that passed. For
                // track3.mp4 that means listed, then probed.
                keep = S_ISREG(own.st_mode) && (listed(full) || isAudio(full)) && !isVideo(full);
            } else {
                // The first hit ends the search, so the cost depends on the order in which the
                // folder is read. No video probe is made at this level.
                for (const auto& inner : names(contents)) {
                    std::string path = contents + "/" + inner;
                    struct stat st;
                    if (listed(path) || (::lstat(path.c_str(), &st) == 0 && (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))) ||
                        isAudio(path)) {
                        keep = true;
                        break;
                    }
                }
            }
            if (keep) kept.push_back(name);
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
    void setRoot(std::string root) { root_ = std::move(root); }

private:
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    static std::vector<std::string> names(const std::string& folder) {
        std::vector<std::string> out;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") out.emplace_back(entry->d_name);
            ::closedir(dir);
        }
        return out;
    }
    static std::string extension(const std::string& path) {
        size_t slash = path.rfind('/'), dot = path.rfind('.');
        // The dot must come at least two places after the last slash: "/a/x.mp3" (slash 2, dot 4)
        // gives "mp3", while "/a/.mp3" (dot 3) and "/a.b/c" give "". Without a slash, npos + 2
        // wraps round to 1, so the rule still holds.
        if (dot == std::string::npos || dot < slash + 2) return "";
        std::string ext = path.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        return ext;
    }
    bool listed(const std::string& path) const { return kExtensions.count(extension(path)) != 0; }
    bool isAudio(const std::string& path) {
        if (listed(path)) return false;
        const char* answer = magicFile_(cookie_, path.c_str());
        return answer && std::string(answer).find("audio") != std::string::npos;
    }
    // Tells video from audio in containers that can hold both. A file that cannot be opened counts
    // as not video, and a cover picture stored as a stream is not taken for video.
    static bool isVideo(const std::string& path) {
        std::string ext = extension(path);
        if (ext != "mp4" && ext != "m4v" && ext != "3gp" && ext != "3g2") return false;
        AVFormatContext* context = nullptr;
        // The "file:" prefix keeps FFmpeg from reading a colon in the path as the end of a
        // protocol name.
        if (avformat_open_input(&context, ("file:" + path).c_str(), nullptr, nullptr) < 0) return false;
        bool video = false;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                video = true;
        }
        avformat_close_input(&context);
        return video;
    }

    // Lower case and without dots, to match what extension() returns. 3gp and 3g2 are absent, so
    // such files reach the video probe only when libmagic calls them audio.
    inline static const std::set<std::string> kExtensions = {"mp3", "mp4", "m4v", "m4a", "m4b", "m4r", "wav", "aa",  "aac", "adts",
                                                              "aif", "aiff", "aifc", "caf", "ac3", "snd", "au", "sd2", "app"};
    // Must be set before list() meets a link, whose target is resolved under it.
    std::string root_;
    void* library_ = nullptr;
    void* cookie_ = nullptr;
    const char* (*magicFile_)(void*, const char*) = nullptr;
    void (*magicClose_)(void*) = nullptr;
};

}  // namespace

int main() {
    NSThread::markMainThread();
    SystemMain::load();
    std::string library = hostMagicLibraryPath();
    if (library.empty()) {
        std::fprintf(stderr, "the host has no libmagic\n");
        return 1;
    }
    double ratio = 0;
    {
        TestDevice device("10.3.3");
        device.mkdirs("/usr/lib");
        device.copyIn(library, FileSearch::kMagicLibraryPath);
        // The value is a divisor, so the quick size is the larger number.
        generate(device, Bench::size(1, 20));
        const std::string folder = "/var/mobile/Media/Generated";

        auto screen = std::make_shared<FilesTableViewController>();
        screen->initWithPath(folder);
        // Lets the first listing finish before its count is read; it also stays outside the timed
        // runs.
        NSRunLoop::main()->runUntilIdle();
        size_t listedByScreen = screen->files().size();
        double ours = Bench::bestOf(5, [&] {
            screen->openPath(folder);
            NSRunLoop::main()->runUntilIdle();
        });

        // Built outside the timed runs, so loading libmagic is not charged to the baseline.
        Plain plain(library);
        plain.setRoot(device.root());
        size_t listedPlainly = 0;
        double baseline = Bench::bestOf(5, [&] { listedPlainly = plain.list(device.host(kFolder)).size(); });
        // The ratio means something only if both sides kept the same number of entries; a
        // difference is reported, and the figure is still printed.
        if (listedPlainly != listedByScreen || listedByScreen == 0)
            std::fprintf(stderr, "the screen listed %zu entries, the plain loop %zu\n", listedByScreen, listedPlainly);
        ratio = ours / baseline;
    }
    Bench::figure("browser.listing_ratio", ratio);
    return 0;
}
