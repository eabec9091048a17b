/*
 * Reads and decodes the photo's file anew on every image call; no result is kept here, so repeated
 * calls repeat the work.
 */
#include "ALAssetRepresentation.h"

#include "NSData.h"
#include "NSString.h"
#include "UIScreen.h"

CGImageRef ALAssetRepresentation::fullResolutionImage() const {
    auto data = NSData::dataWithContentsOfFile(photoPath_);
    return data ? CGImage::decode(data->bytes()) : nullptr;
}

CGImageRef ALAssetRepresentation::fullScreenImage() const {
    auto image = fullResolutionImage();
    if (!image) return nullptr;
    auto screen = UIScreen::mainScreen();
    CGRect bounds = screen->bounds();
    double longer = bounds.size.width > bounds.size.height ? bounds.size.width : bounds.size.height;
    // Points times scale, rounded to the nearest pixel: 480 points at scale 2 give 960.
    return image->scaledToFit(static_cast<int>(longer * screen->scale() + 0.5));
}

std::string ALAssetRepresentation::filename() const { return NSString::lastPathComponent(photoPath_); }
