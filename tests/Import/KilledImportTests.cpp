// An import cut off by the kernel: the real velmora on the demo device, two songs (one of them
// large, so that its copies take a while), a ringtone and an alert tone queued from the Files
// tab, is killed with SIGKILL while it prepares the first item, while a file is copied into the
// music library, just after a song's or a tone's file landed, and after the run. Each time the
// store and the library pass their integrity checks, the ringtone store reads, every entry's
// file is whole, and every item is either imported with its row gone or still queued and not
// imported, except at most the one whose hand-over had just ended; the next run imports the
// rest, and none is lost.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "DemoImport.h"
#include "VelmoraRun.h"

using namespace demo_import;
namespace fs = std::filesystem;

namespace {

// Makes the song that is copied as it stands large (the decoder skips the zeros at its end).
void enlarge(const DemoDevice& demo, const std::string& file, size_t bytes) {
    std::ofstream out(demo.host("/var/mobile/Media/Music Box/" + file), std::ios::binary | std::ios::app);
    std::string zeros(1 << 20, '\0');
    for (size_t written = 0; written < bytes; written += zeros.size()) out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

// The regular files under a host folder, as names relative to it.
std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) out.push_back(fs::relative(it->path(), folder, error).string());
    return out;
}

bool isPartial(const std::string& name) { return fs::path(name).filename().string().rfind(".download-", 0) == 0; }

size_t countWhole(const std::vector<std::string>& names, const std::string& extension = "") {
    size_t n = 0;
    for (const auto& name : names)
        if (!isPartial(name) && (extension.empty() || fs::path(name).extension() == extension)) ++n;
    return n;
}

struct Imported {
    std::multiset<std::string> titles;   // of the entries whose titles are expected
    std::vector<Entry> entries;
};

Imported imported(const DemoDevice& demo, const std::set<std::string>& expected) {
    Imported out;
    Database library(demo.host(kLibrary));
    EXPECT_TRUE(library.isOpen());
    EXPECT_EQ(library.integrity(), "ok");
    auto tones = ringtoneEntries(demo);
    EXPECT_TRUE(tones) << "the ringtone store does not read";
    auto entries = libraryEntries(demo, library);
    if (tones) entries.insert(entries.end(), tones->begin(), tones->end());
    for (const auto& entry : entries)
        if (expected.count(entry.title)) {
            out.titles.insert(entry.title);
            out.entries.push_back(entry);
        }
    return out;
}

}  // namespace

TEST(KilledImport, AKillBeforeDuringOrAfterAHandOverLosesNothingAndLeavesEverythingWhole) {
    const std::string bigSong = "01 Overture.mp3";
    const size_t bigBytes = size_t(48) << 20;
    const std::string script = addFromFilesTab() + importOnQueueTab() + "quit\n";

    // The whole run once: what it imports.
    std::set<std::string> expected;
    {
        DemoDevice demo;
        withoutAds(demo);
        enlarge(demo, bigSong, bigBytes);
        VelmoraRun run(demo.root(), script);
        ASSERT_TRUE(run.finish()) << run.describe();
        ASSERT_EQ(run.shows().back()["alerts"].back()["message"],
                  "2 audio files were processed for the iPod library, 2 audio files were processed for Ringtones/Alert Tones.")
            << run.output();
        Database library(demo.host(kLibrary));
        for (const auto& entry : libraryEntries(demo, library)) expected.insert(entry.title);
        for (const auto& entry : ringtoneEntries(demo).value_or(std::vector<Entry>{})) expected.insert(entry.title);
        expected.erase("Demo Song");   // the demo device's own
        ASSERT_EQ(expected.size(), kQueued.size());
    }

    struct Case {
        const char* when;
        std::function<bool(const DemoDevice&, const VelmoraRun&)> now;
    } cases[] = {
        {"while the first item is prepared",
         [](const DemoDevice& d, const VelmoraRun&) { return !filesUnder(d.host("/tmp/com.velmora.plus/audio")).empty(); }},
        {"while a file is copied into the library",
         [](const DemoDevice& d, const VelmoraRun&) {
             auto names = filesUnder(d.host(std::string(kMedia) + "/Music"));
             return std::any_of(names.begin(), names.end(), isPartial);
         }},
        {"just after the first song's file landed",
         [](const DemoDevice& d, const VelmoraRun&) { return countWhole(filesUnder(d.host(std::string(kMedia) + "/Music"))) >= 2; }},
        {"just after the second song's file landed",
         [](const DemoDevice& d, const VelmoraRun&) { return countWhole(filesUnder(d.host(std::string(kMedia) + "/Music"))) >= 3; }},
        {"just after the first tone's file landed",
         [](const DemoDevice& d, const VelmoraRun&) {
             return countWhole(filesUnder(d.host(std::string(kMedia) + "/Ringtones")), ".m4r") >= 1;
         }},
        {"after the completion alert",
         [](const DemoDevice&, const VelmoraRun& r) { return r.output().find("Queue processing complete") != std::string::npos; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        DemoDevice demo;
        withoutAds(demo);
        enlarge(demo, bigSong, bigBytes);
        {
            VelmoraRun run(demo.root(), script);
            bool killed = false;
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!run.ended() && std::chrono::steady_clock::now() < until) {
                if (c.now(demo, run)) {
                    run.kill(SIGKILL);
                    killed = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ASSERT_TRUE(killed) << "the run ended before the moment came\n" << run.describe();
            ASSERT_TRUE(WIFSIGNALED(run.status()) && WTERMSIG(run.status()) == SIGKILL) << run.describe();
        }

        // What the kill left.
        Database store(demo.host(kStore));
        ASSERT_TRUE(store.isOpen());
        EXPECT_EQ(store.integrity(), "ok");
        auto queued = queuedTitles(store);
        auto done = imported(demo, expected);
        for (const auto& entry : done.entries) EXPECT_TRUE(isWhole(entry));
        int both = 0;
        for (const auto& title : expected) {
            size_t in = done.titles.count(title), waiting = queued.count(title);
            EXPECT_LE(in, 1u) << title << " imported twice";
            EXPECT_LE(waiting, 1u) << title << " queued twice";
            EXPECT_TRUE(in + waiting > 0) << title << " was lost";
            if (in && waiting) ++both;
        }
        EXPECT_LE(both, 1) << "more than the item just handed over is both imported and queued";

        // The next start imports what is left; nothing is lost.
        VelmoraRun again(demo.root(), importOnQueueTab() + "quit\n");
        ASSERT_TRUE(again.finish()) << again.describe();
        auto last = again.shows().back();
        bool completed = false;
        for (const auto& alert : last["alerts"])
            if (alert["title"] == "Queue processing complete") {
                completed = true;
                EXPECT_EQ(alert["message"].get<std::string>().find("Problem"), std::string::npos) << alert["message"];
            }
        EXPECT_TRUE(completed || queued.empty()) << again.output();
        EXPECT_TRUE(queuedTitles(Database(demo.host(kStore))).empty());
        auto after = imported(demo, expected);
        for (const auto& entry : after.entries) EXPECT_TRUE(isWhole(entry));
        for (const auto& title : expected) EXPECT_GE(after.titles.count(title), 1u) << title << " never reached the library";
        EXPECT_LE(after.titles.size(), expected.size() + 1);
    }
}
