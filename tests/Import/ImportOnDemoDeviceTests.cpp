// "Import" on the Queue tab of the real velmora on the demo device, after two songs, a ringtone
// and an alert tone were added from the Files tab: the progress, the completion alert and its
// buttons' launches, the files and entries on the device, the empty queue; on iOS 6.1 the empty
// duplicates leave the music library; on iOS 9.3 with the importer switch on everything goes to
// JODebox's centre; a music library that cannot be written keeps the songs queued as problems.
#include <sys/stat.h>
#include <unistd.h>

#include "DemoImport.h"
#include "VelmoraRun.h"

using namespace demo_import;
using nlohmann::json;

namespace {

const std::vector<std::string> kFiles = {"#1 Hit.m4a", "01 Overture.mp3", "evening chime.m4a", "Morning Bell.mp3"};

// The user defaults of the device: no ads, and the importer switch as given.
void defaults(const DemoDevice& demo, bool useGremlin) {
    std::ofstream(demo.host("/var/mobile/Library/Preferences/com.velmora.plus.plist"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>AdsNoFill</key><true/>"
        << "<key>useGremlin</key><" << (useGremlin ? "true" : "false") << "/></dict></plist>\n";
}

// The topmost alert of a screen titled "Queue processing complete", or null.
json completionAlert(const json& show) {
    for (const auto& alert : show["alerts"])
        if (alert["title"] == "Queue processing complete") return alert;
    return nullptr;
}

size_t rowCount(const json& show) {
    size_t n = 0;
    for (const auto& section : show["sections"]) n += section["rows"].size();
    return n;
}

std::multiset<std::string> titlesOf(const std::vector<Entry>& entries) {
    std::multiset<std::string> out;
    for (const auto& e : entries) out.insert(e.title);
    return out;
}

}  // namespace

TEST(ImportOnDemoDevice, SongsAndTonesFromTheFilesTabGoToTheLibraryAndTheRingtoneStore) {
    DemoDevice demo;
    defaults(demo, false);
    // "Open Music app" is button 2 of the completion alert.
    VelmoraRun run(demo.root(), addFromFilesTab() + importOnQueueTab() + "alert 2\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto shows = run.shows();
    ASSERT_GE(shows.size(), 7u) << run.output();
    EXPECT_EQ(fileMenuTitles(shows), kFiles);

    // The Queue tab before the run, the progress once "Import" was pressed.
    const json& queueTab = shows[shows.size() - 4];
    EXPECT_EQ(queueTab["controller"], "QueueTableViewController");
    EXPECT_EQ(rowCount(queueTab), 4u);
    EXPECT_EQ(queueTab["tabs"]["items"][2]["badge"], "4");
    const json& pressed = shows[shows.size() - 3];
    ASSERT_TRUE(pressed["overlay"].is_object()) << pressed.dump();
    EXPECT_EQ(pressed["overlay"]["text"].get<std::string>().rfind("Processing queue items\n", 0), 0u) << pressed["overlay"];

    const json& ended = shows[shows.size() - 2];
    json alert = completionAlert(ended);
    ASSERT_TRUE(alert.is_object()) << ended.dump();
    EXPECT_EQ(alert["message"],
              "2 audio files were processed for the iPod library, 2 audio files were processed for Ringtones/Alert Tones.");
    EXPECT_EQ(alert["buttons"], json({"OK", "Open Settings", "Open Music app"}));
    EXPECT_TRUE(ended["overlay"].is_null());
    EXPECT_EQ(rowCount(ended), 0u);
    EXPECT_TRUE(ended["tabs"]["items"][2]["badge"].is_null());
    ASSERT_EQ(ended["imports"].size(), 4u);
    for (const auto& entry : ended["imports"]) {
        EXPECT_EQ(entry["route"], "download-queue");
        EXPECT_EQ(entry["answer"], "imported");
    }

    const json& last = shows.back();
    EXPECT_EQ(last["launched"], json({"com.apple.Music"}));
    EXPECT_TRUE(completionAlert(last).is_null());

    // On the device: the songs in the library, the tones in the ringtone store, all whole.
    Database library(demo.host(kLibrary));
    auto songs = libraryEntries(demo, library);
    EXPECT_EQ(titlesOf(songs), (std::multiset<std::string>{"#1 Hit.m4a", "01 Overture.mp3", "Demo Song"}));
    for (const auto& entry : songs) EXPECT_TRUE(isWhole(entry));
    auto tones = ringtoneEntries(demo);
    ASSERT_TRUE(tones);
    EXPECT_EQ(titlesOf(*tones), (std::multiset<std::string>{"Evening Chime", "Morning Bell"}));
    for (const auto& entry : *tones) EXPECT_TRUE(isWhole(entry));
    EXPECT_TRUE(queuedTitles(Database(demo.host(kStore))).empty());
}

TEST(ImportOnDemoDevice, OnSixOneTheEmptyDuplicatesGoAndMusicIsTheIpodApp) {
    DemoDevice demo({"--version", "6.1.6"});
    defaults(demo, false);
    VelmoraRun run(demo.root(), addFromFilesTab() + importOnQueueTab() + "alert 2\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    auto shows = run.shows();
    ASSERT_GE(shows.size(), 2u) << run.output();
    json alert = completionAlert(shows[shows.size() - 2]);
    ASSERT_TRUE(alert.is_object()) << run.output();
    EXPECT_EQ(alert["message"],
              "2 audio files were processed for the iPod library, 2 audio files were processed for Ringtones/Alert Tones.");
    EXPECT_EQ(shows.back()["launched"], json({"com.apple.mobileipod"}));

    // The two empty duplicates are gone; the empty entry elsewhere and the demo song stay.
    Database library(demo.host(kLibrary));
    std::multiset<std::string> titles;
    for (const auto& row : library.rows("SELECT title FROM item JOIN item_extra USING (item_pid)")) titles.insert(row.at(0));
    EXPECT_EQ(titles, (std::multiset<std::string>{"#1 Hit.m4a", "01 Overture.mp3", "Demo Song", "Empty entry elsewhere"}));
    for (const char* table : {"item_search", "item_stats"})
        EXPECT_EQ(library.rows(std::string("SELECT count(*) FROM ") + table + " WHERE item_pid NOT IN (SELECT item_pid FROM item)"),
                  (std::vector<std::vector<std::string>>{{"0"}}))
            << table;
}

TEST(ImportOnDemoDevice, OnNineThreeWithTheImporterSwitchOnEverythingGoesToJODebox) {
    DemoDevice demo({"--version", "9.3.3"});
    defaults(demo, true);
    VelmoraRun run(demo.root(), addFromFilesTab() + importOnQueueTab() + "quit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    const json ended = run.shows().back();
    json alert = completionAlert(ended);
    ASSERT_TRUE(alert.is_object()) << run.output();
    EXPECT_EQ(alert["message"], "2 audio files were processed for the iPod library, 2 audio files were processed for "
                                "Ringtones/Alert Tones (4 with JODebox).");
    ASSERT_EQ(ended["imports"].size(), 4u) << ended["imports"].dump();
    std::vector<std::string> kinds;
    for (const auto& entry : ended["imports"]) {
        EXPECT_EQ(entry["route"], "jodebox");
        EXPECT_EQ(entry["answer"], "imported");
        EXPECT_EQ(entry["dictionary"]["key"], "valid");
        kinds.push_back(entry["kind"]);
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"song", "song", "ringtone", "tone"}));
    EXPECT_EQ(rowCount(ended), 0u);
    // Nothing went through the download queue.
    Database library(demo.host(kLibrary));
    EXPECT_EQ(titlesOf(libraryEntries(demo, library)), (std::multiset<std::string>{"Demo Song"}));
}

TEST(ImportOnDemoDevice, AMusicLibraryThatCannotBeWrittenKeepsTheSongsQueued) {
    DemoDevice demo;
    defaults(demo, false);
    ASSERT_EQ(::chmod(demo.host(kLibrary).c_str(), 0444), 0);
    // As root the file's mode holds only without root's override of file modes.
    VelmoraRun::Options options;
    if (::geteuid() == 0) options.prefix = {"setpriv", "--bounding-set=-dac_override", "--"};
    VelmoraRun run(demo.root(), addFromFilesTab() + importOnQueueTab() + "quit\n", options);
    ASSERT_TRUE(run.finish()) << run.describe();
    const json ended = run.shows().back();
    json alert = completionAlert(ended);
    ASSERT_TRUE(alert.is_object()) << run.output();
    EXPECT_EQ(alert["message"],
              "2 audio files were processed for Ringtones/Alert Tones.\nProblem/s occurred with 2 file/s (left in queue).");
    ASSERT_EQ(ended["sections"].size(), 1u) << ended["sections"].dump();
    EXPECT_EQ(ended["sections"][0]["title"], "iPod Library");
    EXPECT_EQ(rowCount(ended), 2u);
    EXPECT_EQ(ended["tabs"]["items"][2]["badge"], "2");
    EXPECT_EQ(queuedTitles(Database(demo.host(kStore))), (std::multiset<std::string>{"#1 Hit.m4a", "01 Overture.mp3"}));
    EXPECT_NE(run.log().find("Import of #1 Hit"), std::string::npos) << run.log();
    Database library(demo.host(kLibrary));
    EXPECT_EQ(library.integrity(), "ok");
    EXPECT_EQ(titlesOf(libraryEntries(demo, library)), (std::multiset<std::string>{"Demo Song"}));
}
