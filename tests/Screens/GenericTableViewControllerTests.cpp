/*
 * Tests what GenericTableViewController does without a store behind it: the load screen with its
 * text and spinner, reloads that keep the selection, the background task slot, the header label
 * and the alert for a missing AppList. show() puts a RowsScreen into a navigation controller in a
 * visible window, because the load screen is added to the superview of the screen's view. The
 * tests change rows or header on that screen, call the method in question and read the views back.
 * Reloads after a content change are posted to the main queue, so they take effect once a test
 * drains the main run loop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GenericTableViewController.h"
#include "NSArray.h"
#include "NSLog.h"
#include "NSRunLoop.h"
#include "TestDevice.h"
#include "UIKit.h"

namespace {
// A list screen with rows of its own (as the file lists keep theirs), shown in a navigation
// stack on the screen, with a button on each side of the bar.
class RowsScreen : public GenericTableViewController {
public:
    // Holds one row count per section, so {3} is one section of three rows. The table keeps the
    // counts of its last reload, so a change here shows only after the next one.
    std::vector<long> rows{3};
    std::string header;
    int reloads = 0;
    long numberOfSectionsInTableView(UITableView*) override { return static_cast<long>(rows.size()); }
    long tableViewNumberOfRowsInSection(UITableView*, long s) override { return rows[static_cast<size_t>(s)]; }
    // The cell stays empty because the tests here read row counts and the selection, never a
    // cell's content.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override {
        ++reloads;
        return UITableViewCell::make(UITableViewCellStyleDefault, "");
    }
    // setHeader() takes its text from this override, so a test sets header first and then calls
    // setHeader().
    std::string getHeaderText() override { return header; }
};

// Owns screen, navigation controller and window together, so the view hierarchy stays up for as
// long as a test holds the value.
struct Shown {
    std::shared_ptr<RowsScreen> screen;
    std::shared_ptr<UINavigationController> nav;
    std::shared_ptr<UIWindow> window;
};

// Both bar buttons are set here because buttonsEnabled() reads the left and the right one without
// a null check. Each test makes its TestDevice before it calls this.
Shown show() {
    Shown s;
    s.screen = std::make_shared<RowsScreen>();
    s.screen->initWithStyle(UITableViewStylePlain);
    s.screen->navigationItem()->setLeftBarButtonItem(
        UIBarButtonItem::initWithTitleStyleTargetAction("Import", UIBarButtonItemStylePlain, nullptr, ""));
    s.screen->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemRefresh, nullptr, ""));
    s.nav = UINavigationController::make(s.screen);
    s.window = UIWindow::make(UIScreen::mainScreen()->bounds());
    s.window->setRootViewController(s.nav);
    s.window->makeKeyAndVisible();
    return s;
}

// A non-null overlay is not enough to tell that it is up, since removeLoadScreen() keeps the
// object after taking it off the screen. So the overlay is looked for among the subviews of the
// view's superview.
bool overlayShown(const Shown& s) {
    auto super = s.screen->view()->superview();
    const auto& views = super->subviews();
    return s.screen->overlay() && std::find(views.begin(), views.end(), s.screen->overlay()) != views.end();
}

// Answers with the state of the left button, after checking that the right one agrees; if they
// differ, the test fails but the left one's state is still returned.
bool buttonsEnabled(const Shown& s) {
    auto item = s.screen->navigationItem();
    EXPECT_EQ(item->leftBarButtonItem()->isEnabled(), item->rightBarButtonItem()->isEnabled());
    return item->leftBarButtonItem()->isEnabled();
}

// The sink writes into a local vector by reference, so it has to be unset before the function
// returns, or the next log line would write to a vector that is gone.
std::vector<std::string> captureLog(const std::function<void()>& work) {
    std::vector<std::string> lines;
    Log::setSink([&](const std::string& line) { lines.push_back(line); });
    work();
    Log::setSink(nullptr);
    return lines;
}
}  // namespace

TEST(GenericTableViewController, OverlayCoversTheTableWithLabelAndSpinner) {
    TestDevice device;
    auto s = show();
    s.screen->createLoadScreen();
    ASSERT_TRUE(overlayShown(s));
    auto overlay = s.screen->overlay();
    auto table = s.screen->tableView();
    EXPECT_EQ(overlay->tag(), 1);
    // Overlay and table lie in the same superview, so equal frames mean that the overlay covers
    // the table exactly.
    EXPECT_EQ(overlay->frame(), table->frame());
    EXPECT_DOUBLE_EQ(overlay->backgroundColor()->alpha(), 0.5);
    auto label = s.screen->yourLabel();
    EXPECT_EQ(label->superview(), overlay);
    EXPECT_EQ(label->frame().size, CGSizeMake(300, 210));
    // The label sits 15 points below the middle of the overlay: an overlay of 320 by 460 would put
    // its centre at (160, 245).
    EXPECT_EQ(label->center(), CGPointMake(overlay->frame().size.width * 0.5, overlay->frame().size.height * 0.5 + 15));
    EXPECT_EQ(label->font()->pointSize(), 25);
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->layer()->cornerRadius(), 8);
    auto spinner = s.screen->loading();
    EXPECT_EQ(spinner->superview(), label);
    // The centre is in the label's coordinates: 150 is half of the label's width of 300, and 30
    // places the spinner near its top, above the text.
    EXPECT_EQ(spinner->center(), CGPointMake(150, 30));
    EXPECT_TRUE(spinner->isAnimating());
    // Putting the load screen up also turns both bar buttons off; taking it down turns them on
    // again.
    EXPECT_FALSE(buttonsEnabled(s));
}

// Calls to createLoadScreen() are not counted, so a single removeLoadScreen() ends the load screen
// however often it was asked for.
TEST(GenericTableViewController, OverlayTwiceThenRemovedOnce) {
    TestDevice device;
    auto s = show();
    s.screen->createLoadScreen();
    auto first = s.screen->overlay();
    s.screen->addTextToLoadScreen("Searching");
    s.screen->createLoadScreen();   // already up: nothing changes
    EXPECT_EQ(s.screen->overlay(), first);
    EXPECT_EQ(s.screen->yourLabel()->text(), "Searching");
    s.screen->removeLoadScreen();
    EXPECT_FALSE(overlayShown(s));
    EXPECT_TRUE(buttonsEnabled(s));
    EXPECT_EQ(s.screen->yourLabel()->text(), "");
    EXPECT_EQ(s.screen->overlay(), first);   // kept until the next one replaces it
    s.screen->createLoadScreen();
    // The test still holds the first overlay, so the new one cannot have been given the same
    // address and the comparison is reliable.
    EXPECT_NE(s.screen->overlay(), first);
}

// Overlay and label are null until the first createLoadScreen(), and both calls below have to cope
// with that.
TEST(GenericTableViewController, TextBeforeAnyOverlayDoesNothing) {
    TestDevice device;
    auto s = show();
    s.screen->addTextToLoadScreen("Loading");
    s.screen->removeIndicatorFromLoadScreen();
    EXPECT_EQ(s.screen->overlay(), nullptr);
    EXPECT_EQ(s.screen->yourLabel(), nullptr);
    s.screen->removeLoadScreen();   // still enables the buttons
    EXPECT_TRUE(buttonsEnabled(s));
}

TEST(GenericTableViewController, RemovingTheSpinnerLeavesOverlayAndText) {
    TestDevice device;
    auto s = show();
    s.screen->createLoadScreen();
    s.screen->addTextToLoadScreen("Added 2 files to queue");
    s.screen->removeIndicatorFromLoadScreen();
    EXPECT_TRUE(overlayShown(s));
    // loading() still answers the spinner after its removal; what shows that it is gone is its
    // missing superview.
    EXPECT_EQ(s.screen->loading()->superview(), nullptr);
    EXPECT_EQ(s.screen->yourLabel()->text(), "Added 2 files to queue");
    EXPECT_EQ(s.screen->yourLabel()->superview(), s.screen->overlay());
    s.screen->removeLoadScreen();
    EXPECT_FALSE(overlayShown(s));
    // Removal also takes the label off the overlay, though the screen keeps hold of both objects.
    EXPECT_EQ(s.screen->yourLabel()->superview(), nullptr);
}

TEST(GenericTableViewController, ReloadKeepsTheSelectedRowWhileItExists) {
    TestDevice device;
    auto s = show();
    auto table = s.screen->tableView();
    table->selectRowAtIndexPathAnimatedScrollPosition(NSIndexPath::indexPathForRowInSection(2, 0), false,
                                                      UITableViewScrollPositionNone);
    // A plain reloadData() of a UITableView clears the selection, so the helper has to note the
    // selected row and select it again afterwards.
    s.screen->reloadDataHelper();
    ASSERT_NE(table->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(table->indexPathForSelectedRow()->row(), 2);
    // With two rows the valid ones are 0 and 1. Row 2 must not be selected again, as it would
    // point past the end of the section.
    s.screen->rows = {2};   // the selected row is gone
    s.screen->reloadDataHelper();
    EXPECT_EQ(table->indexPathForSelectedRow(), nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
}

TEST(GenericTableViewController, ContentChangeReloadsOnTheMainQueueLater) {
    TestDevice device;
    auto s = show();
    auto table = s.screen->tableView();
    // Settles the table on its three rows before rows changes, so that the 3 read below is the old
    // count.
    table->layoutIfNeeded();
    s.screen->rows = {5};
    s.screen->controllerDidChangeContent(nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);   // posted, not run in place
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
}

TEST(GenericTableViewController, SaveWithNoChangesTouchesNothing) {
    TestDevice device;
    auto s = show();
    // The table is not told of this change, so any reload would show up as 5 rows instead of 3.
    s.screen->rows = {5};
    auto note = std::make_shared<NSNotification>(
        "NSManagedObjectContextDidSaveNotification", nullptr,
        NSDictionary::make({{"inserted", id(NSArray::make())}, {"updated", id(NSArray::make())}, {"deleted", id(NSArray::make())}}));
    s.screen->refreshData(note);
    // The first note carries three empty lists, this one no user info at all; a null dictionary
    // counts as no changes too.
    s.screen->refreshData(std::make_shared<NSNotification>("NSManagedObjectContextDidSaveNotification", nullptr, nullptr));
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(s.screen->tableView()->numberOfRowsInSection(0), 3);   // no reload
}

TEST(GenericTableViewController, OneBackgroundTaskSlotNeverLeavesATaskOpen) {
    TestDevice device;
    auto s = show();
    auto app = UIApplication::sharedApplication();
    // The application object is shared, so tasks left open by earlier work are ended first; the
    // counts below start from zero.
    for (auto t : app->openBackgroundTasks()) app->endBackgroundTask(t);
    EXPECT_EQ(s.screen->backgroundUpdateTask(), UIBackgroundTaskInvalid);
    s.screen->endBackgroundUpdateTask();   // nothing held: nothing happens
    s.screen->beginBackgroundUpdateTask();
    auto first = s.screen->backgroundUpdateTask();
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    s.screen->beginBackgroundUpdateTask();   // the task still held is ended first
    EXPECT_NE(s.screen->backgroundUpdateTask(), first);
    EXPECT_EQ(app->openBackgroundTasks().size(), 1u);
    s.screen->endBackgroundUpdateTask();
    s.screen->endBackgroundUpdateTask();   // twice: ended once
    EXPECT_TRUE(app->openBackgroundTasks().empty());
    EXPECT_EQ(s.screen->backgroundUpdateTask(), UIBackgroundTaskInvalid);

    s.screen->beginBackgroundUpdateTask();
    // The expiry handler has to clear the slot as well as end the task, or the screen would go on
    // holding the number of a task that no longer exists.
    app->expireBackgroundTasks();   // the system's time runs out: the handler ends it
    EXPECT_TRUE(app->openBackgroundTasks().empty());
    EXPECT_EQ(s.screen->backgroundUpdateTask(), UIBackgroundTaskInvalid);
}

TEST(GenericTableViewController, HeaderLabelIsMeasuredWithinTheTable) {
    TestDevice device;
    auto s = show();
    struct Case {
        const char* name;
        std::string text;
        double height;
    };
    // One line is 17 points high. The long text stops at 68, which is four lines; a fifth would
    // make 85 and exceed the limit of 80.
    const Case cases[] = {
        {"empty", "", 0},
        {"one line", "/var", 17},
        {"wraps, at most 80 points", std::string(400, 'a') + " b", 68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.screen->header = c.text;
        s.screen->setHeader();
        // An empty text still gives a label as header view, one of height 0, so the cast must
        // succeed in all three cases.
        auto label = std::dynamic_pointer_cast<UILabel>(s.screen->tableView()->tableHeaderView());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->frame().size.height, c.height);
        EXPECT_EQ(label->frame().origin, CGPointMake(10, 0));
        // The limit comes to 290 points. As the label starts at x = 10, it ends at 300 at the
        // latest, inside the table's width of 320.
        EXPECT_LE(label->frame().size.width, 320 - 20 - 10);
        EXPECT_EQ(label->font()->fontName(), "Helvetica");
        EXPECT_EQ(label->layer()->borderWidth(), 1.0);
    }
}

TEST(GenericTableViewController, CharIsNumReadsTheWholeTextAsANumber) {
    TestDevice device;
    auto s = show();
    // "12" shows that more than one character is accepted, and the empty text does not pass as a
    // number.
    const std::pair<const char*, bool> cases[] = {{"7", true}, {"A", false}, {"12", true}, {"", false}, {"#", false}};
    for (const auto& [text, expected] : cases) EXPECT_EQ(s.screen->charIsNum(text), expected) << text;
}

TEST(GenericTableViewController, MissingAppListIsLoggedAndShownWhenAsked) {
    TestDevice device;   // without /usr/lib/libapplist.dylib
    auto s = show();
    // Visible alerts are shared between tests, so old ones are cleared first; otherwise neither
    // the check for none nor the topmost alert would say anything about this screen.
    UIAlertView::dismissAllForTesting();
    auto quiet = captureLog([&] { EXPECT_FALSE(s.screen->checkIfAppListExists(false)); });
    EXPECT_EQ(quiet.size(), 1u);
    EXPECT_NE(quiet.front().find("Applist not found"), std::string::npos);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The argument decides only whether an alert is shown; the answer is false either way.
    EXPECT_FALSE(s.screen->checkIfAppListExists(true));
    auto alert = UIAlertView::topmostAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->tag(), 200);
    EXPECT_EQ(alert->title(), "Library missing");
    EXPECT_EQ(alert->message(),
              "The AppList library is missing, so the file search won't work. Please reinstall the AppList library from Cydia.");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    // The delegate is compared as a pointer to its interface, because a base class part of an
    // object can have another address than the object itself.
    EXPECT_EQ(alert->delegate().get(), static_cast<UIAlertViewDelegate*>(s.screen.get()));
    UIAlertView::dismissAllForTesting();
}
