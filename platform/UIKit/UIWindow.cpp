/*
 * Keeps the process's list of windows and its key window, and ties a window to its root
 * controller. Both records are weak, so being listed does not keep a window alive. Until
 * makeKeyAndVisible runs, a root can be set without appearance calls; from then on, replacing it
 * sends them to the old and the new one.
 */
#include "UIWindow.h"

#include <algorithm>
#include <mutex>

namespace {
// Guards both the window list and the key window. It is not recursive, so code holding it must not
// call another method here that locks it.
std::mutex windowsMutex;
std::vector<std::weak_ptr<UIWindow>>& allWindows() {
    static std::vector<std::weak_ptr<UIWindow>> list;
    return list;
}
std::weak_ptr<UIWindow>& theKeyWindow() {
    static std::weak_ptr<UIWindow> key;
    return key;
}
}  // namespace

std::shared_ptr<UIWindow> UIWindow::make(CGRect frame) {
    auto window = std::make_shared<UIWindow>(frame);
    std::lock_guard<std::mutex> lock(windowsMutex);
    auto& list = allWindows();
    // Dead entries are dropped whenever a window is made, which keeps the list from growing
    // without bound.
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    list.push_back(window);
    return window;
}

void UIWindow::setRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (controller == root_) return;
    auto keep = shared_from_this();
    auto old = root_;
    // The will calls come before the views are swapped and the did calls after, the old root ahead
    // of the new one each time.
    if (old && visible_) old->beginAppearanceTransition(false, false);
    if (controller && visible_) controller->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    root_ = controller;
    if (root_) {
        auto v = root_->view();
        v->setFrame(bounds());
        // Index 0 puts the root's view at the back, so views already in the window, such as a
        // presented controller's, stay above it.
        insertSubviewAtIndex(v, 0);
    }
    if (old && visible_) old->endAppearanceTransition();
    if (controller && visible_) controller->endAppearanceTransition();
}

void UIWindow::makeKeyAndVisible() {
    {
        std::lock_guard<std::mutex> lock(windowsMutex);
        theKeyWindow() = std::static_pointer_cast<UIWindow>(shared_from_this());
    }
    setHidden(false);
    // The root appears on the first call only; later calls just make the window key and unhide it.
    if (visible_) return;
    visible_ = true;
    if (root_) root_->appear(false);
}

bool UIWindow::isKeyWindow() const {
    std::lock_guard<std::mutex> lock(windowsMutex);
    return theKeyWindow().lock().get() == this;
}

std::shared_ptr<UIWindow> UIWindow::keyWindow() {
    std::lock_guard<std::mutex> lock(windowsMutex);
    return theKeyWindow().lock();
}

std::vector<std::shared_ptr<UIWindow>> UIWindow::windows() {
    std::lock_guard<std::mutex> lock(windowsMutex);
    std::vector<std::shared_ptr<UIWindow>> out;
    for (auto& w : allWindows())
        if (auto window = w.lock()) out.push_back(window);
    return out;
}

std::shared_ptr<UIViewController> UIWindow::topmostPresentedController() const {
    auto top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}
