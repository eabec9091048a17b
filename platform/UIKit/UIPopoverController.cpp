#include "UIPopoverController.h"

#include <algorithm>
#include <mutex>

#include "NSLog.h"
#include "NSThread.h"
#include "UIWindow.h"

namespace {
std::mutex popoverMutex;
std::vector<std::shared_ptr<UIPopoverController>> shownPopovers;
}  // namespace

std::shared_ptr<UIPopoverController> UIPopoverController::initWithContentViewController(
    const std::shared_ptr<UIViewController>& content) {
    auto popover = std::make_shared<UIPopoverController>();
    popover->content_ = content;
    return popover;
}

void UIPopoverController::presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(CGRect rect,
                                                                                     const std::shared_ptr<UIView>& view,
                                                                                     unsigned long arrows, bool animated) {
    if (!content_) return;
    if (!NSThread::isMainThread()) {
        NSLog("UIPopoverController presented off the main thread: %@", content_->className());
        return;
    }
    auto self = std::static_pointer_cast<UIPopoverController>(shared_from_this());
    rect_ = rect;
    arrows_ = arrows;
    if (!visible_) {
        visible_ = true;
        std::lock_guard<std::mutex> lock(popoverMutex);
        shownPopovers.push_back(self);
    }
    auto window = view ? view->window() : nullptr;
    if (!window) window = UIWindow::keyWindow();
    if (window && !content_->view()->superview()) {
        auto size = content_->contentSizeForViewInPopover();
        content_->view()->setFrame(CGRectMake(0, 0, size.width, size.height));
        content_->beginAppearanceTransition(true, animated);
        window->addSubview(content_->view());
        content_->endAppearanceTransition();
    }
}

void UIPopoverController::dismissPopoverAnimated(bool animated) {
    if (!visible_) return;
    auto self = std::static_pointer_cast<UIPopoverController>(shared_from_this());
    visible_ = false;
    {
        std::lock_guard<std::mutex> lock(popoverMutex);
        shownPopovers.erase(std::remove(shownPopovers.begin(), shownPopovers.end(), self), shownPopovers.end());
    }
    if (content_ && content_->isViewLoaded() && content_->view()->superview()) {
        content_->beginAppearanceTransition(false, animated);
        content_->view()->removeFromSuperview();
        content_->endAppearanceTransition();
    }
}

std::vector<std::shared_ptr<UIPopoverController>> UIPopoverController::visiblePopovers() {
    std::lock_guard<std::mutex> lock(popoverMutex);
    return shownPopovers;
}

std::shared_ptr<UIPopoverController> UIPopoverController::popoverShowing(const UIViewController* controller) {
    for (const auto& popover : visiblePopovers())
        for (auto vc = controller; vc; vc = vc->parentViewController().get())
            if (vc == popover->content_.get()) return popover;
    return nullptr;
}

void UIPopoverController::dismissAllForTesting() {
    for (const auto& popover : visiblePopovers()) popover->dismissPopoverAnimated(false);
}
