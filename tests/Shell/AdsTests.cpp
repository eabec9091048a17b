/*
 * Checks which ad units the app takes, when its ads load, and when the interstitial appears and
 * goes away. Four tests launch the whole app through ShellHarness, drive it with text commands and
 * read its state from the JSON that show() returns. The other two work on a bare AdInterstitial,
 * with Recorder as its delegate and the run loop's clock moved forward by hand. In both kinds an
 * ad arrives only after time has been advanced, so the waits have to come before the checks that
 * depend on them.
 */
#include <gtest/gtest.h>

#include "AdBannerView.h"
#include "AdInterstitial.h"
#include "AdNetwork.h"
#include "AdRequest.h"
#include "BannerAdController.h"
#include "NSRunLoop.h"
#include "NSUserDefaults.h"
#include "ShellHarness.h"
#include "UIWindow.h"

namespace {
// The two units differ so that a test can tell from the identifier alone which of them the
// interstitial took.
constexpr const char* kBanner = "vm-ads-pub-1111111111111111/2222222222";
constexpr const char* kInterstitial = "vm-ads-pub-3333333333333333/4444444444";

// Starts the app with these ad units in place of the build's.
std::shared_ptr<AppDelegate> launchWithAdUnits(ShellHarness& shell, const std::string& banner, const std::string& interstitial) {
    // The interstitial's unit is static and would carry over into later launches, so the earlier
    // value is saved here and put back once the launch has returned.
    std::string kept = AppDelegate::interstitialAdUnitID();
    auto delegate = shell.launch(nullptr, [&] {
        BannerAdController::setBannerAdUnitID(banner);
        AppDelegate::setInterstitialAdUnitID(interstitial);
    });
    AppDelegate::setInterstitialAdUnitID(kept);
    return delegate;
}

// Counts the callbacks instead of setting flags, so that a request answered twice would show as 2.
struct Recorder : AdInterstitialDelegate {
    int received = 0, failed = 0;
    void interstitialDidReceiveAd(AdInterstitial*) override { ++received; }
    void interstitialDidFailToReceiveAdWithError(AdInterstitial*, const std::shared_ptr<NSError>&) override { ++failed; }
};
}  // namespace

// An empty interstitial setting falls back to the banner's unit, and a setting of its own wins
// over the banner's. An empty banner unit means no interstitial at all, even when the interstitial
// has a unit set, as in the last case.
TEST(Ads, TheInterstitialTakesItsOwnUnitTheBannersOrNone) {
    struct Case {
        std::string name;
        std::string banner, interstitial;
        nlohmann::json expected;   // the interstitial's ad unit, null for no interstitial
    };
    const std::vector<Case> cases = {
        {"the interstitial's setting empty", kBanner, "", kBanner},
        {"an interstitial unit of its own", kBanner, kInterstitial, kInterstitial},
        {"no banner unit", "", kInterstitial, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        launchWithAdUnits(shell, c.banner, c.interstitial);
        auto ads = shell.show()["ads"];
        ASSERT_TRUE(ads["banner"].is_object());
        EXPECT_EQ(ads["banner"]["adUnitID"], c.banner);
        if (c.expected.is_null()) EXPECT_TRUE(ads["interstitial"].is_null());
        else EXPECT_EQ(ads["interstitial"]["adUnitID"], c.expected);
        // Without a banner unit no ad comes, and nothing covers the screen later.
        shell.run("wait 30");
        ads = shell.show()["ads"];
        // The two checks run in opposite directions. With a banner unit, the banner must be loaded
        // and the interstitial must be up as the modal, since 30 seconds cover both loading and
        // the ten seconds that follow; with an empty unit, loaded is false and the modal is null.
        EXPECT_EQ(ads["banner"]["loaded"], !c.banner.empty());
        EXPECT_EQ(shell.show()["modal"].is_null(), c.banner.empty());
    }
}

TEST(Ads, TheInterstitialIsShownTenSecondsAfterItArrivesAndOnlyOnce) {
    ShellHarness shell;
    launchWithAdUnits(shell, kBanner, "");
    // Waiting exactly the load delay puts the ad's arrival at the start of the ten seconds
    // measured below.
    ASSERT_EQ(shell.run("wait " + std::to_string(AdNetwork::kLoadDelay)), "");
    auto screen = shell.show();
    EXPECT_EQ(screen["ads"]["interstitial"]["loaded"], true);
    EXPECT_TRUE(screen["modal"].is_null());

    // The two waits bracket the ten-second mark: at 9.9 seconds after the arrival nothing is up
    // yet, and 0.2 seconds later, at 10.1, the ad is.
    ASSERT_EQ(shell.run("wait 9.9"), "");
    EXPECT_TRUE(shell.show()["modal"].is_null());
    ASSERT_EQ(shell.run("wait 0.2"), "");
    screen = shell.show();
    ASSERT_TRUE(screen["modal"].is_object());
    EXPECT_EQ(screen["modal"]["title"], "Advertisement");
    EXPECT_EQ(screen["controller"], "AdInterstitialViewController");
    EXPECT_EQ(screen["ads"]["interstitial"]["showing"], true);
    EXPECT_EQ(screen["ads"]["interstitial"]["image"], "/Applications/Velmora+.app/Ads.bundle/interstitial.png");

    // Closed (after the first-search prompt that came meanwhile), it does not come back; the
    // tabs are on screen again.
    ASSERT_EQ(screen["alerts"].size(), 1u);
    // The prompt is answered first, then the right bar button closes the ad. The 60 seconds after
    // that are six times the delay before the first showing, so a second one would have time to
    // appear.
    ASSERT_EQ(shell.run("alert 0"), "");
    ASSERT_EQ(shell.run("bar right"), "");
    ASSERT_EQ(shell.run("wait 60"), "");
    screen = shell.show();
    EXPECT_TRUE(screen["modal"].is_null());
    EXPECT_EQ(screen["controller"], "AppsTableViewController");
    // "shown" stays true once the ad has been presented, while "showing" is true only as long as
    // it is on screen.
    EXPECT_EQ(screen["ads"]["interstitial"]["shown"], true);
    EXPECT_EQ(screen["ads"]["interstitial"]["showing"], false);
}

TEST(Ads, WithoutAnAdNothingIsShownAndNothingIsAskedAgain) {
    ShellHarness shell;
    // Set after the harness exists but before the launch, so that the setting is already in force
    // when the app requests its ads.
    NSUserDefaults::standardUserDefaults()->setBool(true, AdNetwork::kNoFillDefaultsKey);
    launchWithAdUnits(shell, kBanner, "");
    ASSERT_EQ(shell.run("wait 60"), "");
    auto screen = shell.show();
    EXPECT_TRUE(screen["modal"].is_null());
    EXPECT_EQ(screen["ads"]["interstitial"]["failed"], true);
    EXPECT_EQ(screen["ads"]["interstitial"]["shown"], false);
    EXPECT_EQ(screen["ads"]["banner"]["loaded"], false);
    EXPECT_TRUE(screen["ads"]["banner"]["image"].is_null());
    // The screen keeps the whole window.
    auto banner = BannerAdController::sharedInstance();
    // No strip is reserved for a banner that never came: the content view is as tall as the
    // window.
    EXPECT_EQ(banner->contentController()->view()->frame().size.height, shell.delegate()->window()->bounds().size.height);
}

TEST(Ads, TheBannerTakesTheBottomOfTheWindowOnceItsAdHasArrived) {
    ShellHarness shell;
    auto delegate = launchWithAdUnits(shell, kBanner, "");
    auto banner = BannerAdController::sharedInstance();
    double height = delegate->window()->bounds().size.height;
    // Until the ad arrives the content fills the window; this is the starting point for the
    // reduced height checked below.
    EXPECT_EQ(banner->contentController()->view()->frame().size.height, height);
    ASSERT_EQ(shell.run("wait 1"), "");
    ASSERT_TRUE(banner->isBannerShowing());
    auto frame = banner->bannerView()->frame();
    // The banner's lower edge lies on the window's, and the content view ends at height minus
    // kHeight, which is where the banner begins. The two therefore meet without a gap or an
    // overlap.
    EXPECT_EQ(frame.maxY(), height);
    EXPECT_EQ(frame.size.height, AdBannerView::kHeight);
    EXPECT_EQ(banner->contentController()->view()->frame(), CGRectMake(0, 0, delegate->window()->bounds().size.width, height - AdBannerView::kHeight));
    // Every tab is drawn above it.
    ASSERT_EQ(shell.run("tab 3"), "");
    EXPECT_EQ(shell.show()["ads"]["banner"]["image"], "/Applications/Velmora+.app/Ads.bundle/banner.png");
    EXPECT_EQ(shell.show()["ads"]["banner"]["position"], "bottom");
}

TEST(Ads, AnInterstitialLoadsOnceAndIsPresentedOnlyWhenReady) {
    TestDevice device;
    auto recorder = std::make_shared<Recorder>();
    auto interstitial = AdInterstitial::initWithAdUnitID(kBanner);
    interstitial->setDelegate(recorder);
    auto presenter = std::make_shared<UIViewController>();
    auto window = UIWindow::make(CGRectMake(0, 0, 320, 568));
    window->setRootViewController(presenter);
    // UIKit presents from a controller whose view is in a window, so the presenter is made the
    // root of a visible one first.
    window->makeKeyAndVisible();

    // Nothing has been loaded yet, so this call must leave the presenter without a presented
    // controller.
    interstitial->presentFromRootViewController(presenter);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    interstitial->loadRequest(AdRequest::request());
    // A second request while the first is pending must not bring a second ad: received is 1 after
    // the delay, not 2.
    interstitial->loadRequest(AdRequest::request());
    NSRunLoop::main()->advanceClock(AdNetwork::kLoadDelay);
    EXPECT_EQ(recorder->received, 1);
    EXPECT_TRUE(interstitial->isReady());
    interstitial->presentFromRootViewController(presenter);
    ASSERT_NE(presenter->presentedViewController(), nullptr);
    interstitial->close();
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // An interstitial is good for one presentation; after close() the same object must refuse to
    // appear again.
    interstitial->presentFromRootViewController(presenter);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    // The two refused presentations, one before loading and one after closing, are not reported to
    // the delegate as failures.
    EXPECT_EQ(recorder->failed, 0);
}

TEST(Ads, AnAdWithoutAUnitFails) {
    TestDevice device;
    auto recorder = std::make_shared<Recorder>();
    auto interstitial = AdInterstitial::initWithAdUnitID("");
    interstitial->setDelegate(recorder);
    interstitial->loadRequest(AdRequest::request());
    NSRunLoop::main()->advanceClock(AdNetwork::kLoadDelay);
    // An empty unit still gets an answer: by the end of the normal load delay the delegate has
    // heard of exactly one failure, and the interstitial never becomes ready.
    EXPECT_EQ(recorder->failed, 1);
    EXPECT_EQ(recorder->received, 0);
    EXPECT_FALSE(interstitial->isReady());
}
