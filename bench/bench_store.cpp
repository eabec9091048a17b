// The catalogue store at catalogue scale (1,000 apps, 100,000 found files with their tags):
//   store.save_ratio        one save of the whole catalogue, against a hand-written SQLite
//                           insert of the same rows in one transaction;
//   store.apps_fetch_ratio  the first fetch of the Apps list (entity "AudioApp", apps with
//                           files, sections by first letter, sorted by name and bundle
//                           identifier), against a hand-written query giving the same apps in
//                           the same order;
//   store.fetch_memory_ratio the peak resident memory that fetch (and reading every row of the
//                           list) adds in a fresh process, against the size of the texts it
//                           gives (names and bundle identifiers).
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "AudioApp.h"
#include "AudioFile.h"
#include "BenchSupport.h"
#include "CoreDataHelper.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "NSThread.h"

namespace {
const int kApps = Bench::size(1000, 30);
const int kFilesPerApp = Bench::size(100, 5);

struct App {
    std::string name, bundleID;
};
struct File {
    int app;
    std::string name, path, title, album, artist;
    double duration;
    int track;
};

// Names as an app list gives them: two words, some lower-case or accented initials.
std::vector<App> makeApps() {
    static const char* first[] = {"Pocket", "Sound", "Night", "Blue", "Quick", "Open", "Daily", "Smart", "Tiny", "Great",
                                  "Radio", "Music", "Voice", "Podcast", "Tune", "Beat", "Echo", "Studio", "Loop", "Wave",
                                  "\xc3\x89" "cole", "\xc3\x96ko", "zen", "iRadio", "7Beats"};
    static const char* second[] = {"Player", "Recorder", "Box", "Cast", "Notes", "Mixer", "Radio", "Tuner", "Stream", "Lab",
                                   "Pad", "Deck", "Book", "Tape", "Drum", "Keys", "Chords", "Lessons", "Alarm", "Sleep",
                                   "Memo", "Maker", "Lite", "Pro", "Go", "HD", "Plus", "Live", "Now", "Hub",
                                   "Jam", "Cloud", "Room", "Kit", "Guide", "Fm", "Tv", "Mate", "Flow", "Shop"};
    std::vector<App> apps;
    for (int i = 0; i < kApps; ++i) {
        std::string a = first[i % 25], b = second[(i / 25) % 40];
        std::string vendor = "vendor" + std::to_string(i % 97);
        std::string id;
        for (char c : a + b)
            if (std::isalnum(static_cast<unsigned char>(c))) id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        apps.push_back({a + " " + b, "com." + vendor + "." + id});
    }
    return apps;
}

std::vector<File> makeFiles() {
    std::vector<File> files;
    files.reserve(kApps * kFilesPerApp);
    for (int a = 0; a < kApps; ++a)
        for (int f = 0; f < kFilesPerApp; ++f)
            files.push_back({a, "Track " + std::to_string(f) + ".mp3", "Documents/Sounds", "Title of track " + std::to_string(f),
                             "Album " + std::to_string(a % 50), "Artist " + std::to_string(a % 70), 180.5 + f, f + 1});
    return files;
}

std::string benchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a bench folder");
    return buffer.data();
}

const char* const kFolder = "/store";

void useDevice(const std::string& root) {
    Device::shared().setRoot(root);
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
}

void removeStore(const std::string& root) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(root + kFolder + "/Velmora.sqldata" + suffix);
    std::filesystem::remove(root + "/baseline.sqlite");
    std::filesystem::remove(root + "/baseline.sqlite-wal");
    std::filesystem::remove(root + "/baseline.sqlite-shm");
}

std::shared_ptr<CoreDataHelper> appsHelper() {
    auto helper = CoreDataHelper::make();
    helper->setDirectoryPath(NSURL::URLWithSchemeHostPath("file", "localhost", kFolder));
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    helper->setEntityName("AudioApp");
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}, {"bundleID", "localizedCaseInsensitiveCompare:"}});
    helper->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));
    return helper;
}

void fillCatalogue(const std::shared_ptr<NSManagedObjectContext>& context, const std::vector<App>& apps, const std::vector<File>& files) {
    std::vector<std::shared_ptr<AudioApp>> records;
    for (const auto& a : apps) {
        auto app = context->insertNewObject<AudioApp>("AudioApp");
        app->setAppName(a.name);
        app->setBundleID(a.bundleID);
        app->setSearchComplete(NSNumber::make(true));
        app->setFoundInSearch(NSNumber::make(true));
        records.push_back(app);
    }
    for (const auto& f : files) {
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(f.name);
        file->setFileRelativePath(f.path);
        file->setLocationType(NSNumber::make(2));
        auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setTitle(f.title);
        tag->setAlbum(f.album);
        tag->setArtist(f.artist);
        tag->setApproxDuration(NSNumber::make(f.duration));
        tag->setTrackNumber(NSNumber::make(f.track));
        file->setId3tag(tag);
        file->setTrovixApp(records[static_cast<size_t>(f.app)]);
    }
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::cerr << what << ": " << sqlite3_errmsg(db) << "\n";
        std::exit(2);
    }
}

int localized(void*, int n1, const void* a, int n2, const void* b) {
    return NSString::localizedCaseInsensitiveCompare(std::string(static_cast<const char*>(a), static_cast<size_t>(n1)),
                                                     std::string(static_cast<const char*>(b), static_cast<size_t>(n2)));
}

sqlite3* openBaseline(const std::string& root) {
    sqlite3* db = nullptr;
    check(sqlite3_open((root + "/baseline.sqlite").c_str(), &db), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr), db, "pragma");
    sqlite3_create_collation(db, "LOCALIZED", SQLITE_UTF8, nullptr, localized);
    return db;
}

// The same rows written by hand: apps, files with their app and tag, tags; the index the
// app's file list needs. Returns the seconds of the transaction.
double baselineSave(const std::string& root, const std::vector<App>& apps, const std::vector<File>& files) {
    sqlite3* db = openBaseline(root);
    check(sqlite3_exec(db,
                       "CREATE TABLE apps (id INTEGER PRIMARY KEY, name TEXT, bundle TEXT, complete INTEGER, found INTEGER);"
                       "CREATE TABLE tags (id INTEGER PRIMARY KEY, title TEXT, album TEXT, artist TEXT, duration REAL, track INTEGER);"
                       "CREATE TABLE files (id INTEGER PRIMARY KEY, app INTEGER, tag INTEGER, name TEXT, path TEXT, location INTEGER);"
                       "CREATE INDEX files_app ON files (app);",
                       nullptr, nullptr, nullptr),
          db, "schema");
    double seconds = Bench::bestOf(1, [&] {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
        sqlite3_stmt *app, *tag, *file;
        sqlite3_prepare_v2(db, "INSERT INTO apps VALUES (?, ?, ?, ?, ?)", -1, &app, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO tags VALUES (?, ?, ?, ?, ?, ?)", -1, &tag, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO files VALUES (?, ?, ?, ?, ?, ?)", -1, &file, nullptr);
        for (size_t i = 0; i < apps.size(); ++i) {
            sqlite3_bind_int64(app, 1, static_cast<long long>(i + 1));
            sqlite3_bind_text(app, 2, apps[i].name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(app, 3, apps[i].bundleID.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(app, 4, 1);
            sqlite3_bind_int(app, 5, 1);
            check(sqlite3_step(app), db, "app");
            sqlite3_reset(app);
        }
        for (size_t i = 0; i < files.size(); ++i) {
            const File& f = files[i];
            sqlite3_bind_int64(tag, 1, static_cast<long long>(i + 1));
            sqlite3_bind_text(tag, 2, f.title.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(tag, 3, f.album.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(tag, 4, f.artist.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(tag, 5, f.duration);
            sqlite3_bind_int(tag, 6, f.track);
            check(sqlite3_step(tag), db, "tag");
            sqlite3_reset(tag);
            sqlite3_bind_int64(file, 1, static_cast<long long>(i + 1));
            sqlite3_bind_int64(file, 2, f.app + 1);
            sqlite3_bind_int64(file, 3, static_cast<long long>(i + 1));
            sqlite3_bind_text(file, 4, f.name.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(file, 5, f.path.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(file, 6, 2);
            check(sqlite3_step(file), db, "file");
            sqlite3_reset(file);
        }
        sqlite3_finalize(app);
        sqlite3_finalize(tag);
        sqlite3_finalize(file);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    });
    sqlite3_close(db);
    return seconds;
}

// The save of the whole catalogue through a context (the records are made before the clock starts).
double storeSave(const std::vector<App>& apps, const std::vector<File>& files) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    if (!context) std::exit(2);
    fillCatalogue(context, apps, files);
    double seconds = Bench::bestOf(1, [&] {
        std::shared_ptr<NSError> error;
        if (!context->save(&error)) {
            std::cerr << "save: " << (error ? error->description() : "?") << "\n";
            std::exit(2);
        }
    });
    return seconds;
}

using Listed = std::vector<std::pair<std::string, std::string>>;

// The Apps list by hand: apps with a file, by name then bundle identifier, localized.
Listed baselineQuery(sqlite3* db) {
    Listed out;
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db,
                             "SELECT name, bundle FROM apps a WHERE EXISTS (SELECT 1 FROM files f WHERE f.app = a.id) "
                             "ORDER BY name COLLATE LOCALIZED, bundle COLLATE LOCALIZED, id",
                             -1, &s, nullptr),
          db, "query");
    while (sqlite3_step(s) == SQLITE_ROW)
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), reinterpret_cast<const char*>(sqlite3_column_text(s, 1))});
    sqlite3_finalize(s);
    return out;
}

Listed listed(const std::shared_ptr<NSFetchedResultsController>& list) {
    Listed out;
    auto sections = list->sections();
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]->numberOfObjects(); ++r) {
            auto app = cast<TrovixApp>(list->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(static_cast<long>(r), static_cast<long>(s))));
            out.push_back({app->appName().value_or(""), app->bundleID().value_or("")});
        }
    return out;
}

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
    return 0;
}

// In a fresh process: the memory the first fetch of the Apps list adds, reading every row.
int fetchMemory(const std::string& root) {
    useDevice(root);
    // Process-wide set-up the app has made long before a list is shown: the ICU collator and
    // case tables.
    NSString::localizedCaseInsensitiveCompare("a", "b");
    NSString::uppercaseString("a");
    auto helper = appsHelper();
    if (!helper->managedObjectContext()) return 2;
    long before = statusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";
    auto list = helper->fetchedResultsController();
    size_t texts = 0;
    auto sections = list->sections();
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]->numberOfObjects(); ++r) {
            auto app = cast<TrovixApp>(list->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(static_cast<long>(r), static_cast<long>(s))));
            texts += app->appName().value_or("").size() + app->bundleID().value_or("").size();
        }
    long peak = statusKiB("VmHWM:");
    if (texts == 0) return 2;
    std::printf("%.4f %ld %zu\n", static_cast<double>(peak - before) * 1024.0 / static_cast<double>(texts), peak - before, texts);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    NSThread::markMainThread();
    if (argc == 3 && std::string(argv[1]) == "--fetch-memory") return fetchMemory(argv[2]);

    std::string root = benchRoot();
    std::filesystem::create_directories(root + kFolder);
    useDevice(root);
    auto apps = makeApps();
    auto files = makeFiles();

    double ours = 1e300, baseline = 1e300;
    for (int run = 0, runs = Bench::size(5, 1); run < runs; ++run) {
        removeStore(root);
        baseline = std::min(baseline, baselineSave(root, apps, files));
        ours = std::min(ours, storeSave(apps, files));
    }
    Bench::figure("store.save_ratio", ours / baseline);

    // The first fetch, each time in a new stack (a new coordinator and connections).
    Listed expected, got;
    double fetchOurs = 1e300, fetchBaseline = 1e300;
    for (int run = 0, runs = Bench::size(5, 1); run < runs; ++run) {
        sqlite3* db = openBaseline(root);
        fetchBaseline = std::min(fetchBaseline, Bench::bestOf(1, [&] { expected = baselineQuery(db); }));
        sqlite3_close(db);
        auto helper = appsHelper();
        helper->managedObjectContext();
        std::shared_ptr<NSFetchedResultsController> list;
        fetchOurs = std::min(fetchOurs, Bench::bestOf(1, [&] { list = helper->fetchedResultsController(); }));
        got = listed(list);
    }
    if (got != expected || got.size() != static_cast<size_t>(kApps)) {
        std::cerr << "the Apps list differs from the hand-written query (" << got.size() << " against " << expected.size() << ")\n";
        return 2;
    }
    Bench::figure("store.apps_fetch_ratio", fetchOurs / fetchBaseline);

    std::string self(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    self.resize(n > 0 ? static_cast<size_t>(n) : 0);
    FILE* child = ::popen(("\"" + self + "\" --fetch-memory \"" + root + "\"").c_str(), "r");
    double ratio = -1;
    long added = 0;
    size_t texts = 0;
    if (child) {
        if (std::fscanf(child, "%lf %ld %zu", &ratio, &added, &texts) != 3) ratio = -1;
        ::pclose(child);
    }
    if (ratio < 0) {
        std::cerr << "the fetch-memory run failed\n";
        return 2;
    }
    std::fprintf(stderr, "fetch memory: %ld KiB added for %zu bytes of texts\n", added, texts);
    Bench::figure("store.fetch_memory_ratio", ratio);
    std::filesystem::remove_all(root);
    return 0;
}
