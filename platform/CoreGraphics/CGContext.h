#pragma once
// Drawing contexts on cairo. A bitmap context has a size in pixels; its current transform
// starts at the identity with the origin at the top-left corner and y going down (as the
// contexts UIKit makes are set up). Drawing an image follows the platform's bottom-up rule: the
// image's first row goes to the rectangle's largest y, so in a top-down context it shows upside
// down unless the caller flips the transform first.
#include <cairo.h>

#include <memory>

#include "CGGeometry.h"
#include "CGImage.h"

class CGContext : public NSObject {
public:
    // Transparent; nil for a size of no pixels or more than the platform would make.
    static std::shared_ptr<CGContext> makeBitmap(size_t widthPixels, size_t heightPixels);
    ~CGContext() override;

    size_t width() const;
    size_t height() const;
    // For the drawing code of the platform's own classes.
    cairo_t* cairo() const { return cr_; }
    // A copy of the pixels drawn so far.
    std::shared_ptr<CGImage> makeImage() const;

    std::string className() const override { return "CGContext"; }
    CGContext(cairo_surface_t* surface, cairo_t* cr) : surface_(surface), cr_(cr) {}

private:
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

using CGContextRef = std::shared_ptr<CGContext>;

void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);
void CGContextTranslateCTM(const CGContextRef& c, double tx, double ty);
void CGContextRotateCTM(const CGContextRef& c, double radians);
void CGContextScaleCTM(const CGContextRef& c, double sx, double sy);
void CGContextSetRGBFillColor(const CGContextRef& c, double red, double green, double blue, double alpha);
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c);
