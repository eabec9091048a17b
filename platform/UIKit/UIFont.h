#pragma once
// Fonts by name and point size. The metrics are those of Helvetica (the system font of the
// device's era), so text measures the same on every machine.
#include <string>

#include "NSObject.h"

class UIFont : public NSObject {
public:
    UIFont(std::string name, double pointSize) : name_(std::move(name)), pointSize_(pointSize) {}
    static std::shared_ptr<UIFont> fontWithNameSize(const std::string& name, double size);
    static std::shared_ptr<UIFont> systemFontOfSize(double size);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(double size);
    static double systemFontSize() { return 14; }
    static double labelFontSize() { return 17; }

    const std::string& fontName() const { return name_; }
    double pointSize() const { return pointSize_; }
    std::shared_ptr<UIFont> fontWithSize(double size) const { return fontWithNameSize(name_, size); }
    bool isBold() const;
    // The height of one line of text.
    double lineHeight() const;
    // The advance of one character (a Unicode code point) in points.
    double advanceOf(char32_t character) const;

    std::string className() const override { return "UIFont"; }
    std::string description() const override;

private:
    std::string name_;
    double pointSize_;
};
