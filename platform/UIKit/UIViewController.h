#pragma once
// View controllers: the view (loaded on first use: loadView, then viewDidLoad), title,
// navigation item, tab bar item, the containment tree (parent and children), modal
// presentation, and the appearance calls, which come as the screen shows and hides the view.
#include <functional>
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "UINavigationItem.h"
#include "UIResponder.h"
#include "UITabBarItem.h"
#include "UIView.h"

class UINavigationController;
class UITabBarController;

enum UIInterfaceOrientation : long {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,
    UIInterfaceOrientationLandscapeLeft = 4,
};

class UIViewController : public UIResponder {
public:
    // The plain initialisation (subclasses add theirs; call after make_shared).
    virtual void init() {}

    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<UIView> view) { view_ = std::move(view); }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning() {}
    virtual bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
        return orientation == UIInterfaceOrientationPortrait;
    }

    const std::string& title() const { return title_; }
    // Also the navigation item's title.
    virtual void setTitle(const std::string& title);
    std::shared_ptr<UINavigationItem> navigationItem();
    std::shared_ptr<UITabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { tabBarItem_ = std::move(item); }
    CGSize contentSizeForViewInPopover() const { return popoverSize_; }
    void setContentSizeForViewInPopover(CGSize size) { popoverSize_ = size; }
    CGSize preferredContentSize() const { return popoverSize_; }
    void setPreferredContentSize(CGSize size) { popoverSize_ = size; }

    // Containment.
    std::shared_ptr<UIViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<UIViewController>>& childViewControllers() const { return children_; }
    void addChildViewController(const std::shared_ptr<UIViewController>& child);
    void removeFromParentViewController();
    // The nearest navigation or tab bar controller above this one.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Modal presentation: the presented controller covers the whole screen; it is presented
    // by the topmost controller of the screen. Completions run when the change is done.
    void presentViewControllerAnimatedCompletion(const std::shared_ptr<UIViewController>& controller, bool animated,
                                                 std::function<void()> completion = nullptr);
    void presentModalViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated) {
        presentViewControllerAnimatedCompletion(controller, animated);
    }
    // Dismisses what this controller presents, or, when it presents nothing, the presentation
    // it is part of.
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion = nullptr);
    void dismissModalViewControllerAnimated(bool animated) { dismissViewControllerAnimatedCompletion(animated); }
    std::shared_ptr<UIViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<UIViewController> presentingViewController() const { return presenting_.lock(); }

    // Appearance: will, then did; a container passes them on to the child it shows.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    void appear(bool animated) { beginAppearanceTransition(true, animated); endAppearanceTransition(); }
    void disappear(bool animated) { beginAppearanceTransition(false, animated); endAppearanceTransition(); }
    // Whether the controller's view is on screen (appeared and not disappeared).
    bool isShown() const { return shown_; }

    std::string className() const override { return "UIViewController"; }

protected:
    // The child whose view a container shows (it gets the appearance calls).
    virtual std::shared_ptr<UIViewController> shownChild() const { return nullptr; }
    void setParent(const std::shared_ptr<UIViewController>& parent) { parent_ = parent; }
    friend class UINavigationController;
    friend class UITabBarController;

private:
    std::shared_ptr<UIView> view_;
    std::string title_;
    std::shared_ptr<UINavigationItem> navigationItem_;
    std::shared_ptr<UITabBarItem> tabBarItem_;
    CGSize popoverSize_{320, 1100};
    std::weak_ptr<UIViewController> parent_;
    std::vector<std::shared_ptr<UIViewController>> children_;
    std::shared_ptr<UIViewController> presented_;
    std::weak_ptr<UIViewController> presenting_;
    bool shown_ = false;
    bool transition_ = false;
    bool appearing_ = false;
    std::vector<std::shared_ptr<UIViewController>> transitionChildren_;
};
