/*
 * Decodes and scales images with stb and carries their pixels to and from cairo's ARGB32 surfaces.
 * Decoding first reads the claimed size, so an image that is too large is refused before its
 * pixels are loaded. On the way out pixelAt widens any component count to RGBA, createCairoSurface
 * packs that into cairo's words and PNGData has cairo write them. cairo multiplies colour by alpha
 * and has its own row stride, so both directions convert the colours and step through the rows by
 * that stride.
 */
#include "CGImage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include <cmath>

bool CGImage::sizeOfEncoded(const std::vector<uint8_t>& bytes, int* width, int* height, int* components) {
    // stb takes the length as an int, so a longer buffer is refused before the casts here and in
    // decode.
    if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), width, height, components)) return false;
    // Widened before multiplying, since two ints could overflow; 8192 by 8192 is exactly
    // kMaxPixels and still passes.
    return *width > 0 && *height > 0 && static_cast<long long>(*width) * *height <= kMaxPixels;
}

std::shared_ptr<CGImage> CGImage::decode(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    if (!sizeOfEncoded(bytes, &w, &h, &channels)) return nullptr;
    // The final 0 asks stb to keep the file's own component count, which it writes to channels.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 0);
    if (!pixels) return nullptr;
    std::vector<uint8_t> copy(pixels, pixels + static_cast<size_t>(w) * h * channels);
    stbi_image_free(pixels);
    return std::make_shared<CGImage>(w, h, channels, std::move(copy));
}

std::shared_ptr<CGImage> CGImage::scaledToFit(int maxSide) {
    int longer = width_ > height_ ? width_ : height_;
    if (maxSide <= 0 || longer <= maxSide) return self<CGImage>();
    // 4000 by 3000 with maxSide 1000 gives a factor of 0.25 and so 1000 by 750.
    double factor = static_cast<double>(maxSide) / longer;
    int w = static_cast<int>(std::lround(width_ * factor)), h = static_cast<int>(std::lround(height_ * factor));
    // A thin image can round to nothing: 3000 by 1 at maxSide 100 gives a height of 0, raised to
    // 1.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * components_);
    if (!stbir_resize_uint8(pixels_.data(), width_, height_, 0, out.data(), w, h, 0, components_)) return nullptr;
    return std::make_shared<CGImage>(w, h, components_, std::move(out));
}

std::array<uint8_t, 4> CGImage::pixelAt(size_t x, size_t y) const {
    if (x >= static_cast<size_t>(width_) || y >= static_cast<size_t>(height_) || components_ < 1) return {0, 0, 0, 0};
    const uint8_t* p = pixels_.data() + (y * static_cast<size_t>(width_) + x) * static_cast<size_t>(components_);
    switch (components_) {
        // One component is grey and two are grey with alpha; without an alpha the pixel is opaque.
        case 1: return {p[0], p[0], p[0], 255};
        case 2: return {p[0], p[0], p[0], p[1]};
        case 3: return {p[0], p[1], p[2], 255};
        default: return {p[0], p[1], p[2], p[3]};
    }
}

std::shared_ptr<CGImage> CGImage::fromCairoSurface(cairo_surface_t* surface) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    // Pending drawing must reach the memory before it is read directly.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        auto row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Dividing by the alpha undoes the multiplication, with a / 2 added to round: 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 gives 0 and avoids the division.
            uint32_t pixel = row[x], a = pixel >> 24;
            // cairo keeps the colour multiplied by the alpha.
            auto straight = [a](uint32_t v) { return static_cast<uint8_t>(a ? (v * 255 + a / 2) / a : 0); };
            rgba.insert(rgba.end(), {straight((pixel >> 16) & 255), straight((pixel >> 8) & 255), straight(pixel & 255),
                                     static_cast<uint8_t>(a)});
        }
    }
    return std::make_shared<CGImage>(w, h, 4, std::move(rgba));
}

cairo_surface_t* CGImage::createCairoSurface() const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    // A failed surface is returned as it is, not as null, so the caller checks its status and
    // still destroys it.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    auto stride = static_cast<size_t>(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < height_; ++y) {
        auto row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width_; ++x) {
            auto p = pixelAt(static_cast<size_t>(x), static_cast<size_t>(y));
            uint32_t a = p[3];
            // Rounds to the nearest value: 128 at alpha 128 gives 16511 / 255 = 64. The result is
            // never above the alpha, as cairo's format requires.
            auto pre = [a](uint32_t v) { return (v * a + 127) / 255; };
            row[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

namespace {
// cairo calls this once for each chunk of the file, so the bytes are appended.
cairo_status_t appendPNG(void* closure, const unsigned char* bytes, unsigned int length) {
    auto out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), bytes, bytes + length);
    return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::shared_ptr<NSData> CGImage::PNGData() const {
    if (width_ <= 0 || height_ <= 0) return nullptr;
    cairo_surface_t* surface = createCairoSurface();
    std::vector<uint8_t> out;
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png_stream(surface, appendPNG, &out) == CAIRO_STATUS_SUCCESS && !out.empty();
    cairo_surface_destroy(surface);
    return ok ? NSData::make(std::move(out)) : nullptr;
}
