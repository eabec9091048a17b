/*
 * Checks which life calls view controllers receive, and in what order, as windows, tabs,
 * navigation stacks, modal presentations and popovers show and hide them. A recording table
 * controller appends each call to a log owned by the test, and the log is cleared before an action
 * so that the comparison covers that action alone. Hierarchies are built from the inside out, and
 * appearance calls start only once the window is made visible. Bar buttons, refresh controls and
 * table selection are checked with the same controller, which also counts the refresh actions it
 * is sent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UIBarButtonItem.h"
#include "UINavigationController.h"
#include "UIPopoverController.h"
#include "UIScreen.h"
#include "UITabBarController.h"
#include "UITableViewController.h"
#include "UIWindow.h"

namespace {
// Writes every view life call into a shared log, with its own name.
class Screen : public UITableViewController {
public:
    // The log is held by reference, so it must outlive the controller. Tests declare it first,
    // which makes it the last to be destroyed.
    Screen(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + " load"); }
    void viewWillAppear(bool animated) override {
        // The base call must stay: clearing the selected row on appearance is the table
        // controller's own work, and the selection test depends on it.
        UITableViewController::viewWillAppear(animated);
        log_.push_back(name_ + " will appear");
    }
    void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }
    long tableViewNumberOfRowsInSection(UITableView*, long) override { return 3; }
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override {
        return UITableViewCell::make(UITableViewCellStyleDefault, "");
    }
    int refreshes = 0;

protected:
    // Actions are found by selector name in this table. The cast from NSObject is valid because
    // the table is handed out by this class alone, and the static table is shared by its
    // instances, so the count has to live in the object.
    const MethodTable* methodTable() const override {
        static MethodTable table{nullptr, {{"refresh:", [](NSObject* self, id) {
                                                ++static_cast<Screen*>(self)->refreshes;
                                                return id();
                                            }}}};
        return &table;
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Construction and init are separate steps, as on the platform. A test that wants another table
// style makes the object itself and calls initWithStyle instead.
std::shared_ptr<Screen> screen(const std::string& name, std::vector<std::string>& log) {
    auto s = std::make_shared<Screen>(name, log);
    s->init();
    return s;
}
}  // namespace

TEST(Controllers, ViewLoadsOnFirstUseAndTableViewLoadsIt) {
    std::vector<std::string> log;
    auto a = screen("a", log);
    EXPECT_FALSE(a->isViewLoaded());
    a->setTitle("Apps");
    EXPECT_EQ(a->navigationItem()->title(), "Apps");
    // Setting a title and reading the navigation item must not load the view, so the log is still
    // empty.
    EXPECT_TRUE(log.empty());
    auto table = a->tableView();   // as on the platform, this loads the view
    ASSERT_NE(table, nullptr);
    // The cast picks the data source base of the controller. With several bases its address can
    // differ from that of the object, so the pointers are compared as the same type.
    EXPECT_EQ(table->dataSource().get(), static_cast<UITableViewDataSource*>(a.get()));
    EXPECT_EQ(table->frame(), UIScreen::mainScreen()->bounds());
    a->view();
    // One entry although both tableView and view were asked for: the view is loaded once and kept.
    EXPECT_EQ(log, std::vector<std::string>{"a load"});

    auto grouped = std::make_shared<Screen>("g", log);
    grouped->initWithStyle(UITableViewStyleGrouped);
    EXPECT_EQ(grouped->tableView()->style(), UITableViewStyleGrouped);
}

TEST(Controllers, WindowTabsAndStacksCallTheAppearanceOfWhatIsShown) {
    std::vector<std::string> log;
    auto a = screen("a", log), b = screen("b", log), c = screen("c", log);
    auto navA = UINavigationController::make(a), navB = UINavigationController::make(b);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({navA, navB});
    auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_EQ(UIWindow::keyWindow(), window);
    // The second tab's screen is absent even from loading, since its view is not needed until its
    // tab is chosen.
    EXPECT_EQ(log, (std::vector<std::string>{"a load", "a will appear", "a did appear"}));
    EXPECT_EQ(a->tabBarController(), tabs);
    EXPECT_EQ(a->navigationController(), navA);
    // The screen sits in its own wrapper below the navigation bar, above the tab bar.
    auto wrapper = a->view()->superview();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper, navA->wrapperViewFor(a.get()));
    // The wrapper starts 64 points down and leaves 49 at the bottom, so its height is 568 - 49 -
    // 64 = 455.
    EXPECT_EQ(wrapper->frame(), CGRectMake(0, 64, 320, 568 - 49 - 64));
    EXPECT_EQ(a->view()->window(), window);

    log.clear();
    navA->pushViewControllerAnimated(c, true);
    // The outgoing screen is told first, and only then is the new view loaded. Both "will" calls
    // come before either "did" call.
    EXPECT_EQ(log, (std::vector<std::string>{"a will disappear", "c load", "c will appear", "a did disappear", "c did appear"}));
    // The covered screen stays in the stack, but its view has left the window.
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(c->navigationController(), navA);

    log.clear();
    // A tap answers an empty string when it worked and a message when it could not be done.
    EXPECT_EQ(tabs->tapTab(1), "");
    // The calls go to the top of the first tab's stack, which is c after the push, and not to its
    // root.
    EXPECT_EQ(log, (std::vector<std::string>{"c will disappear", "b load", "b will appear", "c did disappear", "b did appear"}));
    log.clear();
    EXPECT_EQ(tabs->tapTab(0), "");
    EXPECT_EQ(tabs->tapTab(0), "");   // the selected tab again: back to its root
    EXPECT_EQ(navA->viewControllers().size(), 1u);
    // The first four entries come from switching tabs, which finds c still on top and does not
    // load it again. The last four come from the second tap, which pops c and brings back a.
    EXPECT_EQ(log, (std::vector<std::string>{"b will disappear", "c will appear", "b did disappear", "c did appear",
                                             "c will disappear", "a will appear", "c did disappear", "a did appear"}));
    // Popping also detaches the controller from its parent.
    EXPECT_EQ(c->parentViewController(), nullptr);
    // Two tabs have indexes 0 and 1, so 2 is refused with a message.
    EXPECT_NE(tabs->tapTab(2), "");
}

TEST(Controllers, PushingOffScreenWaitsForTheTab) {
    std::vector<std::string> log;
    auto a = screen("a", log), b = screen("b", log), deep = screen("deep", log);
    auto navA = UINavigationController::make(a), navB = UINavigationController::make(b);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({navA, navB});
    auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    log.clear();
    navB->pushViewControllerAnimated(deep, true);   // not on screen: nothing appears
    // Not even the view is loaded by a push in a hidden tab.
    EXPECT_EQ(log, std::vector<std::string>{});
    tabs->setSelectedIndex(1);
    // The root b is missing here: it was covered before its tab was first shown, so it is neither
    // loaded nor told to appear.
    EXPECT_EQ(log, (std::vector<std::string>{"a will disappear", "deep load", "deep will appear", "a did disappear", "deep did appear"}));
}

TEST(Controllers, ModalPresentationCoversTheScreenUntilDismissed) {
    std::vector<std::string> log;
    auto a = screen("a", log), modal = screen("modal", log);
    auto nav = UINavigationController::make(a);
    auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    log.clear();
    bool done = false;
    a->presentViewControllerAnimatedCompletion(modal, true, [&] { done = true; });
    // The completion has already run when the call returns, even though the presentation was asked
    // to be animated.
    EXPECT_TRUE(done);
    EXPECT_EQ(nav->presentedViewController(), modal);   // presented by the topmost controller
    EXPECT_EQ(modal->presentingViewController(), nav);
    EXPECT_EQ(window->topmostPresentedController(), modal);
    EXPECT_EQ(modal->view()->window(), window);
    // The modal view is loaded before the covered screen hears anything, whereas a push tells the
    // outgoing screen first.
    EXPECT_EQ(log, (std::vector<std::string>{"modal load", "a will disappear", "modal will appear", "a did disappear",
                                             "modal did appear"}));
    log.clear();
    modal->dismissModalViewControllerAnimated(true);   // the presented one asks: its presenter dismisses it
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->window(), nullptr);
    // Dismissal does not interleave the two screens: the modal one is gone completely before the
    // one below begins to appear.
    EXPECT_EQ(log, (std::vector<std::string>{"modal will disappear", "modal did disappear", "a will appear", "a did appear"}));
}

TEST(Controllers, BarButtonsSendTheirActionOnlyWhenEnabled) {
    std::vector<std::string> log;
    auto a = screen("a", log);
    auto refresh = UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemRefresh, a, "refresh:");
    EXPECT_EQ(refresh->systemItemName(), "Refresh");
    EXPECT_EQ(refresh->tap(), "");
    refresh->setEnabled(false);
    // A disabled button answers a message and sends nothing, which the count of 1 further down
    // confirms.
    EXPECT_NE(refresh->tap(), "");
    auto import = UIBarButtonItem::initWithTitleStyleTargetAction("Import", UIBarButtonItemStylePlain, a, "processQueueItems");
    EXPECT_NE(import->tap(), "");   // the target does not answer it
    EXPECT_EQ(a->refreshes, 1);
    // This drops the only strong reference the test has. The tap must then fail with a message
    // instead of reaching a destroyed object.
    a.reset();   // the target is not retained
    EXPECT_NE(refresh->tap(), "");
}

TEST(Controllers, TableControllerClearsTheSelectionWhenItAppearsUnlessToldNot) {
    for (bool clears : {true, false}) {
        SCOPED_TRACE(clears);
        std::vector<std::string> log;
        auto a = screen("a", log), b = screen("b", log);
        auto nav = UINavigationController::make(a);
        auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        a->setClearsSelectionOnViewWillAppear(clears);
        // Row 2 of section 0 is the last valid one, as the data source reports three rows.
        a->tableView()->selectRowAtIndexPathAnimatedScrollPosition(NSIndexPath::indexPathForRowInSection(2, 0), false,
                                                                   UITableViewScrollPositionNone);
        nav->pushViewControllerAnimated(b, false);
        // The pop makes the first screen appear again, and that appearance is the moment when the
        // selection is cleared or kept.
        nav->popViewControllerAnimated(false);
        // With clearing on, no selected row may be left; with it off, the row chosen before the
        // push must still be selected.
        EXPECT_EQ(a->tableView()->indexPathForSelectedRow() != nullptr, !clears);
    }
}

TEST(Controllers, RefreshControlIsReplacedOnTheTable) {
    std::vector<std::string> log;
    auto a = screen("a", log);
    auto first = UIRefreshControl::make(), second = UIRefreshControl::make();
    // The control is set before the test first asks for the table, and must still end up inside
    // it.
    a->setRefreshControl(first);
    auto table = a->tableView();
    EXPECT_EQ(first->superview(), table);
    a->setRefreshControl(second);
    EXPECT_EQ(first->superview(), nullptr);
    // Setting the second control takes the first out of the table, so there is one and not two.
    EXPECT_EQ(table->refreshControls(), std::vector<std::shared_ptr<UIRefreshControl>>{second});
    second->addTargetActionForControlEvents(a, "refresh:", UIControlEventValueChanged);
    // Pulling acts as the user would and sends the value-changed action to the controller.
    second->pull();
    EXPECT_EQ(a->refreshes, 1);
}

TEST(Controllers, PopoverShowsItsContentBesideARectUntilDismissed) {
    std::vector<std::string> log;
    auto a = screen("a", log), content = screen("content", log);
    auto nav = UINavigationController::make(a);
    auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    log.clear();
    auto popover = UIPopoverController::initWithContentViewController(content);
    EXPECT_FALSE(popover->isPopoverVisible());
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(CGRectMake(0, 100, 320, 44), a->view(),
                                                                         UIPopoverArrowDirectionUp | UIPopoverArrowDirectionDown,
                                                                         true);
    // Presented again without a dismissal in between: the popover moves to the new rectangle and
    // takes the new arrow directions.
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(CGRectMake(0, 200, 320, 44), a->view(),
                                                                         UIPopoverArrowDirectionAny, true);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(popover->presentedRect(), CGRectMake(0, 200, 320, 44));   // the latest presentation
    EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirectionAny);
    ASSERT_EQ(UIPopoverController::visiblePopovers().size(), 1u);        // listed once
    EXPECT_EQ(UIPopoverController::popoverShowing(content.get()), popover);
    EXPECT_EQ(UIPopoverController::popoverShowing(a.get()), nullptr);
    EXPECT_EQ(content->view()->window(), window);
    EXPECT_EQ(nav->presentedViewController(), nullptr);                  // not a modal presentation
    // One appearance for two presentations, and nothing from a, because a popover does not cover
    // the screen below it.
    EXPECT_EQ(log, (std::vector<std::string>{"content load", "content will appear", "content did appear"}));
    log.clear();
    popover->dismissPopoverAnimated(true);
    popover->dismissPopoverAnimated(true);
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
    EXPECT_EQ(content->view()->window(), nullptr);
    // The second dismissal finds nothing showing, so the content is told only once.
    EXPECT_EQ(log, (std::vector<std::string>{"content will disappear", "content did disappear"}));
}
