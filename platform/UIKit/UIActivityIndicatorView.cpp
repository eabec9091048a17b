/*
 * Sets the spinner's square size from its style, 37 points for the large one and 20 for the
 * others.
 */
#include "UIActivityIndicatorView.h"

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : style_(style) {
    setActivityIndicatorViewStyle(style);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    double side = style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
    // Resizing from the origin would shift the middle, so the centre is read first and put back.
    CGPoint c = center();
    setFrame(CGRectMake(frame().origin.x, frame().origin.y, side, side));
    if (!(c == CGPoint{})) setCenter(c);
}
