#include "UISwitch.h"

std::string UISwitch::flipTo(bool on) {
    if (!isEnabled()) return "the switch is disabled";
    if (on_ == on) return "";
    on_ = on;
    sendActionsForControlEvents(UIControlEventValueChanged);
    return "";
}
