#pragma once
// One representation of a photo: its file and the images made from it.
#include <string>

#include "CGImage.h"
#include "NSURL.h"

class ALAssetRepresentation : public NSObject {
public:
    ALAssetRepresentation(std::string photoPath, std::shared_ptr<NSURL> url)
        : photoPath_(std::move(photoPath)), url_(std::move(url)) {}

    // The photo scaled down (never up) to fit the main screen's longer side in pixels; nil when
    // the file is gone or does not decode.
    CGImageRef fullScreenImage() const;
    // The photo at its own size; nil as above.
    CGImageRef fullResolutionImage() const;
    std::string filename() const;
    const std::shared_ptr<NSURL>& url() const { return url_; }

    std::string className() const override { return "ALAssetRepresentation"; }

private:
    std::string photoPath_;
    std::shared_ptr<NSURL> url_;
};
