#include "CALayer.h"

#include "ViewRenderer.h"

void CALayer::renderInContext(const CGContextRef& context) const {
    if (view_) ViewRenderer::render(*view_, context);
}
