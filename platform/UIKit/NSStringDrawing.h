#pragma once
// Measuring text as it would be drawn: the size a text takes in a font, wrapped within a
// width and cut at a height, by the line-break mode.
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "UIFont.h"

enum NSLineBreakMode : long {
    NSLineBreakByWordWrapping = 0,
    NSLineBreakByCharWrapping = 1,
    NSLineBreakByClipping = 2,
    NSLineBreakByTruncatingHead = 3,
    NSLineBreakByTruncatingTail = 4,
    NSLineBreakByTruncatingMiddle = 5,
};
using UILineBreakMode = NSLineBreakMode;

class NSStringDrawing {
public:
    // sizeWithFont:constrainedToSize:lineBreakMode: — whole points, never wider than the
    // width nor higher than the height allows (at least one line is measured when the height
    // holds one). An empty text measures 0 by 0.
    static CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font, CGSize constrained,
                               NSLineBreakMode mode = NSLineBreakByWordWrapping);
    // The text on one line, unwrapped.
    static CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font);
    // The lines the text breaks into within a width (no height limit).
    static std::vector<std::string> lines(const std::string& text, const std::shared_ptr<UIFont>& font, double width,
                                          NSLineBreakMode mode);
    static double widthOf(const std::string& text, const std::shared_ptr<UIFont>& font);
};
