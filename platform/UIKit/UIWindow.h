#pragma once
// The app's window: the root view controller's view fills it; made key and visible, its root
// appears. The windows of the process are known, the key one first among equals.
#include <vector>

#include "UIView.h"
#include "UIViewController.h"

class UIWindow : public UIView {
public:
    using UIView::UIView;
    static std::shared_ptr<UIWindow> make(CGRect frame);

    std::shared_ptr<UIViewController> rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    static std::shared_ptr<UIWindow> keyWindow();
    // The live windows in the order they were made.
    static std::vector<std::shared_ptr<UIWindow>> windows();
    // The topmost controller on screen: what the root presents last, else the root.
    std::shared_ptr<UIViewController> topmostPresentedController() const;

    std::string className() const override { return "UIWindow"; }

private:
    std::shared_ptr<UIViewController> root_;
    bool visible_ = false;
};
