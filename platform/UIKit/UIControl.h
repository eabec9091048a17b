#pragma once
// Controls: enabled, and actions sent to a target by selector name for control events.
#include <string>
#include <vector>

#include "UIView.h"

enum UIControlEvents : unsigned long {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
};

class UIControl : public UIView {
public:
    using UIView::UIView;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The target is not retained, as on the platform.
    void addTargetActionForControlEvents(const id& target, const std::string& action, unsigned long events);
    void removeTargetActionForControlEvents(const id& target, const std::string& action, unsigned long events);
    // Sends the actions registered for any of the events: target performSelector action with
    // the control as argument. A target that has gone or does not answer the action is skipped.
    void sendActionsForControlEvents(unsigned long events);
    // The actions registered for an event, as "selector" texts (for readers of the screen).
    std::vector<std::string> actionsForControlEvent(unsigned long event) const;

    std::string className() const override { return "UIControl"; }

private:
    struct Action {
        std::weak_ptr<NSObject> target;
        std::string selector;
        unsigned long events;
    };
    bool enabled_ = true;
    std::vector<Action> actions_;
};
