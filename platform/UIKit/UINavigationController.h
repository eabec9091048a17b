#pragma once
// A navigation controller: a stack of view controllers under a navigation bar (64 points with
// the status bar). The top controller's view fills the area below the bar, inside a wrapper
// view of its own that moves with it (so what a screen adds to its view's superview, such as
// a load-screen overlay, stays with that screen).
#include <map>
#include <vector>

#include "UIViewController.h"

class UINavigationController : public UIViewController {
public:
    static constexpr double kBarHeight = 64;
    static std::shared_ptr<UINavigationController> make(const std::shared_ptr<UIViewController>& root);
    void initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return stack_; }
    void setViewControllersAnimated(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated);
    std::shared_ptr<UIViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    // The top controller, or what it presents.
    std::shared_ptr<UIViewController> visibleViewController() const;
    void pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated);
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<UIViewController>> popToRootViewControllerAnimated(bool animated);
    // The wrapper view of a controller of the stack (nil for others).
    std::shared_ptr<UIView> wrapperViewFor(const UIViewController* controller) const;

    void loadView() override;
    std::string className() const override { return "UINavigationController"; }

protected:
    std::shared_ptr<UIViewController> shownChild() const override { return topViewController(); }

private:
    void showTop();
    void changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated);
    std::vector<std::shared_ptr<UIViewController>> stack_;
    std::map<const UIViewController*, std::shared_ptr<UIView>> wrappers_;
};
