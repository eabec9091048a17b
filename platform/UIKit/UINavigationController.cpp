#include "UINavigationController.h"

#include <algorithm>

#include "UIScreen.h"

std::shared_ptr<UINavigationController> UINavigationController::make(const std::shared_ptr<UIViewController>& root) {
    auto nav = std::make_shared<UINavigationController>();
    nav->initWithRootViewController(root);
    return nav;
}

void UINavigationController::initWithRootViewController(const std::shared_ptr<UIViewController>& root) {
    if (root) changeStack({root}, false);
}

std::shared_ptr<UIViewController> UINavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    while (top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void UINavigationController::loadView() {
    auto view = UIView::make(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    showTop();
}

std::shared_ptr<UIView> UINavigationController::wrapperViewFor(const UIViewController* controller) const {
    auto it = wrappers_.find(controller);
    return it == wrappers_.end() ? nullptr : it->second;
}

// Puts the top controller's wrapper (and only it) into this controller's view.
void UINavigationController::showTop() {
    if (!isViewLoaded()) return;
    auto container = view();
    auto top = topViewController();
    for (auto& [vc, wrapper] : wrappers_)
        if (!top || vc != top.get()) wrapper->removeFromSuperview();
    if (!top) return;
    auto& wrapper = wrappers_[top.get()];
    CGRect b = container->bounds();
    CGRect area = CGRectMake(0, kBarHeight, b.size.width, std::max(0.0, b.size.height - kBarHeight));
    if (!wrapper) {
        wrapper = UIView::make(area);
        wrapper->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    } else {
        wrapper->setFrame(area);
    }
    auto content = top->view();
    if (content->superview() != wrapper) wrapper->insertSubviewAtIndex(content, 0);
    content->setFrame(wrapper->bounds());
    content->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    if (wrapper->superview() != container) container->addSubview(wrapper);
}

void UINavigationController::changeStack(std::vector<std::shared_ptr<UIViewController>> stack, bool animated) {
    auto keep = shared_from_this();
    auto oldTop = topViewController();
    auto newTop = stack.empty() ? nullptr : stack.back();
    bool change = oldTop != newTop && isShown();
    if (change) {
        if (oldTop) oldTop->beginAppearanceTransition(false, animated);
        if (newTop) newTop->beginAppearanceTransition(true, animated);
    }
    auto self = std::static_pointer_cast<UIViewController>(shared_from_this());
    for (auto& vc : stack_)
        if (std::find(stack.begin(), stack.end(), vc) == stack.end()) {
            if (auto w = wrapperViewFor(vc.get())) w->removeFromSuperview();
            wrappers_.erase(vc.get());
            vc->removeFromParentViewController();
        }
    for (auto& vc : stack)
        if (vc->parentViewController() != self) addChildViewController(vc);
    stack_ = std::move(stack);
    showTop();
    if (change) {
        if (oldTop) oldTop->endAppearanceTransition();
        if (newTop) newTop->endAppearanceTransition();
    }
}

void UINavigationController::setViewControllersAnimated(const std::vector<std::shared_ptr<UIViewController>>& controllers,
                                                       bool animated) {
    changeStack(controllers, animated);
}

void UINavigationController::pushViewControllerAnimated(const std::shared_ptr<UIViewController>& controller, bool animated) {
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    auto stack = stack_;
    stack.push_back(controller);
    changeStack(std::move(stack), animated);
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    auto stack = stack_;
    stack.pop_back();
    changeStack(std::move(stack), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return {};
    std::vector<std::shared_ptr<UIViewController>> popped(stack_.begin() + 1, stack_.end());
    changeStack({stack_.front()}, animated);
    return popped;
}
