#pragma once
// Affine transforms as the platform writes them: [a b 0; c d 0; tx ty 1], a point (x, y)
// going to (a x + c y + tx, b x + d y + ty).
#include <cmath>

#include "CGGeometry.h"

struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
inline const CGAffineTransform CGAffineTransformIdentity{};
inline CGAffineTransform CGAffineTransformMakeRotation(double angle) {
    return {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
inline CGAffineTransform CGAffineTransformMakeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// The smallest rectangle that holds the transformed corners.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    CGPoint corners[] = {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (CGPoint corner : corners) {
        CGPoint p = CGPointApplyAffineTransform(corner, t);
        x0 = std::fmin(x0, p.x);
        y0 = std::fmin(y0, p.y);
        x1 = std::fmax(x1, p.x);
        y1 = std::fmax(y1, p.y);
    }
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}
