#pragma once
// Imports on the demo device with the real velmora: the driver lines that put two songs, a
// ringtone and an alert tone of /var/mobile/Media/Music Box on the queue from the Files tab, and
// what the device holds afterwards (the queue in the app's store, the music library's entries,
// the ringtone store), read straight from the files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <iostream>
#include <vector>

#include "DemoDevice.h"
#include "VelmoraRun.h"
#include "MediaFiles.h"
#include "PropertyList.h"
#include "NSDictionary.h"
#include "NSNumber.h"
#include "NSString.h"

namespace demo_import {

inline constexpr const char* kStore = "/var/mobile/Library/Caches/com.velmora.plus/Velmora.sqldata";
inline constexpr const char* kLibrary = "/var/mobile/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";
inline constexpr const char* kMedia = "/var/mobile/Media/iTunes_Control";
inline constexpr const char* kRingtones = "/var/mobile/Media/iTunes_Control/iTunes/Ringtones.plist";

struct Queued {
    const char* file;   // in Music Box
    const char* row;    // its row there, "S R"
    int queue;          // its position in the "Add to..." menu: the queue type
};
// Sections by queue type on the Queue tab: songs first, then ringtones, then alert tones.
inline const std::vector<Queued> kQueued = {{"#1 Hit.m4a", "0 0", 0},
                                            {"01 Overture.mp3", "0 1", 0},
                                            {"evening chime.m4a", "2 0", 1},
                                            {"Morning Bell.mp3", "4 0", 2}};

// No interstitial comes over the screens while a script works them.
inline void withoutAds(const DemoDevice& demo) {
    std::ofstream(demo.host("/var/mobile/Library/Preferences/com.velmora.plus.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>AdsNoFill</key><true/></dict></plist>\n";
}

// The first-search prompt cancelled, the Files tab opened at Media/Music Box and the four files
// added, each through its file menu (a `show` with that menu up), "Add to..." and its queue.
inline std::string addFromFilesTab() {
    std::string script = "wait 2.1\nalert 0\nidle\ntab 1\nidle\ntap 4 0\nidle\nwait 0.5\nidle\ntap 3 0\nidle\nwait 0.5\nidle\n";
    for (const auto& q : kQueued)
        script += std::string("accessory ") + q.row + "\nshow\nsheet 1\nsheet " + std::to_string(q.queue) + "\nidle\nwait 3\nidle\n";
    return script;
}

// "Import" on the Queue tab, the clock moved on until the run is over, and the screen shown.
inline std::string importOnQueueTab(int seconds = 60) {
    std::string script = "tab 2\nidle\nshow\nbar left\nidle\nshow\n";
    for (int i = 0; i < seconds * 4; ++i) script += "wait 0.25\n";
    return script + "idle\nshow\n";
}

// The file menus shown while adding: their titles, in order.
inline std::vector<std::string> fileMenuTitles(const std::vector<nlohmann::json>& shows) {
    std::vector<std::string> out;
    for (const auto& s : shows)
        if (s["sheet"].is_object() && s["sheet"]["buttons"].size() == 4 && s["sheet"]["buttons"][1] == "Add to...")
            out.push_back(s["sheet"]["title"]);
    return out;
}

// One SQLite file opened for reading; every query answers rows of texts.
class Database {
public:
    explicit Database(const std::string& hostPath) {
        if (sqlite3_open_v2(hostPath.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) close();
        if (db_) sqlite3_busy_timeout(db_, 2000);
    }
    ~Database() { close(); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    bool isOpen() const { return db_ != nullptr; }
    std::vector<std::vector<std::string>> rows(const std::string& sql) const {
        std::vector<std::vector<std::string>> out;
        sqlite3_stmt* statement = nullptr;
        if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return {{"error"}};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                auto text = sqlite3_column_text(statement, c);
                row.push_back(text ? reinterpret_cast<const char*>(text) : "");
            }
            out.push_back(row);
        }
        sqlite3_finalize(statement);
        return out;
    }
    std::string integrity() const {
        auto result = rows("PRAGMA integrity_check");
        return result.size() == 1 && result[0].size() == 1 ? result[0][0] : "no answer";
    }

private:
    void close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }
    sqlite3* db_ = nullptr;
};

// The titles of the files still queued (by their tags), from the app's store.
inline std::multiset<std::string> queuedTitles(const Database& store) {
    std::multiset<std::string> out;
    for (const auto& row : store.rows("SELECT t.ZID3TAG_TITLE FROM ZGENERICTROVIXFILE f JOIN ZID3TAG t ON t.Z_PK = "
                                      "f.ZQUEUEDAUDIOFILE_ID3TAG WHERE f.Z_ENT = (SELECT Z_ENT FROM Z_PRIMARYKEY WHERE "
                                      "Z_NAME = 'QueuedAudioFile')"))
        out.insert(row.at(0));
    return out;
}

// An entry of the music library with a file, or of the ringtone store.
struct Entry {
    std::string title;
    std::string hostFile;
    long long recordedSize = -1;   // the library's file_size; -1 for a ringtone
    long long milliseconds = -1;   // the ringtone store's Total Time; -1 for the library
};

inline std::vector<Entry> libraryEntries(const DemoDevice& demo, const Database& library) {
    std::vector<Entry> out;
    for (const auto& row : library.rows("SELECT e.title, b.path, e.location, e.file_size FROM item i JOIN item_extra e USING "
                                        "(item_pid) JOIN base_location b USING (base_location_id) WHERE e.location <> ''"))
        out.push_back({row.at(0), demo.host("/var/mobile/Media/" + row.at(1) + "/" + row.at(2)), std::stoll(row.at(3)), -1});
    return out;
}

// The ringtone store's entries; nullopt when the file is there but does not read as one.
inline std::optional<std::vector<Entry>> ringtoneEntries(const DemoDevice& demo) {
    std::string path = demo.host(kRingtones);
    if (!std::filesystem::exists(path)) return std::vector<Entry>{};
    std::shared_ptr<NSDictionary> store;
    try {
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        store = cast<NSDictionary>(PropertyList::parse(bytes, path));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto tones = store ? cast<NSDictionary>(store->objectForKey("Ringtones")) : nullptr;
    if (!tones) return std::nullopt;
    std::vector<Entry> out;
    for (const auto& name : tones->allKeys()) {
        auto entry = cast<NSDictionary>(tones->objectForKey(name));
        auto time = entry ? cast<NSNumber>(entry->objectForKey("Total Time")) : nullptr;
        out.push_back({entry ? entry->stringForKey("Name") : "", demo.host(std::string(kMedia) + "/Ringtones/" + name), -1,
                       time ? time->longLongValue() : -2});
    }
    return out;
}

// Whether an entry's file is there whole: the size the library recorded, or a ringtone that
// plays as long as its store says; a failure is reported with the reason.
inline bool isWhole(const Entry& entry) {
    std::error_code error;
    auto size = std::filesystem::file_size(entry.hostFile, error);
    if (error) {
        ADD_FAILURE() << entry.title << ": no file " << entry.hostFile;
        return false;
    }
    if (entry.recordedSize >= 0 && static_cast<long long>(size) != entry.recordedSize) {
        ADD_FAILURE() << entry.title << ": " << size << " bytes, recorded " << entry.recordedSize;
        return false;
    }
    auto read = MediaFiles::read(entry.hostFile);
    if (!read.readable || read.audioStreams < 1) {
        ADD_FAILURE() << entry.title << ": " << entry.hostFile << " does not read as audio";
        return false;
    }
    if (entry.milliseconds >= 0 && std::abs(read.seconds * 1000 - static_cast<double>(entry.milliseconds)) > 100) {
        ADD_FAILURE() << entry.title << ": plays " << read.seconds << " s, the store says " << entry.milliseconds << " ms";
        return false;
    }
    return true;
}

}  // namespace demo_import
