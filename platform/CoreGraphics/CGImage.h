#pragma once
// A bitmap image: decoded pixels, 8 bits per component, 1 to 4 components a pixel, rows
// without padding. Drawing code takes it to and from cairo's image surfaces.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "NSData.h"

class CGImage : public NSObject {
public:
    CGImage(int width, int height, int components, std::vector<uint8_t> pixels)
        : width_(width), height_(height), components_(components), pixels_(std::move(pixels)) {}

    // The pixels of encoded image bytes (JPEG, PNG, GIF, BMP, ...); nil when they do not decode or
    // claim more than 64 Mi pixels.
    static std::shared_ptr<CGImage> decode(const std::vector<uint8_t>& bytes);
    // The width and height that encoded bytes claim, without decoding them; false when they are
    // not an image of a supported size.
    static bool sizeOfEncoded(const std::vector<uint8_t>& bytes, int* width, int* height, int* components);

    // The image scaled down, keeping its shape, so that its longer side is at most maxSide
    // pixels; the image itself when it fits already (never scaled up).
    std::shared_ptr<CGImage> scaledToFit(int maxSide);

    int width() const { return width_; }
    int height() const { return height_; }
    int components() const { return components_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The pixel at a place as red, green, blue and alpha (0 to 255); transparent outside.
    std::array<uint8_t, 4> pixelAt(size_t x, size_t y) const;

    // The pixels of a cairo image surface (RGBA); nil for a surface that is not one.
    static std::shared_ptr<CGImage> fromCairoSurface(cairo_surface_t* surface);
    // A new cairo image surface of the pixels (the caller destroys it).
    cairo_surface_t* createCairoSurface() const;
    // The image as a PNG file, written by cairo; nil when it cannot be written.
    std::shared_ptr<NSData> PNGData() const;

    std::string className() const override { return "CGImage"; }

    static constexpr long long kMaxPixels = 1LL << 26;

private:
    int width_, height_, components_;
    std::vector<uint8_t> pixels_;
};

using CGImageRef = std::shared_ptr<CGImage>;
inline size_t CGImageGetWidth(const CGImageRef& image) { return image ? size_t(image->width()) : 0; }
inline size_t CGImageGetHeight(const CGImageRef& image) { return image ? size_t(image->height()) : 0; }
