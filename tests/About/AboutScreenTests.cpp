// The About tab worked through the scripted driver: its lists, their texts, heights, cells and
// taps, the share sheets, and the ringtone-duration rule.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AboutViewController.h"
#include "AppBundleCopy.h"
#include "LogCapture.h"
#include "NSBundle.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSStringDrawing.h"
#include "NSUserDefaults.h"
#include "ShareRecord.h"
#include "ShellHarness.h"
#include "UIApplication.h"
#include "UIFont.h"
#include "UINavigationController.h"
#include "UIScreen.h"

using nlohmann::json;

namespace {
std::vector<json> rows(const json& screen) {
    std::vector<json> out;
    for (const auto& section : screen["sections"])
        for (const auto& row : section["rows"]) out.push_back(row);
    return out;
}

std::vector<std::string> texts(const json& screen) {
    std::vector<std::string> out;
    for (const auto& row : rows(screen)) out.push_back(row.value("text", std::string("(hidden)")));
    return out;
}

// Every row's text of the list on screen, each scrolled into view to be read.
std::vector<std::string> allTexts(ShellHarness& shell) {
    std::vector<std::string> out;
    size_t count = rows(shell.show()).size();
    for (size_t r = 0; r < count; ++r) {
        EXPECT_EQ(shell.run("scroll 0 " + std::to_string(r)), "");
        out.push_back(rows(shell.show())[r].value("text", std::string("(hidden)")));
    }
    return out;
}

std::vector<std::string> opened() { return UIApplication::sharedApplication()->openedURLs(); }

void post(const std::string& key, id value) {
    NSNotificationCenter::defaultCenter()->postNotificationName("kAppSettingChanged", NSStr(key), NSDictionary::make({{key, value}}));
}

// The bundle copy's Info.plist with another bundle name.
std::string info(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleName</key><string>" + name + "</string><key>CFBundleIdentifier</key><string>com.velmora.plus</string>"
           "<key>CFBundleShortVersionString</key><string>2.5</string></dict></plist>\n";
}

struct AboutTab : ::testing::Test {
    void SetUp() override {
        ShareRecord::reset();
        before = opened().size();
    }
    // Starts the app and opens the About tab, or one of its lists (its row on the main list).
    json open(ShellHarness& shell, int list = -1) {
        shell.launch();
        EXPECT_EQ(shell.run("tab 3"), "");
        if (list >= 0) {
            EXPECT_EQ(shell.run("tap 0 " + std::to_string(list)), "");
        }
        return shell.show();
    }
    std::vector<std::string> newlyOpened() const {
        auto all = opened();
        return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
    }
    size_t before = 0;
};
}  // namespace

TEST_F(AboutTab, TheMainListLeadsToEveryList) {
    ShellHarness shell;
    json screen = open(shell);
    EXPECT_EQ(screen["controller"], "AboutViewController");
    EXPECT_EQ(screen["nav"]["title"], "About");
    EXPECT_EQ(texts(screen), (std::vector<std::string>{"Velmora+ Version 1.0", "About Velmora+", "FAQ", "More help", "Trovix Apps",
                                                      "Share", "Settings"}));
    auto all = rows(screen);
    EXPECT_EQ(all[0]["image"], "/Applications/Velmora+.app/Icon@2x.png");
    for (size_t r = 0; r < all.size(); ++r) EXPECT_EQ(all[r]["accessory"], r == 0 ? "none" : "disclosure") << r;

    const std::vector<std::pair<int, std::string>> lists = {{1, "Velmora+"}, {2, "FAQ"}, {3, "More help"}, {4, ""}, {5, "Share"}};
    for (const auto& [row, title] : lists) {
        SCOPED_TRACE(row);
        ASSERT_EQ(shell.run("tap 0 " + std::to_string(row)), "");
        json list = shell.show();
        EXPECT_EQ(list["controller"], "AboutViewController");
        EXPECT_EQ(list["nav"]["title"], title);
        EXPECT_EQ(list["nav"]["depth"], 2);
        for (const auto& r : rows(list)) EXPECT_EQ(r.value("accessory", "none"), "none");
        ASSERT_EQ(shell.run("back"), "");
    }
    ASSERT_EQ(shell.run("tap 0 6"), "");
    EXPECT_EQ(shell.show()["controller"], "AppSettingsViewController");
}

TEST_F(AboutTab, TheListsHoldTheirTexts) {
    ShellHarness shell;
    open(shell, 1);
    auto aboutTexts = allTexts(shell);
    ASSERT_EQ(aboutTexts.size(), 5u);
    EXPECT_EQ(aboutTexts[0].rfind("Velmora+ searches the contents of both your App Store and Cydia apps", 0), 0u);
    EXPECT_EQ(aboutTexts[1], "Meant for personal use only: please be aware of possible copyrights on audio files when using this app.");
    // The credits: their placeholder filled with nothing, the starred components' licences in the app.
    EXPECT_EQ(aboutTexts[3].rfind("Relies on the following libraries:\n", 0), 0u);
    EXPECT_EQ(aboutTexts[3].find("%@"), std::string::npos);
    EXPECT_NE(aboutTexts[3].find("(*see included license file)"), std::string::npos);
    EXPECT_NE(aboutTexts[4].find("Velmora+ developers"), std::string::npos);
    auto main = NSBundle::mainBundle();
    EXPECT_NE(main->pathForResource("minizip", "txt", "Licenses"), "");
    EXPECT_NE(main->pathForResource("file", "txt", "Licenses"), "");

    shell.run("back");
    shell.run("tap 0 2");
    auto faq = allTexts(shell);
    ASSERT_EQ(faq.size(), 4u);
    EXPECT_EQ(faq[0].rfind("Q: What's up with this queue thing? \n\nA: The queue helps you", 0), 0u);
    EXPECT_EQ(faq[3], "Q: How do I delete a ringtone I don't want anymore?\n\nA: Velmora+ imported ringtones are stored in "
                      "/private/var/mobile/Media/Purchases/.");

    shell.run("back");
    shell.run("tap 0 3");
    auto help = allTexts(shell);
    ASSERT_EQ(help.size(), 5u);
    EXPECT_NE(help[0].find("https://forum.example.org/"), std::string::npos);
    EXPECT_EQ(help[1], "For major problems, please use the contact form in Cydia. Please check the FAQ before asking general questions. "
                       "I am not able to reply to all messages.");
    EXPECT_EQ(help[2], "@velmoraplus");
    EXPECT_EQ(help[3], "https://www.example.org/velmora");

    shell.run("back");
    shell.run("tap 0 4");
    json apps = shell.show();
    ASSERT_EQ(rows(apps).size(), 3u);
    for (const auto& row : rows(apps)) {
        ASSERT_TRUE(row["image"].is_string());
        EXPECT_EQ(row["image"].get<std::string>().rfind("/Applications/Velmora+.app/TrovixEngine.bundle/OtherAppIcons/", 0), 0u);
    }
}

TEST_F(AboutTab, AnotherBundleNameHasNoQueueQuestion) {
    struct Case {
        std::string name;
        size_t entries;
    };
    for (const Case& c : {Case{"Velmora+", 4}, Case{"Other Player", 3}}) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        AppBundleCopy bundle(true);
        bundle.write("Info.plist", info(c.name));
        open(shell, 2);
        auto entries = allTexts(shell);
        EXPECT_EQ(entries.size(), c.entries);
        if (c.entries == 3) {
            EXPECT_EQ(entries[0].rfind("Q: What about Spotify", 0), 0u);
        }
        shell.run("back");
        shell.run("tap 0 1");
        EXPECT_EQ(shell.show()["nav"]["title"], c.name);
    }
}

TEST_F(AboutTab, TheSettingsRowNeedsASettingsBundle) {
    const std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>PreferenceSpecifiers</key><array/></dict></plist>";
    struct Case {
        std::string name;
        std::vector<std::string> files;
        size_t rows;
    };
    const std::vector<Case> cases = {
        {"Settings.bundle", {"Settings.bundle/Root.plist"}, 7},
        {"InAppSettings.bundle alone", {"InAppSettings.bundle/Root.inApp.plist"}, 7},
        {"no settings bundle", {}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        AppBundleCopy bundle;
        for (const auto& file : c.files) bundle.write(file, plist);
        json screen = open(shell);
        EXPECT_EQ(rows(screen).size(), c.rows);
        if (c.rows == 7) {
            EXPECT_EQ(rows(screen)[6]["text"], "Settings");
        }
    }
}

TEST_F(AboutTab, NoAppIconGivesNoImage) {
    struct Case {
        std::string name;
        std::vector<std::string> removed;
        json image;
    };
    const std::vector<Case> cases = {
        {"Icon.png", {}, "/Applications/Velmora+.app/Icon@2x.png"},
        {"icon.png only", {"Icon.png", "Icon@2x.png"}, "/Applications/Velmora+.app/icon.png"},
        {"neither", {"Icon.png", "Icon@2x.png", "icon.png"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        AppBundleCopy bundle(true);
        bundle.copy("Icon.png", "icon.png");
        for (const auto& file : c.removed) bundle.remove(file);
        json screen = open(shell);
        EXPECT_EQ(rows(screen)[0]["image"], c.image);
    }
}

TEST_F(AboutTab, TheFirstRowNeverShowsADisclosureIndicatorAfterReuse) {
    // A screen so short that the main list scrolls and its cells are reused.
    auto screen = UIScreen::mainScreen();
    CGRect bounds = screen->bounds();
    screen->setBounds(CGRectMake(0, 0, 320, 260));
    ShellHarness shell;
    open(shell);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(shell.run("scroll 0 6"), "");
        json bottom = shell.show();
        ASSERT_FALSE(rows(bottom)[0]["visible"]);
        for (const auto& row : rows(bottom))
            if (row["visible"]) {
                EXPECT_EQ(row["accessory"], "disclosure");
            }
        ASSERT_EQ(shell.run("scroll 0 0"), "");
        json top = shell.show();
        ASSERT_TRUE(rows(top)[0]["visible"]);
        EXPECT_EQ(rows(top)[0]["accessory"], "none");
        EXPECT_EQ(rows(top)[1]["accessory"], "disclosure");
    }
    screen->setBounds(bounds);
}

TEST_F(AboutTab, SomeTapsOnlyHighlightTheRow) {
    struct Case {
        int list;   // -1: the main list
        int row;
    };
    for (const Case& c : {Case{-1, 0}, Case{1, 0}, Case{1, 4}, Case{2, 0}, Case{3, 1}}) {
        SCOPED_TRACE(std::to_string(c.list) + " " + std::to_string(c.row));
        ShellHarness shell;
        json before = open(shell, c.list);
        size_t urls = opened().size();
        ASSERT_EQ(shell.run("tap 0 " + std::to_string(c.row)), "");
        json after = shell.show();
        EXPECT_EQ(after["nav"], before["nav"]);
        EXPECT_TRUE(rows(after)[static_cast<size_t>(c.row)]["selected"]);
        EXPECT_EQ(after["modal"], nullptr);
        EXPECT_EQ(opened().size(), urls);
    }
}

TEST_F(AboutTab, HelpAndFurtherAppsRowsOpenTheirAddresses) {
    ShellHarness shell;
    open(shell, 3);
    for (int row : {0, 2, 3, 4}) ASSERT_EQ(shell.run("tap 0 " + std::to_string(row)), "");
    EXPECT_EQ(newlyOpened(), (std::vector<std::string>{"https://forum.example.org/", "https://social.example.org/velmoraplus",
                                                       "https://www.example.org/velmora", "https://donate.example.org/velmora"}));
    shell.run("back");
    shell.run("tap 0 4");
    before = opened().size();
    for (int row : {0, 1, 2}) ASSERT_EQ(shell.run("tap 0 " + std::to_string(row)), "");
    EXPECT_EQ(newlyOpened(), (std::vector<std::string>{"cydia://package/com.velmora.tones", "cydia://package/com.velmora.shelf",
                                                       "cydia://package/com.velmora.clips"}));
}

TEST_F(AboutTab, RowHeights) {
    ShellHarness shell;
    shell.launch();
    auto font = UIFont::systemFontOfSize(20);
    auto measured = [&](const std::string& text) {
        return NSStringDrawing::sizeWithFont(text, font, CGSizeMake(300, std::numeric_limits<float>::max()), NSLineBreakByWordWrapping).height;
    };
    for (int64_t id : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(id);
        auto screen = std::make_shared<AboutViewController>();
        screen->initWithStyleAndDisplayId(UITableViewStyleGrouped, id);
        auto table = screen->tableView();
        long count = static_cast<long>(screen->texts()->count());
        ASSERT_GT(count, 0);
        for (long r = 0; r < count; ++r) {
            double height = screen->tableViewHeightForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(r, 0));
            std::string text = NSString::textOf(screen->texts()->objectAtIndex(static_cast<size_t>(r)));
            double expected = id == 0 ? 44 : measured(text) + (id == 4 ? 35 : 20);
            EXPECT_DOUBLE_EQ(height, expected) << r;
        }
        EXPECT_EQ(screen->tableViewHeightForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(count, 0)), 0);
    }
    // A long text wraps onto more lines than a short one.
    auto about = std::make_shared<AboutViewController>();
    about->initWithStyleAndDisplayId(UITableViewStyleGrouped, 1);
    auto table = about->tableView();
    EXPECT_GT(about->tableViewHeightForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(3, 0)),
              about->tableViewHeightForRowAtIndexPath(table.get(), NSIndexPath::indexPathForRowInSection(1, 0)) + 60);
}

TEST_F(AboutTab, TheShareSheetIsAnsweredBothWays) {
    ShellHarness shell;
    open(shell, 5);
    ASSERT_EQ(shell.run("tap 0 0"), "");
    json sheet = shell.show();
    EXPECT_EQ(sheet["modal"], (json{{"class", "SLComposeViewController"}, {"title", "Facebook"}}));
    ASSERT_EQ(sheet["fields"].size(), 1u);
    std::string text = sheet["fields"][0]["text"];
    EXPECT_EQ(text, "I'm using Velmora+ to easily find and use audio files on my jailbroken iOS device! Get it on Cydia: "
                    "https://packages.example.org/package/com.velmora.plus");
    EXPECT_EQ(sheet["nav"]["left"]["title"], "Cancel");
    EXPECT_EQ(sheet["nav"]["right"]["title"], "Post");
    EXPECT_EQ(sheet["shares"], json::array({json{{"service", "Facebook"}, {"text", text}, {"result", nullptr}}}));
    ASSERT_EQ(shell.run("type 0 Listen to this"), "");
    ASSERT_EQ(shell.run("bar right"), "");
    json posted = shell.show();
    EXPECT_EQ(posted["modal"], nullptr);
    EXPECT_EQ(posted["controller"], "AboutViewController");

    ASSERT_EQ(shell.run("tap 0 1"), "");
    EXPECT_EQ(shell.show()["modal"]["title"], "Twitter");
    ASSERT_EQ(shell.run("bar left"), "");
    json cancelled = shell.show();
    EXPECT_EQ(cancelled["modal"], nullptr);
    EXPECT_EQ(cancelled["shares"], json::parse(R"([{"service": "Facebook", "text": "Listen to this", "result": "posted"},
                                                   {"service": "Twitter", "text": ")" + text + R"(", "result": "cancelled"}])"));
}

TEST_F(AboutTab, NoSheetShowsBelowSixOrWithoutTheService) {
    struct Case {
        std::string version;
        bool unavailable;
    };
    for (const Case& c : {Case{"5.1.1", false}, Case{"10.3.3", true}}) {
        SCOPED_TRACE(c.version);
        ShellHarness shell(c.version);
        if (c.unavailable) NSUserDefaults::standardUserDefaults()->setBool(true, "ShareSheetUnavailable");
        open(shell, 5);
        for (int row : {0, 1}) {
            ASSERT_EQ(shell.run("tap 0 " + std::to_string(row)), "");
            json screen = shell.show();
            EXPECT_EQ(screen["modal"], nullptr);
            EXPECT_EQ(screen["controller"], "AboutViewController");
        }
        EXPECT_EQ(shell.show()["shares"].size(), 0u);
    }
}

TEST_F(AboutTab, TheSliderBecomesTheRingtoneDuration) {
    struct Case {
        std::string key;
        id value;
        json stored;   // null: nothing stored
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"ringtoneDurationSlider", NSNumber::make(59.5), "Full length"},
        {"ringtoneDurationSlider", NSNumber::make(60.4), "Full length"},
        {"ringtoneDurationSlider", NSNumber::make(59.4), 59},
        {"ringtoneDurationSlider", NSNumber::make(0.4), 0},
        {"ringtoneDurationSlider", NSNumber::make(12.5), 13},
        {"ringtoneDurationSlider", NSNumber::make(-2.5), -3},
        {"ringtoneDurationSlider", NSNumber::make(60), "Full length"},
        {"ringtoneDurationSlider", NSNumber::make(nan), nullptr},
        {"ringtoneDurationSlider", NSNumber::make(inf), nullptr},
        {"ringtoneDurationSlider", NSNumber::make(1e19), nullptr},
        {"useGremlin", NSNumber::make(59.5), nullptr},
    };
    ShellHarness shell;
    shell.launch();
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " " + NSString::textOf(c.value));
        defaults->removeObjectForKey("ringtoneDurationValue");
        LogCapture log;
        post(c.key, c.value);
        auto stored = NSDictionary::dictionaryWithContentsOfFile(defaults->preferencesPath());
        id value = stored ? stored->objectForKey("ringtoneDurationValue") : nullptr;
        if (c.stored.is_null()) {
            EXPECT_EQ(value, nullptr);
        } else if (c.stored.is_string()) {
            EXPECT_EQ(NSString::textOf(value), c.stored.get<std::string>());
        } else {
            ASSERT_TRUE(cast<NSNumber>(value));
            EXPECT_EQ(cast<NSNumber>(value)->kind(), NSNumber::Kind::Integer);
            EXPECT_EQ(Numbers::integerValue(value), c.stored.get<long long>());
        }
        bool outOfRange = c.key == "ringtoneDurationSlider" && c.stored.is_null();
        EXPECT_EQ(log.count("is not a whole number of seconds"), outOfRange ? 1u : 0u);
    }
}

TEST_F(AboutTab, EveryLiveAboutScreenAppliesTheRuleUntilItIsGone) {
    ShellHarness shell;   // its device, without the app
    auto defaults = NSUserDefaults::standardUserDefaults();
    auto screen = std::make_shared<AboutViewController>();
    screen->initWithStyleAndDisplayId(UITableViewStyleGrouped, 2);
    post("ringtoneDurationSlider", NSNumber::make(20.0));
    EXPECT_EQ(defaults->integerForKey("ringtoneDurationValue"), 20);
    // The registration does not keep the screen: once it is gone it hears nothing more.
    std::weak_ptr<AboutViewController> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());
    post("ringtoneDurationSlider", NSNumber::make(25.0));
    EXPECT_EQ(defaults->integerForKey("ringtoneDurationValue"), 20);
}

TEST_F(AboutTab, APoppedListIsGone) {
    ShellHarness shell;
    open(shell, 1);
    auto navigation = shell.delegate()->aboutView()->navigationController();
    std::weak_ptr<UIViewController> pushed = navigation->topViewController();
    ASSERT_EQ(shell.run("back"), "");
    ASSERT_EQ(shell.run("idle"), "");
    EXPECT_TRUE(pushed.expired());
    // The main list lives on and still applies the rule.
    post("ringtoneDurationSlider", NSNumber::make(30.0));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->integerForKey("ringtoneDurationValue"), 30);
}
