#include "UISlider.h"

#include <algorithm>
#include <cmath>

void UISlider::setValue(double value) {
    if (std::isnan(value)) return;
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
}

void UISlider::setMinimumValue(double minimum) {
    if (std::isnan(minimum)) return;
    minimum_ = minimum;
    if (maximum_ < minimum_) maximum_ = minimum_;
    setValue(value_);
}

void UISlider::setMaximumValue(double maximum) {
    if (std::isnan(maximum)) return;
    maximum_ = maximum;
    if (minimum_ > maximum_) minimum_ = maximum_;
    setValue(value_);
}

std::string UISlider::slideTo(double value) {
    if (!std::isfinite(value)) return "the value must be a number";
    if (!isEnabled()) return "the slider is disabled";
    setValue(value);
    sendActionsForControlEvents(UIControlEventValueChanged);
    return "";
}
