/*
 * Keeps a control's list of target, selector and event mask entries and sends the matching ones.
 * Registration merges masks, so a live target and selector pair has one entry; removal clears bits
 * and drops entries left with none.
 */
#include "UIControl.h"

#include <algorithm>

#include "NSLog.h"

void UIControl::addTargetActionForControlEvents(const id& target, const std::string& action, unsigned long events) {
    for (auto& a : actions_)
        if (a.target.lock() == target && a.selector == action) {
            // Registering for 1 << 0 and then 1 << 6 leaves one entry with mask 65, so sending
            // both events at once calls the action once.
            a.events |= events;
            return;
        }
    actions_.push_back({target, action, events});
}

void UIControl::removeTargetActionForControlEvents(const id& target, const std::string& action, unsigned long events) {
    // A null target or an empty action matches every entry, so passing both clears the events from
    // the whole list.
    for (auto& a : actions_)
        if ((!target || a.target.lock() == target) && (action.empty() || a.selector == action)) a.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Action& a) { return a.events == 0; }),
                   actions_.end());
}

void UIControl::sendActionsForControlEvents(unsigned long events) {
    auto self = shared_from_this();
    // An action may add or remove entries on this control; looping over a copy keeps the iterators
    // valid.
    auto actions = actions_;
    for (auto& a : actions) {
        if (!(a.events & events)) continue;
        auto target = a.target.lock();
        if (!target) continue;
        if (!target->respondsToSelector(a.selector)) {
            NSLog("-[%@ %@]: unrecognized selector sent to instance", target->className(), a.selector);
            continue;
        }
        target->performSelector(a.selector, self);
    }
}

std::vector<std::string> UIControl::actionsForControlEvent(unsigned long event) const {
    std::vector<std::string> out;
    for (const auto& a : actions_)
        if (a.events & event) out.push_back(a.selector);
    return out;
}
