#pragma once
// A slider: a value between a minimum and a maximum (0 to 1 unless set); value-changed actions
// go out when the user moves it, not when the code sets it.
#include "UIControl.h"

class UISlider : public UIControl {
public:
    using UIControl::UIControl;
    static std::shared_ptr<UISlider> make(CGRect frame = CGRectZero) { return std::make_shared<UISlider>(frame); }

    double value() const { return value_; }
    // Kept within the range.
    void setValue(double value);
    void setValueAnimated(double value, bool) { setValue(value); }
    double minimumValue() const { return minimum_; }
    // The value is moved into a new range.
    void setMinimumValue(double minimum);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double maximum);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // What the user's drag does: the thumb goes to the value (kept within the range), then the
    // value-changed actions are sent. Answers "" when done, else why not.
    std::string slideTo(double value);

    std::string className() const override { return "UISlider"; }

private:
    double value_ = 0, minimum_ = 0, maximum_ = 1;
    bool continuous_ = true;
};
