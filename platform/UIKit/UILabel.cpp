#include "UILabel.h"

#include <cmath>

CGSize UILabel::sizeThatFits(CGSize size) const {
    CGSize limit = size;
    if (numberOfLines_ > 0) {
        double h = font_->lineHeight() * static_cast<double>(numberOfLines_);
        limit.height = limit.height > 0 ? std::fmin(limit.height, h) : h;
    }
    NSLineBreakMode mode = numberOfLines_ == 1 ? NSLineBreakByClipping : NSLineBreakByWordWrapping;
    return NSStringDrawing::sizeWithFont(text_, font_, limit, mode);
}
