/*
 * Builds alerts and keeps the list of those on screen. Showing an alert appends it to the list, so
 * several can be up at once with the newest last; dismissing removes it and then tells its
 * delegate the button index. The list and the changes to the visible flag are guarded by one
 * mutex, and the list owns the alerts it holds.
 */
#include "UIAlertView.h"

#include <algorithm>
#include <mutex>

#include "DispatchQueue.h"
#include "NSLog.h"
#include "NSThread.h"

namespace {
// Created on first use, so the mutex is ready even for code that runs during static
// initialization.
std::mutex& alertsMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::shared_ptr<UIAlertView>>& alerts() {
    static std::vector<std::shared_ptr<UIAlertView>> list;
    return list;
}
}  // namespace

std::shared_ptr<UIAlertView> UIAlertView::make(const std::string& title, const std::string& message,
                                               const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                               const std::string& cancelButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles) {
    auto alert = std::make_shared<UIAlertView>();
    alert->title_ = title;
    alert->message_ = message;
    alert->delegate_ = delegate;
    // Cancel goes in before the others: "Cancel" with "Yes" and "No" gives indexes 0, 1 and 2.
    // With an empty cancel title the others start at 0 and the cancel index stays -1.
    if (!cancelButtonTitle.empty()) alert->cancelIndex_ = alert->addButtonWithTitle(cancelButtonTitle);
    for (const auto& other : otherButtonTitles) alert->addButtonWithTitle(other);
    return alert;
}

long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<size_t>(index)] : "";
}

void UIAlertView::show() {
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    if (!NSThread::isMainThread()) {
        NSLog("UIAlertView shown off the main thread: %@", title_);
        // The captured pointer keeps the alert alive until the main queue runs the block.
        DispatchQueue::main()->async([self] { self->show(); });
        return;
    }
    std::lock_guard<std::mutex> lock(alertsMutex());
    // Showing a visible alert again changes nothing, so an alert is not listed twice.
    if (visible_) return;
    visible_ = true;
    alerts().push_back(self);
}

void UIAlertView::dismissWithClickedButtonIndex(long index, bool) {
    // Taking the alert off the list may drop its last other owner; this reference keeps it valid
    // for the delegate calls.
    auto self = std::static_pointer_cast<UIAlertView>(shared_from_this());
    {
        std::lock_guard<std::mutex> lock(alertsMutex());
        auto& list = alerts();
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
        visible_ = false;
    }
    // Called after the lock is released, so the delegate can show or dismiss alerts from here.
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(this, index);
        d->alertViewWillDismissWithButtonIndex(this, index);
        d->alertViewDidDismissWithButtonIndex(this, index);
    }
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() {
    std::lock_guard<std::mutex> lock(alertsMutex());
    return alerts();
}

std::shared_ptr<UIAlertView> UIAlertView::topmostAlert() {
    std::lock_guard<std::mutex> lock(alertsMutex());
    return alerts().empty() ? nullptr : alerts().back();
}

void UIAlertView::dismissAllForTesting() {
    std::lock_guard<std::mutex> lock(alertsMutex());
    for (auto& a : alerts()) a->visible_ = false;
    alerts().clear();
}
