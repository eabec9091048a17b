#pragma once
// Images: from a file, from data, by name in a bundle, or from decoded or drawn pixels. The bytes are
// kept as they came; the size is read from them. JPEG and PNG representations re-encode the
// pixels.
#include <string>

#include "CGGeometry.h"
#include "CGImage.h"
#include "NSData.h"

class NSBundle;

class UIImage : public NSObject {
public:
    // Nil when the data is not an image that can be decoded.
    static std::shared_ptr<UIImage> imageWithData(const std::shared_ptr<NSData>& data);
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& devicePath);
    // A PNG of the main bundle by name ("Icon" or "Icon.png"), with "@2x" variants.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // An image of decoded pixels at a scale (its size is the pixels divided by the scale); nil
    // for a nil bitmap or a scale that is not positive.
    static std::shared_ptr<UIImage> imageWithCGImage(const std::shared_ptr<::CGImage>& image, double scale = 1);

    CGSize size() const { return size_; }    // in points
    double scale() const { return scale_; }
    // The bytes it was made from; nil for an image made from pixels.
    const std::shared_ptr<NSData>& data() const { return data_; }
    // Its pixels: the bitmap it was made from, or its bytes decoded (nil when they do not decode).
    std::shared_ptr<::CGImage> CGImage() const;
    // The device path it came from, "" when made from data.
    const std::string& sourcePath() const { return sourcePath_; }

    std::string className() const override { return "UIImage"; }

    UIImage(std::shared_ptr<NSData> data, CGSize pixelSize, double scale, std::string sourcePath)
        : data_(std::move(data)), size_{pixelSize.width / scale, pixelSize.height / scale}, scale_(scale),
          sourcePath_(std::move(sourcePath)) {}

private:
    std::shared_ptr<NSData> data_;
    std::shared_ptr<::CGImage> bitmap_;
    CGSize size_;
    double scale_ = 1;
    std::string sourcePath_;
};

// JPEG at a quality from 0 to 1; nil when the image cannot be encoded.
std::shared_ptr<NSData> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality);
std::shared_ptr<NSData> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
