#include "NSNumberFormatter.h"

#include <cctype>
#include <cstdlib>

std::shared_ptr<NSNumber> NSNumberFormatter::numberFromString(const std::string& text) const {
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string digits;
    bool any = false, point = false;
    for (size_t i = start; i < end; ++i) {
        char c = text[i];
        if ((c == '-' || c == '+') && i == start) digits += c;
        else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            any = true;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else if (c == ',' && style_ == Style::Decimal && !point && any) {
            continue;
        } else {
            return nullptr;
        }
    }
    if (!any) return nullptr;
    if (!point) {
        errno = 0;
        long long v = std::strtoll(digits.c_str(), nullptr, 10);
        if (errno == 0) return NSNumber::make(v);
    }
    return NSNumber::make(std::strtod(digits.c_str(), nullptr));
}

std::string NSNumberFormatter::stringFromNumber(const std::shared_ptr<NSNumber>& number) const {
    return number ? number->description() : "";
}
