/*
 * Wraps a cairo image surface and its drawing context as a bitmap, with C-style drawing calls on
 * top. makeBitmap creates the pair and the destructor releases it. The drawing calls ignore a null
 * context and act on cairo's current state, so transform, clip and fill color last until the
 * matching restore.
 */
#include "CGContext.h"

namespace {
// The largest bitmap made: a few bytes of a size may ask for any number of pixels.
constexpr size_t kMaxPixels = size_t(1) << 26;
}  // namespace

std::shared_ptr<CGContext> CGContext::makeBitmap(size_t widthPixels, size_t heightPixels) {
    // Bounding each side first keeps the product from overflowing and the int casts exact; 8192 x
    // 8192 is exactly kMaxPixels and passes, 8193 x 8192 does not.
    if (widthPixels == 0 || heightPixels == 0 || widthPixels > 32767 || heightPixels > 32767 ||
        widthPixels * heightPixels > kMaxPixels)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(widthPixels), static_cast<int>(heightPixels));
    // On failure cairo returns an error surface rather than null, so the status has to be asked.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    return std::make_shared<CGContext>(surface, cr);
}

CGContext::~CGContext() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

size_t CGContext::width() const { return static_cast<size_t>(cairo_image_surface_get_width(surface_)); }
size_t CGContext::height() const { return static_cast<size_t>(cairo_image_surface_get_height(surface_)); }

std::shared_ptr<CGImage> CGContext::makeImage() const { return CGImage::fromCairoSurface(surface_); }

void CGContextSaveGState(const CGContextRef& c) {
    if (c) cairo_save(c->cairo());
}
void CGContextRestoreGState(const CGContextRef& c) {
    // Needs an earlier save: an unmatched cairo_restore puts the cairo context in an error state,
    // and later drawing does nothing.
    if (c) cairo_restore(c->cairo());
}
void CGContextTranslateCTM(const CGContextRef& c, double tx, double ty) {
    if (c) cairo_translate(c->cairo(), tx, ty);
}
void CGContextRotateCTM(const CGContextRef& c, double radians) {
    if (c) cairo_rotate(c->cairo(), radians);
}
void CGContextScaleCTM(const CGContextRef& c, double sx, double sy) {
    if (c) cairo_scale(c->cairo(), sx, sy);
}
void CGContextSetRGBFillColor(const CGContextRef& c, double red, double green, double blue, double alpha) {
    if (c) cairo_set_source_rgba(c->cairo(), red, green, blue, alpha);
}
void CGContextFillRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    cairo_rectangle(c->cairo(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_fill(c->cairo());
}
void CGContextClipToRect(const CGContextRef& c, CGRect rect) {
    if (!c) return;
    cairo_rectangle(c->cairo(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // Intersects with the clip already set, so a clip can only shrink until a restore.
    cairo_clip(c->cairo());
}

void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image) {
    // A zero side would make the scale below non-invertible, which cairo treats as an error.
    if (!c || !image || image->width() <= 0 || image->height() <= 0 || rect.size.width == 0 || rect.size.height == 0) return;
    cairo_surface_t* surface = image->createCairoSurface();
    cairo_t* cr = c->cairo();
    cairo_save(cr);
    // Bottom-up: the image's top row goes to the rectangle's largest y.
    cairo_translate(cr, rect.origin.x, rect.origin.y + rect.size.height);
    // With y 10, height 50 and a 100-row image, the origin is at 60 and the scale -0.5: row 0
    // lands at 60, the bottom edge at 10.
    cairo_scale(cr, rect.size.width / static_cast<double>(image->width()), -rect.size.height / static_cast<double>(image->height()));
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, static_cast<double>(image->width()), static_cast<double>(image->height()));
    cairo_fill(cr);
    // Also brings back the fill color that the image replaced as source.
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

CGImageRef CGBitmapContextCreateImage(const CGContextRef& c) { return c ? c->makeImage() : nullptr; }
