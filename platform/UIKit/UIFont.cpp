#include "UIFont.h"

#include <cmath>

#include "NSString.h"

namespace {
// Advances of the printable ASCII characters (space to tilde) in thousandths of an em.
const short kRegular[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   // space to /
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556,                                 // 0 to 9
    278, 278, 584, 584, 584, 556, 1015,                                               // : to @
    667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667,   // A to P
    778, 722, 667, 611, 722, 667, 944, 667, 667, 611,                                 // Q to Z
    278, 278, 278, 469, 556, 333,                                                     // [ to `
    556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556,   // a to p
    556, 333, 500, 278, 556, 500, 722, 500, 500, 500,                                 // q to z
    334, 260, 334, 584,                                                               // { to ~
};
}  // namespace

std::shared_ptr<UIFont> UIFont::fontWithNameSize(const std::string& name, double size) {
    return std::make_shared<UIFont>(name, size);
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(double size) { return fontWithNameSize("Helvetica", size); }
std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(double size) { return fontWithNameSize("Helvetica-Bold", size); }

bool UIFont::isBold() const { return name_.find("Bold") != std::string::npos; }

double UIFont::lineHeight() const { return std::ceil(pointSize_ * 1.2); }

double UIFont::advanceOf(char32_t c) const {
    double em = 556;   // letters outside ASCII: the width of a lower-case letter
    if (c >= 0x20 && c < 0x7f) em = kRegular[c - 0x20];
    else if (c == '\t') em = 4 * 278;
    if (isBold()) em *= 1.06;
    return em * pointSize_ / 1000.0;
}

std::string UIFont::description() const {
    return NSString::stringWithFormat("<UIFont: %@ %g>", name_, pointSize_);
}
