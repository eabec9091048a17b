#pragma once
// Reads numbers from texts: the whole text must be a number (blanks around it allowed). The
// decimal style also takes grouping separators. The locale is the process's ("." decimal).
#include <string>

#include "NSNumber.h"

class NSNumberFormatter : public NSObject {
public:
    enum class Style { None, Decimal };
    void setNumberStyle(Style style) { style_ = style; }
    std::shared_ptr<NSNumber> numberFromString(const std::string& text) const;
    std::string stringFromNumber(const std::shared_ptr<NSNumber>& number) const;
    std::string className() const override { return "NSNumberFormatter"; }

private:
    Style style_ = Style::None;
};
