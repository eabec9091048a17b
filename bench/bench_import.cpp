// The import run at queue scale:
//   import.run_ratio  a run over 500 queued MP3 songs (copied, no conversion, no artwork, to the
//                     download queue, system version 10.3.3: no clean-up), from the "Import"
//                     button to the completion alert, against a plain loop over the same files
//                     that reads each duration with libavformat, copies each file twice (to an
//                     audio folder, then to a media folder) and inserts the same library rows
//                     with plain SQLite in one transaction.
// The run goes on the manual clock, moved to the next waiting deadline whenever nothing is in
// hand, so its fixed pauses cost no real time.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Clock.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "MediaProbe.h"
#include "NSRunLoop.h"
#include "NSThread.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "SystemMain.h"
#include "TestDevice.h"
#include "UIKit.h"

namespace fs = std::filesystem;

namespace {
// Fixed before main runs, from the environment, so the fixtures, the run and the baseline agree on
// the count.
const int kSongs = Bench::size(500, 5);
// The path as the queue records hold it; code here that touches the files puts /private in front.
const char* kFolder = "/var/mobile/Media/Sounds";

std::string fixture() { return std::string(VELMORA_SOURCE_DIR) + "/tests/fixtures/id3-tags.mp3"; }

double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The run through the queue screen, as start-up makes it.
double timedRun(const TestDevice& device) {
    auto cdh = CoreDataHelper::make();
    // The directory has to be set before the context is asked for, as the store is opened from
    // there.
    cdh->setInitialDirectoryPath();
    cdh->managedObjectContext();
    auto queue = std::make_shared<QueueTableViewController>();
    queue->initWithStyle(UITableViewStyleGrouped);
    queue->setUpListHelperFrom(cdh);
    NSRunLoop::main()->runUntilIdle();
    // The background context is used on the processing queue. sync waits for the block, so the
    // songs are queued before the run begins.
    queue->queueProcessing()->sync([&] {
        auto& context = *queue->coreDataHelperBackground()->managedObjectContext();
        for (int i = 0; i < kSongs; ++i) {
            auto queued = context.insertNewObject<QueuedAudioFile>("QueuedAudioFile");
            queued->setFileName("song" + std::to_string(i) + ".mp3");
            queued->setFilePath(std::string(kFolder));
            queued->setQueueType(NSNumber::make(0));
            auto tag = context.insertNewObject<ID3Tag>("ID3Tag");
            tag->setTitle("Song " + std::to_string(i));
            tag->setNoArtwork(NSNumber::make(true));
            queued->setId3tag(tag);
        }
        context.save(nullptr);
    });
    // Lets the main loop finish what the save left for it, so that this work is not timed.
    NSRunLoop::main()->runUntilIdle();

    auto start = std::chrono::steady_clock::now();
    queue->processQueueItems();
    // The loop ends when the alert tagged 2 is on top. Each turn moves the manual clock and lets
    // waiting work run, while the elapsed time is taken from the real steady clock.
    for (;;) {
        NSRunLoop::main()->advanceClock(1);
        auto alert = UIAlertView::topmostAlert();
        if (alert && alert->tag() == 2) break;
    }
    // Read before the message is checked, so the check costs the run nothing.
    double elapsed = seconds(start);
    auto alert = UIAlertView::topmostAlert();
    // The message must begin with the full count, such as "500 audio file"; stopping before the
    // plural ending lets the same test fit one song or many.
    if (alert->message().find(std::to_string(kSongs) + " audio file") != 0)
        std::fprintf(stderr, "the run did not import every song: %s\n", alert->message().c_str());
    // The alerts are shared by the process, so none is left behind for later code.
    UIAlertView::dismissAllForTesting();
    (void)device;
    return elapsed;
}

// The same work by hand.
double timedBaseline(const TestDevice& device) {
    // Separate folders keep the baseline's copies and database apart from what the run writes.
    std::string audio = device.host("/tmp/baseline-audio"), media = device.host("/private/var/mobile/Media/baseline");
    fs::create_directories(audio);
    fs::create_directories(media);
    sqlite3* db = nullptr;
    sqlite3_open((media + "/library.sqlite").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; CREATE TABLE item (item_pid INTEGER PRIMARY KEY, media_type, location_kind_id, "
                 "base_location_id, date_added); CREATE TABLE item_extra (item_pid INTEGER PRIMARY KEY, title, sort_title, "
                 "location, file_size, integrity, date_purchased, date_released, year, track_number, total_time_ms, artist, "
                 "album, genre, composer, copyright, episode_guid, has_artwork); CREATE TABLE item_search (item_pid INTEGER "
                 "PRIMARY KEY, search_title, search_artist, search_album); CREATE TABLE item_stats (item_pid, "
                 "has_been_played);",
                 nullptr, nullptr, nullptr);
    // The folders and tables are ready by now; the clock covers probing, copying, inserting and
    // closing the database.
    auto start = std::chrono::steady_clock::now();
    std::vector<double> durations;
    for (int i = 0; i < kSongs; ++i) {
        std::string name = "song" + std::to_string(i) + ".mp3";
        auto probe = MediaProbe::probe(device.host(std::string("/private") + kFolder + "/" + name));
        // Kept in seconds and in song order, because the insert loop below looks the duration up
        // by the same index.
        durations.push_back(CMTimeGetSeconds(probe.duration));
        fs::copy_file(device.host(std::string("/private") + kFolder + "/" + name), audio + "/" + name,
                      fs::copy_options::overwrite_existing);
        // The second copy is made from the first, not from the source, so the file passes through
        // the audio folder on its way to the media folder.
        fs::copy_file(audio + "/" + name, media + "/" + name, fs::copy_options::overwrite_existing);
    }
    // One transaction spares a commit for each row. It opens after the copying, so no file work is
    // done inside it except reading sizes.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *item, *extra, *search, *stats;
    sqlite3_prepare_v2(db, "INSERT INTO item (media_type, location_kind_id, base_location_id, date_added) VALUES (1, 1, 1, 0)", -1,
                       &item, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO item_extra (item_pid, title, sort_title, location, file_size, total_time_ms) VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &extra, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO item_search (item_pid, search_title) VALUES (?, ?)", -1, &search, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO item_stats (item_pid, has_been_played) VALUES (?, 0)", -1, &stats, nullptr);
    for (int i = 0; i < kSongs; ++i) {
        std::string title = "Song " + std::to_string(i), name = "song" + std::to_string(i) + ".mp3";
        sqlite3_step(item);
        sqlite3_reset(item);
        // The new row's key, which links the other three rows to it. It must be read straight
        // after this insert, because a later insert on the connection replaces the value.
        sqlite3_int64 pid = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(extra, 1, pid);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on
        // strings that end with this turn of the loop.
        sqlite3_bind_text(extra, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(extra, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(extra, 4, name.c_str(), -1, SQLITE_TRANSIENT);
        // The size is that of the copy in the media folder, so the copying must be done before
        // this loop.
        sqlite3_bind_int64(extra, 5, static_cast<sqlite3_int64>(fs::file_size(media + "/" + name)));
        // The column holds milliseconds: a duration of 2.5 seconds is stored as 2500.
        sqlite3_bind_double(extra, 6, durations[static_cast<size_t>(i)] * 1000.0);
        sqlite3_step(extra);
        sqlite3_reset(extra);
        sqlite3_bind_int64(search, 1, pid);
        sqlite3_bind_text(search, 2, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(search);
        sqlite3_reset(search);
        sqlite3_bind_int64(stats, 1, pid);
        sqlite3_step(stats);
        sqlite3_reset(stats);
    }
    // The statements must be finalized before the connection can be closed.
    for (auto* s : {item, extra, search, stats}) sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return seconds(start);
}
}  // namespace

int main() {
    NSThread::markMainThread();
    // timedRun moves this clock by hand; on a real clock the run's pauses would be waited out and
    // counted. It is switched before the system and the screens are set up.
    Clock::useManualClock();
    SystemMain::load();
    double ratio = 0;
    {
        TestDevice device("10.3.3");
        // These folders are made by hand because the run works on a bare test device.
        device.mkdirs("/private/var/mobile/Library/Caches/com.velmora.plus");
        device.mkdirs("/private/var/mobile/Library/Preferences");
        device.mkdirs("/private/var/mobile/Media/iTunes_Control/iTunes");
        device.mkdirs("/tmp/com.velmora.plus");   // the app's temporary folder, made at start-up
        // The songs are copies of one fixture under different names, so each costs the same to
        // probe and copy.
        for (int i = 0; i < kSongs; ++i)
            device.copyIn(fixture(), std::string("/private") + kFolder + "/song" + std::to_string(i) + ".mp3");
        // Each side is timed once, not as the best of several: a run uses up its queue, and both
        // would have to be set up anew.
        double baseline = timedBaseline(device);
        double run = timedRun(device);
        // Sent to stderr, so that stdout carries just the figure line.
        std::fprintf(stderr, "import run %.3f s, baseline %.3f s, %d songs\n", run, baseline, kSongs);
        ratio = run / baseline;
    }
    Bench::figure("import.run_ratio", ratio);
    return 0;
}
