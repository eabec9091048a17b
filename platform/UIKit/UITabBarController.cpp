#include "UITabBarController.h"

#include <algorithm>

#include "UINavigationController.h"
#include "UIScreen.h"

const std::shared_ptr<UITabBar>& UITabBarController::tabBar() {
    if (!tabBar_) {
        CGRect b = UIScreen::mainScreen()->bounds();
        tabBar_ = std::make_shared<UITabBar>(CGRectMake(0, b.size.height - kBarHeight, b.size.width, kBarHeight));
        tabBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    }
    return tabBar_;
}

void UITabBarController::loadView() {
    auto view = UIView::make(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    CGRect b = view->bounds();
    tabBar()->setFrame(CGRectMake(0, b.size.height - kBarHeight, b.size.width, kBarHeight));
    view->addSubview(tabBar());
    showSelected();
}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    if (selected_ < 0 || selected_ >= static_cast<long>(controllers_.size())) return nullptr;
    return controllers_[static_cast<size_t>(selected_)];
}

void UITabBarController::showSelected() {
    if (!isViewLoaded()) return;
    auto container = view();
    auto shown = selectedViewController();
    for (auto& vc : controllers_)
        if (vc != shown && vc->isViewLoaded()) vc->view()->removeFromSuperview();
    if (!shown) return;
    CGRect b = container->bounds();
    auto content = shown->view();
    content->setFrame(CGRectMake(0, 0, b.size.width, std::max(0.0, b.size.height - kBarHeight)));
    if (content->superview() != container) container->insertSubviewAtIndex(content, 0);
}

void UITabBarController::setViewControllersAnimated(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated) {
    auto keep = shared_from_this();
    auto old = selectedViewController();
    for (auto& vc : controllers_)
        if (std::find(controllers.begin(), controllers.end(), vc) == controllers.end()) {
            if (vc->isViewLoaded()) vc->view()->removeFromSuperview();
            vc->removeFromParentViewController();
        }
    for (auto& vc : controllers) addChildViewController(vc);
    controllers_ = controllers;
    if (selected_ >= static_cast<long>(controllers_.size())) selected_ = 0;
    auto now = selectedViewController();
    bool change = old != now && isShown();
    if (change) {
        if (old) old->beginAppearanceTransition(false, animated);
        if (now) now->beginAppearanceTransition(true, animated);
    }
    showSelected();
    if (change) {
        if (old) old->endAppearanceTransition();
        if (now) now->endAppearanceTransition();
    }
}

void UITabBarController::setSelectedIndex(long index) {
    if (index < 0 || index >= static_cast<long>(controllers_.size()) || index == selected_) return;
    auto keep = shared_from_this();
    auto old = selectedViewController();
    auto now = controllers_[static_cast<size_t>(index)];
    bool change = isShown();
    if (change) {
        if (old) old->beginAppearanceTransition(false, false);
        now->beginAppearanceTransition(true, false);
    }
    selected_ = index;
    showSelected();
    if (change) {
        if (old) old->endAppearanceTransition();
        now->endAppearanceTransition();
    }
}

void UITabBarController::setSelectedViewController(const std::shared_ptr<UIViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(static_cast<long>(it - controllers_.begin()));
}

std::string UITabBarController::tapTab(long index) {
    if (index < 0 || index >= static_cast<long>(controllers_.size())) return "no such tab";
    if (!controllers_[static_cast<size_t>(index)]->tabBarItem()->isEnabled()) return "the tab is disabled";
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<UINavigationController>(selectedViewController()))
            nav->popToRootViewControllerAnimated(true);
        return "";
    }
    setSelectedIndex(index);
    return "";
}
