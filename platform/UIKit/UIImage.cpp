/*
 * Makes images from encoded data, files, bundle names or finished bitmaps, and encodes them to
 * JPEG or PNG. An image from data keeps the bytes and is decoded when CGImage() is called; one
 * from a bitmap holds the bitmap and no data. Both encoders take their pixels from CGImage(), and
 * an image that can't be read or encoded comes back as null.
 */
#include "UIImage.h"

#include <stb/stb_image_write.h>

#include <vector>

#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSString.h"

namespace {
double scaleOfName(const std::string& path) {
    std::string base = NSString::stringByDeletingPathExtension(NSString::lastPathComponent(path));
    if (NSString::hasSuffix(base, "@3x")) return 3;
    if (NSString::hasSuffix(base, "@2x")) return 2;
    return 1;
}

bool imageInfo(const std::vector<uint8_t>& bytes, int* w, int* h, int* channels) {
    return CGImage::sizeOfEncoded(bytes, w, h, channels);
}

// Reads just the dimensions, so bytes whose size can't be read give null here, while the pixels
// are left to CGImage(). The size passed on is in pixels, with the scale beside it.
std::shared_ptr<UIImage> decode(const std::shared_ptr<NSData>& data, double scale, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    if (!data || !imageInfo(data->bytes(), &w, &h, &channels)) return nullptr;
    return std::make_shared<UIImage>(data, CGSizeMake(w, h), scale, path);
}

// Write callback for stb, which may deliver one encoded image in several chunks, so each is added
// to the end of the vector behind context.
void append(void* context, void* bytes, int size) {
    auto out = static_cast<std::vector<uint8_t>*>(context);
    auto p = static_cast<uint8_t*>(bytes);
    out->insert(out->end(), p, p + size);
}

template <class Encode> std::shared_ptr<NSData> reencode(const std::shared_ptr<UIImage>& image, Encode encode) {
    auto bitmap = image ? image->CGImage() : nullptr;
    if (!bitmap) return nullptr;
    std::vector<uint8_t> out;
    // The encoders only read the pixels.
    auto pixels = const_cast<unsigned char*>(bitmap->pixels().data());
    // An encoder that reports success but writes no bytes counts as a failure too.
    if (!encode(&out, bitmap->width(), bitmap->height(), bitmap->components(), pixels) || out.empty()) return nullptr;
    return NSData::make(std::move(out));
}
}  // namespace

std::shared_ptr<UIImage> UIImage::imageWithCGImage(const std::shared_ptr<::CGImage>& bitmap, double scale) {
    // Written as !(scale > 0) so that NaN is refused along with zero and negative scales.
    if (!bitmap || !(scale > 0)) return nullptr;
    auto image = std::make_shared<UIImage>(nullptr, CGSizeMake(bitmap->width(), bitmap->height()), scale, "");
    image->bitmap_ = bitmap;
    return image;
}

std::shared_ptr<::CGImage> UIImage::CGImage() const {
    if (bitmap_) return bitmap_;
    // Decoded anew at each call with no result kept, so a caller that needs the bitmap repeatedly
    // does better to hold on to it.
    return data_ ? ::CGImage::decode(data_->bytes()) : nullptr;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::shared_ptr<NSData>& data) { return decode(data, 1, ""); }

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& devicePath) {
    return decode(NSData::dataWithContentsOfFile(devicePath), scaleOfName(devicePath), devicePath);
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    auto bundle = NSBundle::mainBundle();
    if (!bundle) return nullptr;
    std::string base = NSString::pathExtension(name).empty() ? name : NSString::stringByDeletingPathExtension(name);
    // The @2x file is preferred whatever the screen's scale; one that is found but can't be read
    // falls through to the plain file.
    for (const std::string& candidate : {base + "@2x", base})
        if (auto path = bundle->pathForResource(candidate, "png"); !path.empty())
            if (auto image = imageWithContentsOfFile(path)) return image;
    return nullptr;
}

std::shared_ptr<NSData> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality) {
    // Maps quality 0 to 1 onto stb's 1 to 100, to the nearest whole number: 0.756 gives 76, 0 is
    // raised to 1 and 1.5 is lowered to 100.
    int q = static_cast<int>(quality * 100 + 0.5);
    if (q < 1) q = 1;
    if (q > 100) q = 100;
    return reencode(image, [q](std::vector<uint8_t>* out, int w, int h, int channels, unsigned char* pixels) {
        return stbi_write_jpg_to_func(append, out, w, h, channels, pixels, q) != 0;
    });
}

std::shared_ptr<NSData> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    // Pixels without bytes (drawn or picked) go through cairo's PNG writer.
    if (image && !image->data())
        if (auto bitmap = image->CGImage()) return bitmap->PNGData();
    return reencode(image, [](std::vector<uint8_t>* out, int w, int h, int channels, unsigned char* pixels) {
        // The last argument is the row stride in bytes: rows follow each other without padding, 40
        // bytes for 10 pixels of 4 components.
        return stbi_write_png_to_func(append, out, w, h, channels, pixels, w * channels) != 0;
    });
}
