// filelist.open_ratio: opening the file list of an app with 10,000 catalogued files (the push,
// the letter sections, the cells of the first screen, a scroll to the last row), from a new
// context on the store, against a plain SQLite query of the same names, titles and durations
// sorted with the same comparison.
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "AudioApp.h"
#include "AudioFile.h"
#include "BenchSupport.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "NSThread.h"
#include "SystemMain.h"
#include "TestDevice.h"
#include "UINavigationController.h"

namespace {
const char* const kStoreFolder = "/var/mobile/Library/Caches/bench";
const char* const kBundleID = "com.example.bigapp";

// One generated row. The app's store and the plain database are both filled from the same list of
// these.
struct File {
    std::string name, title;
    double duration;
};

// Names across the letters, digits and a few accented initials, in no order.
std::vector<File> makeFiles(int count) {
    // The count must stay at 30 to match k % 30 below. One literal is split before "cho" because c
    // is a hex digit and would otherwise be read as part of the escape.
    static const char* starts[] = {"Alarm", "beat", "Chime", "drum", "Echo", "fx", "Gong", "horn", "Intro", "jingle", "Kick",
                                   "loop", "Melody", "note", "Outro", "pad", "Quack", "riff", "Snare", "tone", "Uke", "voice",
                                   "Whistle", "xylo", "Yell", "zap", "808", "\xc3\x89" "cho", "\xc3\x96ko", "_tmp"};
    std::vector<File> files;
    for (int i = 0; i < count; ++i) {
        // 7919 shares no factor with 10000 or 200, so k takes each value from 0 to count - 1 once
        // and the names are unique. With 10000 files, i = 1 gives k = 7919, hence "_tmp 7919.mp3"
        // with a duration of 120.
        int k = (i * 7919) % count;
        files.push_back({std::string(starts[k % 30]) + " " + std::to_string(k) + ".mp3", "Title " + std::to_string(k),
                         1.0 + (k % 300)});
    }
    return files;
}

// Makes a new helper at each call, so a reader starts with its own context instead of the objects
// left by fillStore. The store's folder must already exist.
std::shared_ptr<CoreDataHelper> storeHelper() {
    auto helper = CoreDataHelper::make();
    helper->setDirectoryPath(NSURL::URLWithSchemeHostPath("file", "localhost", kStoreFolder));
    return helper;
}

// Writes one app record and, for each file, a file record linked to its own tag and to the app.
// Everything goes out in a single save, and a failure throws, since there would be nothing to
// measure.
void fillStore(const std::vector<File>& files) {
    auto helper = storeHelper();
    auto context = helper->managedObjectContext();
    auto app = context->insertNewObject<AudioApp>("AudioApp");
    app->setAppName(std::string("Big App"));
    app->setBundleID(std::string(kBundleID));
    for (const auto& f : files) {
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(f.name);
        file->setFileRelativePath(std::string("Documents"));
        file->setLocationType(NSNumber::make(2));
        auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setTitle(f.title);
        tag->setApproxDuration(NSNumber::make(f.duration));
        file->setId3tag(tag);
        file->setTrovixApp(app);
    }
    std::shared_ptr<NSError> error;
    if (!context->save(&error)) throw std::runtime_error("the store cannot be saved");
}

// SQLite passes each text as a pointer and a byte length without promising a terminating null, so
// the strings are built from both.
int compareCaseInsensitive(void*, int n1, const void* a, int n2, const void* b) {
    return NSString::caseInsensitiveCompare(std::string(static_cast<const char*>(a), static_cast<size_t>(n1)),
                                            std::string(static_cast<const char*>(b), static_cast<size_t>(n2)));
}

// Accepts the codes for a finished statement and for a waiting row as well as plain success, so it
// can also wrap sqlite3_step. Other codes throw with the connection's message.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The same rows in a plain database: an app, its files and their tags.
std::string fillBaseline(const TestDevice& device, const std::vector<File>& files) {
    std::string path = device.host("/baseline.sqlite");
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    // The script ends with BEGIN, so the inserts below run in one transaction that lasts until
    // COMMIT, instead of one transaction for each row.
    check(sqlite3_exec(db,
                       "CREATE TABLE apps (id INTEGER PRIMARY KEY, bundle TEXT);"
                       "CREATE TABLE tags (id INTEGER PRIMARY KEY, title TEXT, duration REAL);"
                       "CREATE TABLE files (id INTEGER PRIMARY KEY, app INTEGER, tag INTEGER, name TEXT);"
                       "CREATE INDEX files_app ON files (app);"
                       "INSERT INTO apps VALUES (1, 'com.example.bigapp');"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *tag, *file;
    sqlite3_prepare_v2(db, "INSERT INTO tags VALUES (?, ?, ?)", -1, &tag, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO files VALUES (?, 1, ?, ?)", -1, &file, nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        // Row ids start at 1 and a file has the same id as its tag: files[0] becomes file 1 with
        // tag 1.
        sqlite3_bind_int64(tag, 1, static_cast<long long>(i + 1));
        // SQLITE_STATIC makes SQLite use the string in place; files outlives the step, so no copy
        // is needed.
        sqlite3_bind_text(tag, 2, files[i].title.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_double(tag, 3, files[i].duration);
        check(sqlite3_step(tag), db);
        // A stepped statement must be reset before new values can be bound to it.
        sqlite3_reset(tag);
        sqlite3_bind_int64(file, 1, static_cast<long long>(i + 1));
        sqlite3_bind_int64(file, 2, static_cast<long long>(i + 1));
        sqlite3_bind_text(file, 3, files[i].name.c_str(), -1, SQLITE_STATIC);
        check(sqlite3_step(file), db);
        sqlite3_reset(file);
    }
    // sqlite3_close refuses to close a connection that still has open statements.
    sqlite3_finalize(tag);
    sqlite3_finalize(file);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    return path;
}

// Opens the database afresh on each call, so the time covers opening, preparing, sorting and
// reading, as openList covers a new context.
size_t baselineQuery(const std::string& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    // A collation belongs to the connection and is not kept in the file, so it must be registered
    // before the query that names it is prepared.
    sqlite3_create_collation(db, "CASEINSENSITIVE", SQLITE_UTF8, nullptr, compareCaseInsensitive);
    sqlite3_stmt* query;
    check(sqlite3_prepare_v2(db,
                             "SELECT files.name, tags.title, tags.duration FROM apps JOIN files ON files.app = apps.id "
                             "JOIN tags ON tags.id = files.tag WHERE apps.bundle = ? ORDER BY files.name COLLATE CASEINSENSITIVE",
                             -1, &query, nullptr),
          db);
    sqlite3_bind_text(query, 1, kBundleID, -1, SQLITE_STATIC);
    std::vector<File> rows;
    // The text pointers hold only until the next step, so the names and titles are copied into the
    // rows here.
    while (sqlite3_step(query) == SQLITE_ROW)
        rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(query, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(query, 1)), sqlite3_column_double(query, 2)});
    sqlite3_finalize(query);
    sqlite3_close(db);
    return rows.size();
}

// The list pushed for the app's record, read by a new context; answers the rows it shows.
long openList() {
    // The helper and context are made inside the timed work, so the cost of reading the store
    // counts.
    auto helper = storeHelper();
    auto context = helper->managedObjectContext();
    auto request = NSFetchRequest::fetchRequestWithEntityName("AudioApp");
    request->setPredicate(NSPredicate::predicateWithFormat("bundleID == %@", std::string(kBundleID)));
    std::shared_ptr<NSError> error;
    auto found = context->executeFetchRequest(request, &error);
    // No match leaves a null app; main then notices the missing rows through the returned count.
    auto app = found.empty() ? nullptr : std::dynamic_pointer_cast<TrovixApp>(found.front());
    auto navigation = UINavigationController::make(std::make_shared<UIViewController>());
    auto list = std::make_shared<ContentTableViewController>();
    list->initWithTrovixApp(app);
    navigation->pushViewControllerAnimated(list, false);
    auto table = list->tableView();
    // Forces the layout now, so that the first screen's cells are part of the time.
    table->layoutIfNeeded();
    long sections = table->numberOfSections();
    long rows = 0;
    for (long s = 0; s < sections; ++s) rows += table->numberOfRowsInSection(s);
    // Without sections there is no last row, and the index below would be negative.
    if (sections > 0) {
        auto last = NSIndexPath::indexPathForRowInSection(table->numberOfRowsInSection(sections - 1) - 1, sections - 1);
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(last, UITableViewScrollPositionTop, false);
        // The jump is not animated, and this second layout makes the cells at its destination
        // count too.
        table->layoutIfNeeded();
    }
    return rows;
}
}  // namespace

int main() {
    NSThread::markMainThread();
    SystemMain::load();
    double ratio = 0;
    {
        TestDevice device("10.3.3");
        device.mkdirs("/private" + std::string(kStoreFolder));
        auto files = makeFiles(Bench::size(10000, 200));
        // Both stores are filled before the timing starts, so writing them is not part of either
        // figure.
        fillStore(files);
        std::string baselinePath = fillBaseline(device, files);
        long shown = 0;
        double ours = Bench::bestOf(5, [&] { shown = openList(); });
        size_t queried = 0;
        double baseline = Bench::bestOf(5, [&] { queried = baselineQuery(baselinePath); });
        // Both sides must have read the whole set of files; otherwise the ratio compares unequal
        // work.
        if (shown != static_cast<long>(files.size()) || queried != files.size())
            std::fprintf(stderr, "the list shows %ld rows, the query gave %zu, of %zu files\n", shown, queried, files.size());
        ratio = ours / baseline;
    }
    Bench::figure("filelist.open_ratio", ratio);
    return 0;
}
