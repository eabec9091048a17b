#include "CGImage.h"

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>

#include <cmath>

bool CGImage::sizeOfEncoded(const std::vector<uint8_t>& bytes, int* width, int* height, int* components) {
    if (bytes.empty() || bytes.size() > 0x7fffffff) return false;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), width, height, components)) return false;
    return *width > 0 && *height > 0 && static_cast<long long>(*width) * *height <= kMaxPixels;
}

std::shared_ptr<CGImage> CGImage::decode(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0, channels = 0;
    if (!sizeOfEncoded(bytes, &w, &h, &channels)) return nullptr;
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 0);
    if (!pixels) return nullptr;
    std::vector<uint8_t> copy(pixels, pixels + static_cast<size_t>(w) * h * channels);
    stbi_image_free(pixels);
    return std::make_shared<CGImage>(w, h, channels, std::move(copy));
}

std::shared_ptr<CGImage> CGImage::scaledToFit(int maxSide) {
    int longer = width_ > height_ ? width_ : height_;
    if (maxSide <= 0 || longer <= maxSide) return self<CGImage>();
    double factor = static_cast<double>(maxSide) / longer;
    int w = static_cast<int>(std::lround(width_ * factor)), h = static_cast<int>(std::lround(height_ * factor));
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * components_);
    if (!stbir_resize_uint8(pixels_.data(), width_, height_, 0, out.data(), w, h, 0, components_)) return nullptr;
    return std::make_shared<CGImage>(w, h, components_, std::move(out));
}
