#pragma once
// Image contexts: a stack of bitmap contexts per thread. A context of a size in points at a
// scale has size x scale pixels (to the nearest whole pixel) and a transform that draws in
// points from the top-left corner.
#include <memory>

#include "CGContext.h"
#include "UIImage.h"

// Scale 0 is the main screen's. A size of no pixels pushes a context of its own that draws
// nothing (the current context is then nil) and logs the failure.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, double scale);
// At scale 1.
void UIGraphicsBeginImageContext(CGSize size);
CGContextRef UIGraphicsGetCurrentContext();
// What the current context holds, as an image of its scale; nil without a context.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();
