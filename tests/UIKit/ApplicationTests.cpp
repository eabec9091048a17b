/*
 * Exercises the shared application object: background tasks, opened URLs, the idle timer and
 * launching with a delegate. That object outlives a test, so tests either measure from its state
 * at their start or put back what they changed. Expiry is asked for on another thread and takes
 * effect only when the main run loop is run. Launching goes from a class name through the registry
 * to a new delegate, which gets its two launch calls in order.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ClassRegistry.h"
#include "NSLog.h"
#include "NSRunLoop.h"
#include "NSThread.h"
#include "NSURL.h"
#include "TestDevice.h"
#include "UIApplication.h"

TEST(Application, BackgroundTasksBeginAndEnd) {
    TestDevice device;
    auto app = UIApplication::sharedApplication();
    auto first = app->beginBackgroundTaskWithExpirationHandler([] {});
    auto second = app->beginBackgroundTaskWithExpirationHandler(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(second, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    // Whole vectors are compared, so the order in which tasks began counts as well as which are
    // open.
    EXPECT_EQ(app->openBackgroundTasks(), (std::vector<UIBackgroundTaskIdentifier>{first, second}));
    app->endBackgroundTask(first);
    app->endBackgroundTask(first);                     // ending twice is harmless
    app->endBackgroundTask(UIBackgroundTaskInvalid);   // as is ending the invalid task
    EXPECT_EQ(app->openBackgroundTasks(), (std::vector<UIBackgroundTaskIdentifier>{second}));
    app->endBackgroundTask(second);
    EXPECT_TRUE(app->openBackgroundTasks().empty());
}

TEST(Application, ExpiryCallsEachHandlerOnTheMainThreadAndEndsEveryTask) {
    TestDevice device;
    auto app = UIApplication::sharedApplication();
    std::vector<std::string> calls;
    // Declared before the call that fills it, because the handler captures it by reference and the
    // identifier is known only once that call has returned.
    UIBackgroundTaskIdentifier polite = UIBackgroundTaskInvalid;
    polite = app->beginBackgroundTaskWithExpirationHandler([&] {
        calls.push_back(NSThread::isMainThread() ? "polite on main" : "polite elsewhere");
        app->endBackgroundTask(polite);
    });
    app->beginBackgroundTaskWithExpirationHandler(
        [&] { calls.push_back(NSThread::isMainThread() ? "forgetful on main" : "forgetful elsewhere"); });
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    // The join lets expiry finish before calls is read, so an empty list means the handlers were
    // queued and not merely late.
    std::thread([app] { app->expireBackgroundTasks(); }).join();
    EXPECT_TRUE(calls.empty());   // handed to the main thread
    NSRunLoop::main()->runUntilIdle();
    Log::setSink(nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"polite on main", "forgetful on main"}));
    EXPECT_TRUE(app->openBackgroundTasks().empty());
    // The first handler ends its own task and logs nothing. The second leaves its task open, which
    // costs one line, though that task is ended too.
    EXPECT_EQ(lines.size(), 1u);   // the task its handler left open
}

TEST(Application, OpenedURLsAreRecorded) {
    TestDevice device;
    auto app = UIApplication::sharedApplication();
    // The record may already hold URLs opened earlier, so the final count is taken relative to
    // this one.
    size_t before = app->openedURLs().size();
    app->registerURLScheme("cydia");
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"cydia://package/com.velmora.plus", true},
        {"https://example.com/package/com.velmora.plus", true},
        {"filza:///var/mobile/My%20Song.mp3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = NSURL::URLWithString(c.text);
        EXPECT_EQ(app->canOpenURL(url), c.opens);
        EXPECT_EQ(app->openURL(url), c.opens);
        ASSERT_FALSE(app->openedURLs().empty());
        // A refused URL is recorded as well: the third case returns false from openURL and is
        // still the last entry.
        EXPECT_EQ(app->openedURLs().back(), c.text);
    }
    EXPECT_FALSE(app->openURL(nullptr));
    // Three cases add three entries, and the null URL adds none.
    EXPECT_EQ(app->openedURLs().size(), before + 3);
}

TEST(Application, IdleTimerCanBeTurnedOffAndOn) {
    auto app = UIApplication::sharedApplication();
    app->setIdleTimerDisabled(true);
    EXPECT_TRUE(app->isIdleTimerDisabled());
    app->setIdleTimerDisabled(false);
    EXPECT_FALSE(app->isIdleTimerDisabled());
}

namespace {
// Kept outside the recorder because the registry's factory makes the instance, so the test holds
// no object to read the calls from.
std::vector<std::string> launchCalls;
class LaunchRecorder : public NSObject, public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(UIApplication*, const std::shared_ptr<NSDictionary>& options) override {
        launchCalls.push_back("finished " + NSString::textOf(options ? options->objectForKey(UIApplicationLaunchOptionsURLKey) : nullptr));
        return true;
    }
    void applicationDidBecomeActive(UIApplication*) override { launchCalls.push_back("active"); }
};
}  // namespace

TEST(Application, LaunchMakesTheDelegateOfTheNamedClass) {
    TestDevice device;
    auto app = UIApplication::sharedApplication();
    // Swallows whatever the failed launch logs. The sink is removed straight after, so later lines
    // go their usual way.
    Log::setSink([](const std::string&) {});
    EXPECT_FALSE(UIApplicationLaunch("NoSuchDelegate"));
    Log::setSink(nullptr);
    ClassRegistry::registerClass(std::make_shared<Class>("LaunchRecorder", [] { return std::make_shared<LaunchRecorder>(); }));
    launchCalls.clear();
    auto url = NSURL::fileURLWithPath("/var/mobile/song.mp3");
    ASSERT_TRUE(UIApplicationLaunch("LaunchRecorder", NSDictionary::make({{UIApplicationLaunchOptionsURLKey, url}})));
    EXPECT_EQ(launchCalls, (std::vector<std::string>{"finished file:///var/mobile/song.mp3", "active"}));
    EXPECT_TRUE(cast<LaunchRecorder>(app->delegateObject()));
    EXPECT_TRUE(app->delegate());
    // The delegate and the registered class would otherwise stay behind in shared state for the
    // tests that follow.
    app->setDelegate(nullptr);
    ClassRegistry::unregisterClass("LaunchRecorder");
}
