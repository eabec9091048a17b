// The Apps tab worked as a person would through the scripted driver: the start-up prompts,
// searches and their summaries, the list, swiping an app away, the missing app list.
#include <gtest/gtest.h>

#include "AppsTableViewController.h"
#include "ContentTableViewController.h"
#include "TrovixApp.h"
#include "DeviceApps.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "NSURL.h"
#include "ShellHarness.h"

using nlohmann::json;

namespace {
std::string tone() { return TestDevice::fixture("tone.wav"); }

// A user app with `files` WAV files beside its .app.
void installApp(const TestDevice& device, const std::string& uuid, const std::string& name, const std::string& identifier,
                int files) {
    DeviceApps apps(device);
    std::string bundle = apps.userApp(uuid, name, identifier,
                                      "<key>CFBundleDisplayName</key><string>" + name + "</string>");
    std::string root = DeviceApps::stored(NSString::stringByDeletingLastPathComponent(bundle));
    for (int i = 0; i < files; ++i) device.copyIn(tone(), root + "/sound" + std::to_string(i) + ".wav");
}

void breakApp(const TestDevice& device, const std::string& uuid, const std::string& name) {
    device.write("/private/var/containers/Bundle/Application/" + uuid + "/" + name + ".app/Info.plist", "gone");
}

std::string flagPath() { return AppDelegate::getSearchCompletedFlagFilePath()->path(); }
bool flagExists() { return NSFileManager::defaultManager()->fileExistsAtPath(flagPath()); }

json topAlert(const json& screen) { return screen["alerts"].empty() ? json() : screen["alerts"].back(); }

std::vector<std::string> rowTexts(const json& screen) {
    std::vector<std::string> texts;
    for (const auto& section : screen["sections"])
        for (const auto& row : section["rows"])
            if (row.contains("text")) texts.push_back(row["text"]);
    return texts;
}

// Answers the topmost alert and runs the search it starts to its end.
json answer(ShellHarness& shell, int button) {
    EXPECT_EQ(shell.run("alert " + std::to_string(button)), "");
    EXPECT_EQ(shell.run("idle"), "");
    return shell.show();
}

// Starts the app, says OK to the first-search prompt and dismisses the summary.
void launchWithFirstSearch(ShellHarness& shell) {
    shell.launch();
    shell.run("wait 2.1");
    answer(shell, 1);
    answer(shell, 0);
}

const char* kA = "A0000000-0000-0000-0000-000000000001";
const char* kB = "B0000000-0000-0000-0000-000000000001";
const char* kC = "C0000000-0000-0000-0000-000000000001";
}  // namespace

TEST(AppsScreen, FirstLaunchPromptsAboutTwoSecondsLaterAndOKRunsAFullSearch) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 2);
    installApp(shell.device(), kB, "beta", "com.example.beta", 1);
    shell.launch();
    shell.run("wait 1.9");
    EXPECT_TRUE(shell.show()["alerts"].empty());
    shell.run("wait 0.2");
    json alert = topAlert(shell.show());
    ASSERT_FALSE(alert.is_null());
    EXPECT_EQ(alert["tag"], 0);
    EXPECT_EQ(alert["title"], "Start search");
    EXPECT_EQ(alert["message"],
              "Velmora+ will now search your apps for audio files. The results will be cached for quicker loading the next "
              "time the app is launched.");
    EXPECT_EQ(alert["buttons"], json({"Cancel", "OK"}));

    shell.run("alert 1");
    json running = shell.show();
    ASSERT_FALSE(running["overlay"].is_null());
    EXPECT_FALSE(running["nav"]["right"]["enabled"].get<bool>());   // Refresh is off while the search runs
    EXPECT_TRUE(shell.delegate()->fileSearchIsActive());

    shell.run("idle");
    json done = shell.show();
    EXPECT_TRUE(done["overlay"].is_null());
    EXPECT_TRUE(done["nav"]["right"]["enabled"].get<bool>());
    json summary = topAlert(done);
    EXPECT_EQ(summary["title"], "Full Search Complete");
    EXPECT_EQ(summary["message"], "Velmora+ found 2 apps containing 3 audio files.");
    EXPECT_EQ(summary["buttons"], json({"OK"}));
    EXPECT_TRUE(flagExists());
    EXPECT_FALSE(shell.delegate()->fileSearchIsActive());

    // The summary's OK starts nothing, although it shares its tag with the first prompt.
    json after = answer(shell, 0);
    EXPECT_TRUE(after["alerts"].empty());
    EXPECT_TRUE(after["overlay"].is_null());
    EXPECT_EQ(rowTexts(after), (std::vector<std::string>{"Alpha", "beta"}));
    EXPECT_EQ(after["sections"][0]["title"], "A");
    EXPECT_EQ(after["sections"][1]["title"], "B");
    EXPECT_EQ(after["sections"][0]["rows"][0]["badge"], "2");
    EXPECT_EQ(after["sections"][0]["rows"][0]["accessory"], "disclosure");
}

TEST(AppsScreen, CancelOnTheFirstPromptAsksAgainNextTime) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    shell.launch();
    shell.run("wait 2.1");
    ASSERT_EQ(topAlert(shell.show())["tag"], 0);
    json after = answer(shell, 0);
    EXPECT_TRUE(after["alerts"].empty());
    EXPECT_TRUE(rowTexts(after).empty());
    EXPECT_FALSE(flagExists());
    // The next launch finds the list still empty and asks again.
    shell.delegate()->appsTableViewController()->loadTrovixFiles();
    shell.run("wait 1.1");
    EXPECT_EQ(topAlert(shell.show())["title"], "Start search");
}

TEST(AppsScreen, AMissingFlagFileOffersToResumeAndCancelCreatesIt) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    launchWithFirstSearch(shell);
    ASSERT_TRUE(flagExists());
    // With the flag present nothing is asked at start-up.
    auto screen = shell.delegate()->appsTableViewController();
    screen->loadTrovixFiles();
    shell.run("wait 2");
    EXPECT_TRUE(shell.show()["alerts"].empty());

    NSFileManager::defaultManager()->removeItemAtPath(flagPath());
    screen->loadTrovixFiles();
    shell.run("wait 1.1");
    json alert = topAlert(shell.show());
    EXPECT_EQ(alert["tag"], 1);
    EXPECT_EQ(alert["title"], "Incomplete search");
    EXPECT_EQ(alert["message"],
              "The last audio search did not complete. Would you like to start the search process from where it left off?");
    answer(shell, 0);
    EXPECT_TRUE(flagExists());
}

TEST(AppsScreen, SearchSummariesCountNewAndRemovedApps) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    installApp(shell.device(), kB, "Bravo", "com.example.bravo", 1);
    installApp(shell.device(), kC, "Charlie", "com.example.charlie", 1);
    launchWithFirstSearch(shell);

    // Refresh, "Partial Search" with nothing new.
    ASSERT_EQ(shell.run("bar right"), "");
    json choice = topAlert(shell.show());
    EXPECT_EQ(choice["tag"], 2);
    EXPECT_EQ(choice["buttons"], json({"Cancel", "Full Search", "Partial Search"}));
    json partial = topAlert(answer(shell, 2));
    EXPECT_EQ(partial["title"], "Partial Search Complete");
    EXPECT_EQ(partial["message"], "Velmora+ was unable to find any new apps containing audio files.");
    answer(shell, 0);

    // A partial search drops the apps that are gone: one, then two.
    breakApp(shell.device(), kC, "Charlie");
    shell.run("bar right");
    json one = topAlert(answer(shell, 2));
    EXPECT_EQ(one["message"],
              "Velmora+ was unable to find any new apps containing audio files (1 deleted app was removed from the list).");
    answer(shell, 0);
    installApp(shell.device(), kC, "Charlie", "com.example.charlie", 1);
    shell.run("bar right");
    json back = topAlert(answer(shell, 2));
    EXPECT_EQ(back["message"], "Velmora+ found 1 new app containing 1 audio file.");
    answer(shell, 0);
    breakApp(shell.device(), kB, "Bravo");
    breakApp(shell.device(), kC, "Charlie");
    shell.run("bar right");
    json two = topAlert(answer(shell, 2));
    EXPECT_EQ(two["message"],
              "Velmora+ was unable to find any new apps containing audio files (2 deleted apps were removed from the list).");
    answer(shell, 0);
    EXPECT_EQ(rowTexts(shell.show()), std::vector<std::string>{"Alpha"});
}

TEST(AppsScreen, TheSummaryReadsAsItsExamples) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    shell.launch();
    auto screen = shell.delegate()->appsTableViewController();
    struct Case {
        bool full;
        std::optional<std::string> app;
        int64_t apps, files, removed;
        const char* text;
    } cases[] = {
        {true, std::nullopt, 3, 12, 1, "Velmora+ found 3 apps containing 12 audio files (1 deleted app was removed from the list)."},
        {true, std::nullopt, 1, 1, 0, "Velmora+ found 1 app containing 1 audio file."},
        {false, std::nullopt, 0, 0, 0, "Velmora+ was unable to find any new apps containing audio files."},
        {false, std::nullopt, 2, 5, 2, "Velmora+ found 2 new apps containing 5 audio files (2 deleted apps were removed from the list)."},
        {false, std::string("com.example.alpha"), 1, 1, 0, "Velmora+ found 1 audio file for the app Alpha."},
        {false, std::string("com.example.alpha"), 1, 4, 0, "Velmora+ found 4 audio files for the app Alpha."},
        {false, std::string("com.example.alpha"), 0, 0, 0, "Velmora+ was unable to find any audio files for the app Alpha."},
        {true, std::nullopt, 0, 0, 0, "Velmora+ was unable to find any apps containing audio files."},
    };
    for (const auto& c : cases) {
        screen->setTotalTrovixAppsFound(c.apps);
        screen->setTotalTrovixFilesFound(c.files);
        screen->setTotalAppsRemoved(c.removed);
        EXPECT_EQ(screen->summaryText(c.full, c.app), c.text);
    }
}

TEST(AppsScreen, AOneAppSearchOfOneFileNamesTheApp) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    installApp(shell.device(), kB, "Bravo", "com.example.bravo", 3);
    launchWithFirstSearch(shell);
    shell.delegate()->appsTableViewController()->startFileSearchForApp(true, std::string("com.example.alpha"));
    shell.run("idle");
    json summary = topAlert(shell.show());
    EXPECT_EQ(summary["title"], "Single app Search Complete");
    EXPECT_EQ(summary["message"], "Velmora+ found 1 audio file for the app Alpha.");
}

TEST(AppsScreen, ASwipedAwayAppStaysAwayUntilAFullSearch) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    installApp(shell.device(), kB, "Bravo", "com.example.bravo", 2);
    launchWithFirstSearch(shell);
    ASSERT_EQ(shell.run("delete 0 0"), "");
    shell.run("idle");
    EXPECT_EQ(rowTexts(shell.show()), std::vector<std::string>{"Bravo"});
    shell.run("bar right");
    answer(shell, 2);
    answer(shell, 0);
    EXPECT_EQ(rowTexts(shell.show()), std::vector<std::string>{"Bravo"});
    shell.run("bar right");
    answer(shell, 1);
    answer(shell, 0);
    EXPECT_EQ(rowTexts(shell.show()), (std::vector<std::string>{"Alpha", "Bravo"}));
}

TEST(AppsScreen, TheAppListLibraryMissingIsReportedAndNoSearchIsOffered) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    ::unlink(shell.device().host("/usr/lib/libapplist.dylib").c_str());
    shell.launch();
    json alert = topAlert(shell.show());
    EXPECT_EQ(alert["tag"], 200);
    EXPECT_EQ(alert["title"], "Library missing");
    answer(shell, 0);
    shell.run("wait 3");
    EXPECT_TRUE(shell.show()["alerts"].empty());
    // Refresh asks, but the search itself does not start.
    shell.run("bar right");
    answer(shell, 1);
    json after = shell.show();
    EXPECT_EQ(topAlert(after)["tag"], 200);
    EXPECT_TRUE(after["overlay"].is_null());
}

TEST(AppsScreen, APromptThatComesDuringASearchStartsNoSecondOne) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 1);
    shell.launch();
    auto screen = shell.delegate()->appsTableViewController();
    screen->startFileSearch(true);
    auto queue = screen->fileSearchQueue();
    screen->startFileSearch(false);   // the delayed prompt's OK, while the first search runs
    EXPECT_EQ(screen->fileSearchQueue(), queue);
    shell.run("idle");
    EXPECT_EQ(topAlert(shell.show())["title"], "Full Search Complete");
}

TEST(AppsScreen, TheOpenFileListSharesTheSearchsOverlayAndTakesTheNewRecord) {
    ShellHarness shell;
    installApp(shell.device(), kA, "Alpha", "com.example.alpha", 2);
    launchWithFirstSearch(shell);
    ASSERT_EQ(shell.run("tap 0 0"), "");
    shell.run("idle");
    json list = shell.show();
    EXPECT_EQ(list["nav"]["title"], "Alpha");
    auto screen = shell.delegate()->appsTableViewController();
    auto content = screen->contentTableViewController();
    ASSERT_NE(content, nullptr);
    auto before = content->trovixApp();

    screen->startFileSearchForApp(true, std::string("com.example.alpha"));
    json running = shell.show();
    ASSERT_FALSE(running["overlay"].is_null());   // the file list on screen is covered too
    shell.run("idle");
    json done = shell.show();
    EXPECT_TRUE(done["overlay"].is_null());
    EXPECT_TRUE(done["nav"]["back"].get<bool>());
    EXPECT_EQ(topAlert(done)["message"], "Velmora+ found 2 audio files for the app Alpha.");
    // The search made a new record for the app; the list now holds it.
    ASSERT_NE(content->trovixApp(), nullptr);
    EXPECT_NE(content->trovixApp(), before);
    EXPECT_EQ(content->trovixApp()->bundleID(), std::optional<std::string>("com.example.alpha"));
}
