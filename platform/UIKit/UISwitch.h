#pragma once
// An on/off switch; value-changed actions go out when the user flips it, not when the code
// sets it.
#include "UIControl.h"

class UISwitch : public UIControl {
public:
    // The platform's switch has a fixed size.
    explicit UISwitch(CGRect frame = CGRectZero) : UIControl(CGRectMake(frame.origin.x, frame.origin.y, 51, 31)) {}
    static std::shared_ptr<UISwitch> make(CGRect frame = CGRectZero) { return std::make_shared<UISwitch>(frame); }

    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }
    void setOnAnimated(bool on, bool) { on_ = on; }

    // What the user's flip to that state does: the state changes and the value-changed
    // actions are sent; a switch already in that state stays as it is and sends nothing.
    // Answers "" when done, else why not.
    std::string flipTo(bool on);

    std::string className() const override { return "UISwitch"; }

private:
    bool on_ = false;
};
