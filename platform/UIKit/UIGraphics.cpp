/*
 * Keeps a per-thread stack of bitmap contexts: drawing goes to the top one, whose content must be
 * taken as an image before it is popped. Begin pushes one entry even when no bitmap can be made,
 * so each Begin pairs with one End and a failed inner Begin never exposes the outer context.
 */
#include "UIGraphics.h"

#include <cmath>
#include <vector>

#include "NSLog.h"
#include "UIScreen.h"

namespace {
struct ImageContext {
    CGContextRef context;
    double scale;
};
std::vector<ImageContext>& contexts() {
    thread_local std::vector<ImageContext> stack;
    return stack;
}
}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale) {
    // Zero, negative, infinite and NaN scales all become the main screen's.
    if (scale <= 0 || !std::isfinite(scale)) scale = UIScreen::mainScreen()->scale();
    double w = std::round(size.width * scale), h = std::round(size.height * scale);
    CGContextRef context;
    // The limits apply to pixels after scaling: 10.3 points at scale 2 round to 21, while 0.2
    // points round to 0 and leave the context null. NaN fails these comparisons too, so it never
    // reaches the cast.
    if (w >= 1 && h >= 1 && w <= 32767 && h <= 32767)
        context = CGContext::makeBitmap(static_cast<size_t>(w), static_cast<size_t>(h));
    if (!context) {
        NSLog("UIGraphicsBeginImageContext() failed to allocate a bitmap context: size={%f, %f}, scale=%f", size.width, size.height, scale);
    } else {
        cairo_t* cr = context->cairo();
        if (opaque) {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        cairo_scale(cr, scale, scale);
    }
    contexts().push_back({context, scale});
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

CGContextRef UIGraphicsGetCurrentContext() { return contexts().empty() ? nullptr : contexts().back().context; }

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    if (contexts().empty() || !contexts().back().context) return nullptr;
    const auto& top = contexts().back();
    return UIImage::imageWithCGImage(top.context->makeImage(), top.scale);
}

void UIGraphicsEndImageContext() {
    if (contexts().empty()) {
        NSLog("UIGraphicsEndImageContext() called without a current context");
        return;
    }
    contexts().pop_back();
}
