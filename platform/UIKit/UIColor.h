/*
 * An immutable colour value: four doubles set once by the constructor and read through the
 * accessors, with no setter. The factories hand out shared objects, and colorWithAlphaComponent is
 * const and returns a colour instead of altering this one, so several holders can share one
 * object.
 */
#pragma once
// Colours as red, green, blue and alpha components from 0 to 1.
#include <string>

#include "NSObject.h"

class UIColor : public NSObject {
public:
    // Stores the components as given. Nothing here clamps them to the range 0 to 1, so red() of a
    // colour built with 1.5 returns 1.5.
    UIColor(double red, double green, double blue, double alpha) : red_(red), green_(green), blue_(blue), alpha_(alpha) {}
    static std::shared_ptr<UIColor> colorWithRedGreenBlueAlpha(double red, double green, double blue, double alpha);
    static std::shared_ptr<UIColor> colorWithWhiteAlpha(double white, double alpha);

    static std::shared_ptr<UIColor> blackColor();
    static std::shared_ptr<UIColor> whiteColor();
    static std::shared_ptr<UIColor> clearColor();
    static std::shared_ptr<UIColor> lightGrayColor();   // white 2/3
    static std::shared_ptr<UIColor> grayColor();        // white 1/2
    static std::shared_ptr<UIColor> darkGrayColor();    // white 1/3
    static std::shared_ptr<UIColor> redColor();
    static std::shared_ptr<UIColor> blueColor();
    static std::shared_ptr<UIColor> groupTableViewBackgroundColor();

    // The same colour with another alpha.
    std::shared_ptr<UIColor> colorWithAlphaComponent(double alpha) const;

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }
    // "#rrggbbaa", for readers of the screen.
    std::string hexString() const;

    std::string className() const override { return "UIColor"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

private:
    double red_, green_, blue_, alpha_;
};
