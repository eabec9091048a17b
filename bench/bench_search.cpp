// The file search of a generated device (200 apps, 20,000 audio files in nested folders and
// as many other files) against a baseline that walks the same folders, reads the same tags
// with plain TagLib and inserts the same rows into SQLite in one transaction per app.
//   search.full_ratio     full search / baseline
//   search.memory_ratio   peak memory of that search / that of a device one tenth its size
//   search.partial_ratio  partial search with nothing new / full search
//   search.redo_memory_ratio  peak memory of a full search over a store that already holds
//                         100,000 files (the same device at that size) / that of the same full
//                         search over an empty store
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AudioBuild.h"
#include "BenchSupport.h"
#include "Clock.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "FileSearch.h"
#include "NSFileManager.h"
#include "NSPredicate.h"
#include "NSThread.h"
#include "NSURL.h"
#include "TestDevice.h"

namespace fs = std::filesystem;

namespace {
const char* kAudio[] = {"tone.wav", "id3-tags.mp3", "itunes-tags.m4a"};
const char* kAudioExtension[] = {"wav", "mp3", "m4a"};

struct Generated {
    std::vector<std::string> roots;   // host folders that hold each app's .app (what a bundle pass walks)
};

// Apps in the iOS 8 layout without data containers: every file lies beside or in the .app.
// With `link`, the files of an app are hard links to one copy of each kind (a large device in
// little space).
Generated generate(const TestDevice& device, int apps, int filesPerApp, bool link = false) {
    Generated out;
    std::string cache[3];
    for (int i = 0; i < 3; ++i) cache[i] = TestDevice::fixture(kAudio[i]);
    std::string fixtures[3] = {cache[0], cache[1], cache[2]};
    std::string notes;
    for (int a = 0; a < apps; ++a) {
        char uuid[64];
        std::snprintf(uuid, sizeof uuid, "BENCH000-0000-0000-0000-%012d", a);
        std::string container = "/private/var/containers/Bundle/Application/" + std::string(uuid);
        std::string bundle = container + "/App" + std::to_string(a) + ".app";
        device.writePlist(bundle + "/Info.plist", "<dict><key>CFBundleIdentifier</key><string>com.bench.app" +
                                                      std::to_string(a) + "</string><key>CFBundleDisplayName</key><string>App " +
                                                      std::to_string(a) + "</string></dict>");
        if (link) {
            // One copy of each kind per app (a file takes only so many links).
            device.mkdirs(container);
            for (int i = 0; i < 3; ++i) {
                cache[i] = device.host(container + "/original." + kAudioExtension[i] + ".bin");
                fs::copy_file(fixtures[i], cache[i], fs::copy_options::overwrite_existing);
            }
            notes = device.host(container + "/original.txt");
            device.write(container + "/original.txt", "not audio");
        }
        for (int f = 0; f < filesPerApp; ++f) {
            std::string folder = container + "/Documents/Level" + std::to_string(f % 4) + "/Sub" + std::to_string(f % 7);
            device.mkdirs(folder);
            int kind = f % 3;
            std::string track = device.host(folder + "/track" + std::to_string(f) + "." + kAudioExtension[kind]);
            if (link) {
                fs::create_hard_link(cache[kind], track);
                fs::create_hard_link(notes, device.host(folder + "/notes" + std::to_string(f) + ".txt"));
            } else {
                fs::copy_file(cache[kind], track, fs::copy_options::overwrite_existing);
                device.write(folder + "/notes" + std::to_string(f) + ".txt", "not audio");
            }
        }
        out.roots.push_back(device.host(container));
    }
    return out;
}

// The plain way: walk, TagLib, SQLite.
void baseline(const Generated& generated, const std::string& databasePath) {
    fs::remove(databasePath);
    sqlite3* db = nullptr;
    sqlite3_open(databasePath.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;"
                     "CREATE TABLE apps(id INTEGER PRIMARY KEY, bundle TEXT, complete INTEGER);"
                     "CREATE TABLE files(id INTEGER PRIMARY KEY, app INTEGER, name TEXT, folder TEXT, location INTEGER,"
                     " title TEXT, album TEXT, artist TEXT, genre TEXT, year TEXT, track INTEGER, duration REAL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insertApp = nullptr;
    sqlite3_stmt* insertFile = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO apps(bundle, complete) VALUES(?, 1)", -1, &insertApp, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO files(app, name, folder, location, title, album, artist, genre, year, track, duration)"
                           " VALUES(?,?,?,1,?,?,?,?,?,?,?)", -1, &insertFile, nullptr);
    int appNumber = 0;
    for (const auto& root : generated.roots) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insertApp, 1, ("com.bench.app" + std::to_string(appNumber++)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insertApp);
        sqlite3_reset(insertApp);
        sqlite3_int64 app = sqlite3_last_insert_rowid(db);
        for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
            if (!it->is_regular_file()) continue;
            std::string ext = it->path().extension().string();
            if (ext != ".wav" && ext != ".mp3" && ext != ".m4a") continue;
            TagLib::FileRef file(it->path().c_str());
            auto text = [](const TagLib::String& s) { return s.to8Bit(true); };
            std::string title, album, artist, genre, year;
            int track = 0;
            double duration = 0;
            if (!file.isNull() && file.tag()) {
                title = text(file.tag()->title());
                album = text(file.tag()->album());
                artist = text(file.tag()->artist());
                genre = text(file.tag()->genre());
                year = std::to_string(file.tag()->year());
                track = static_cast<int>(file.tag()->track());
            }
            if (!file.isNull() && file.audioProperties()) duration = file.audioProperties()->lengthInMilliseconds() / 1000.0;
            std::string rel = fs::relative(it->path(), root).string();
            sqlite3_bind_int64(insertFile, 1, app);
            sqlite3_bind_text(insertFile, 2, it->path().filename().c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 3, fs::path(rel).parent_path().c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 4, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 5, album.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 6, artist.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 7, genre.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insertFile, 8, year.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insertFile, 9, track);
            sqlite3_bind_double(insertFile, 10, duration);
            sqlite3_step(insertFile);
            sqlite3_reset(insertFile);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insertApp);
    sqlite3_finalize(insertFile);
    sqlite3_close(db);
}

std::shared_ptr<CoreDataHelper> appsHelper(const std::string& folder) {
    NSFileManager::defaultManager()->createDirectoryAtPath(folder, true);
    auto helper = CoreDataHelper::make();
    helper->setDirectoryPath(NSURL::URLWithSchemeHostPath("file", "localhost", folder + "/"));
    helper->setEntityName("AudioApp");
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}});
    helper->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));
    return helper;
}

void search(const std::shared_ptr<CoreDataHelper>& helper, bool partial) {
    FileSearch::initWithCoreDataHelper(helper)->performSearchWithCallAtEndForOneApp(partial, "", std::nullopt);
}

// Peak resident memory of a full search of a device of that many apps, measured in a child.
double searchPeakMiB(int apps, int filesPerApp) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        {
            TestDevice device;
            device.installLibrary("libapplist.dylib", "/usr/lib/libapplist.dylib");
            generate(device, apps, filesPerApp);
            search(appsHelper("/var/mobile/Library/Caches/bench"), false);
            double peak = Bench::peakResidentMiB();
            if (::write(fds[1], &peak, sizeof peak) != sizeof peak) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    double peak = 0;
    if (::read(fds[0], &peak, sizeof peak) != sizeof peak) peak = 0;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return peak;
}
// Peak resident memory of one full search run in a child process (the peak counted from the
// start of the search), in MiB.
double fullSearchPeakMiB(const std::string& storeFolder) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        search(appsHelper(storeFolder), false);
        double peak = Bench::peakSinceResetMiB();
        if (::write(fds[1], &peak, sizeof peak) != sizeof peak) ::_exit(1);
        ::_exit(0);
    }
    ::close(fds[1]);
    double peak = 0;
    if (::read(fds[0], &peak, sizeof peak) != sizeof peak) peak = 0;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return peak;
}

// A full search over a store that holds the whole device already, against one over an empty store.
double redoMemoryRatio(int apps, int filesPerApp) {
    TestDevice device;
    device.installLibrary("libapplist.dylib", "/usr/lib/libapplist.dylib");
    generate(device, apps, filesPerApp, true);
    const std::string filled = "/var/mobile/Library/Caches/redo", empty = "/var/mobile/Library/Caches/empty";
    fullSearchPeakMiB(filled);   // fills the store
    double redo = fullSearchPeakMiB(filled);
    double fresh = fullSearchPeakMiB(empty);
    std::fprintf(stderr, "full search over a filled store: peak %.1f MiB, over an empty one %.1f MiB\n", redo, fresh);
    return fresh > 0 ? redo / fresh : 0;
}
}  // namespace

int main() {
    NSThread::markMainThread();
    AudioBuild::load();
    const int apps = Bench::size(200, 10), files = Bench::size(100, 6);
    double redo = redoMemoryRatio(Bench::size(1000, 10), files);
    double smallPeak = searchPeakMiB(apps / 10, files);
    double fullPeak = searchPeakMiB(apps, files);

    TestDevice device;
    device.installLibrary("libapplist.dylib", "/usr/lib/libapplist.dylib");
    Generated generated = generate(device, apps, files);
    std::string baselineDb = device.host("/baseline.sqlite");
    double plain = Bench::bestOf(3, [&] { baseline(generated, baselineDb); });
    int run = 0;
    std::shared_ptr<CoreDataHelper> last;
    double full = Bench::bestOf(3, [&] {
        last = appsHelper("/var/mobile/Library/Caches/run" + std::to_string(run++));
        search(last, false);
    });
    double partial = Bench::bestOf(3, [&] { search(last, true); });

    Bench::figure("search.full_ratio", full / plain);
    Bench::figure("search.memory_ratio", smallPeak > 0 ? fullPeak / smallPeak : 0);
    Bench::figure("search.partial_ratio", partial / full);
    Bench::figure("search.redo_memory_ratio", redo);
    std::fprintf(stderr, "full search %.2f s, baseline %.2f s, partial %.3f s, peak %.1f MiB (small device %.1f MiB)\n", full,
                 plain, partial, fullPeak, smallPeak);
    return 0;
}
