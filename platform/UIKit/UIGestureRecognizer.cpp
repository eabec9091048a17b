/*
 * Holds the target list, the cancel step and the begin check that concrete recognisers build on. A
 * subclass sets the state first and then calls sendActions, since targets read the state from the
 * recogniser they are passed. Entries hold their targets weakly and are passed over once the
 * target has gone.
 */
#include "UIGestureRecognizer.h"

#include <algorithm>

#include "NSLog.h"

void UIGestureRecognizer::addTargetAction(const id& target, const std::string& action) {
    // Duplicates are kept: a pair added twice is called twice per send.
    actions_.push_back({target, action});
}

void UIGestureRecognizer::removeTargetAction(const id& target, const std::string& action) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(),
                                  [&](const Action& a) {
                                      return (!target || a.target.lock() == target) && (action.empty() || a.selector == action);
                                  }),
                   actions_.end());
}

void UIGestureRecognizer::cancel() {
    // Only a gesture under way reports Cancelled; from any other state the return to Possible is
    // silent.
    if (state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged) {
        state_ = UIGestureRecognizerStateCancelled;
        sendActions();
    }
    state_ = UIGestureRecognizerStatePossible;
}

bool UIGestureRecognizer::shouldBegin() {
    if (!enabled_) return false;
    // A delegate that has gone or is of another type gives null here, which counts as consent.
    auto d = std::dynamic_pointer_cast<UIGestureRecognizerDelegate>(delegate_.lock());
    return !d || d->gestureRecognizerShouldBegin(this);
}

void UIGestureRecognizer::sendActions() {
    auto self = shared_from_this();
    auto actions = actions_;
    for (auto& a : actions) {
        auto target = a.target.lock();
        if (!target) continue;
        if (!target->respondsToSelector(a.selector)) {
            NSLog("-[%@ %@]: unrecognized selector sent to instance", target->className(), a.selector);
            continue;
        }
        target->performSelector(a.selector, self);
    }
}
