/*
 * Creates colours from red, green, blue and alpha, and turns them into text or compares them.
 * White levels and the named colours go through the same four components, a grey having three
 * equal ones, so equality does not depend on how a colour was made.
 */
#include "UIColor.h"

#include <cmath>
#include <cstdio>

std::shared_ptr<UIColor> UIColor::colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha) {
    return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhiteAlpha(double white, double alpha) {
    return std::make_shared<UIColor>(white, white, white, alpha);
}

std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhiteAlpha(0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhiteAlpha(1, 1); }
std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhiteAlpha(0, 0); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhiteAlpha(2.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhiteAlpha(0.5, 1); }
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhiteAlpha(1.0 / 3.0, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRedGreenBlueAlpha(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRedGreenBlueAlpha(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::groupTableViewBackgroundColor() {
    return colorWithRedGreenBlueAlpha(239.0 / 255, 239.0 / 255, 244.0 / 255, 1);
}

// Returns a new colour; this one is unchanged, so shared colours can be used as a base.
std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(double alpha) const {
    return std::make_shared<UIColor>(red_, green_, blue_, alpha);
}

std::string UIColor::hexString() const {
    // Clamps to 0 to 1, scales to 255 and rounds to the nearest whole number, halves upwards: 0.5
    // gives 127.5, then 128, written 80. The clamp keeps each component at two digits, so
    // grayColor reads #808080ff.
    auto byte = [](double v) { return static_cast<int>(std::lround(std::fmin(1, std::fmax(0, v)) * 255)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x%02x", byte(red_), byte(green_), byte(blue_), byte(alpha_));
    return buffer;
}

std::string UIColor::description() const {
    char buffer[96];
    // Components are printed unclamped with up to six significant digits, so two thirds shows as
    // 0.666667.
    std::snprintf(buffer, sizeof buffer, "UIDeviceRGBColorSpace %g %g %g %g", red_, green_, blue_, alpha_);
    return buffer;
}

bool UIColor::isEqual(const NSObject* other) const {
    auto c = dynamic_cast<const UIColor*>(other);
    // Null or an object of another class compares unequal; the components must match exactly, with
    // no tolerance.
    return c && c->red_ == red_ && c->green_ == green_ && c->blue_ == blue_ && c->alpha_ == alpha_;
}
