#include <gtest/gtest.h>

#include <thread>

#include "NSLog.h"
#include "NSRunLoop.h"
#include "TestDevice.h"
#include "UIAlertView.h"

namespace {
// Records every call with the alert's tag and the index it was told.
class AlertRecorder : public NSObject, public UIAlertViewDelegate {
public:
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(UIAlertView* alert, long index) override { note("clicked", alert, index); }
    void alertViewWillDismissWithButtonIndex(UIAlertView* alert, long index) override { note("will", alert, index); }
    void alertViewDidDismissWithButtonIndex(UIAlertView* alert, long index) override { note("did", alert, index); }

private:
    void note(const char* what, UIAlertView* alert, long index) {
        calls.push_back(std::string(what) + " tag " + std::to_string(alert->tag()) + " index " + std::to_string(index));
    }
};
}  // namespace

TEST(AlertView, ButtonsAreIndexedCancelFirst) {
    TestDevice device;
    struct Case {
        const char* cancel;
        std::vector<std::string> others;
        long cancelIndex;
        std::vector<std::string> buttons;
    };
    const Case cases[] = {
        {"Cancel", {"OK", "Later"}, 0, {"Cancel", "OK", "Later"}},
        {"OK", {}, 0, {"OK"}},
        {"", {"Yes", "No"}, -1, {"Yes", "No"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        auto alert = UIAlertView::make("Title", "Message", nullptr, c.cancel, c.others);
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
        EXPECT_EQ(alert->buttonTitles(), c.buttons);
        EXPECT_EQ(alert->numberOfButtons(), static_cast<long>(c.buttons.size()));
        EXPECT_EQ(alert->buttonTitleAtIndex(static_cast<long>(c.buttons.size())), "");
    }
}

TEST(AlertView, AShownAlertIsVisibleAndItsButtonIndexReachesTheDelegate) {
    TestDevice device;
    auto recorder = std::make_shared<AlertRecorder>();
    auto alert = UIAlertView::make("Core Data Error", "Directory not found.", recorder, "OK", {"Retry", "Quit"});
    alert->setTag(7);
    EXPECT_FALSE(alert->isVisible());
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    ASSERT_EQ(UIAlertView::topmostAlert(), alert);
    EXPECT_EQ(UIAlertView::topmostAlert()->message(), "Directory not found.");

    alert->dismissWithClickedButtonIndex(2);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked tag 7 index 2", "will tag 7 index 2", "did tag 7 index 2"}));
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
}

TEST(AlertView, NewestAlertIsOnTopAndShowingTwiceShowsOnce) {
    TestDevice device;
    auto first = UIAlertView::make("First", "", nullptr, "OK", {});
    auto second = UIAlertView::make("Second", "", nullptr, "OK", {});
    first->show();
    second->show();
    first->show();
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(UIAlertView::topmostAlert(), second);
    second->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(UIAlertView::topmostAlert(), first);
}

TEST(AlertView, ShownFromAnotherThreadAppearsOnlyOnTheMainThread) {
    TestDevice device;
    auto alert = UIAlertView::make("From a queue", "", nullptr, "OK", {});
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    std::thread([alert] { alert->show(); }).join();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    NSRunLoop::main()->runUntilIdle();
    Log::setSink(nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(UIAlertView::topmostAlert(), alert);
    EXPECT_EQ(lines.size(), 1u);
}

TEST(AlertView, ADelegateThatIsGoneHearsNothing) {
    TestDevice device;
    auto recorder = std::make_shared<AlertRecorder>();
    auto alert = UIAlertView::make("T", "M", recorder, "OK", {});
    alert->show();
    std::weak_ptr<AlertRecorder> weak = recorder;
    recorder.reset();
    EXPECT_TRUE(weak.expired());   // the alert does not keep its delegate
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_FALSE(alert->isVisible());
}
