/*
 * Pairs a photo's file path with its URL. The image work is left to the representation made from
 * the two, and nothing here opens the file, so an asset can outlive the photo it stands for.
 */
#pragma once
// A photo of the library.
#include <string>

#include "ALAssetRepresentation.h"

inline const char* const ALAssetPropertyAssetURL = "ALAssetPropertyAssetURL";
inline const char* const ALAssetPropertyType = "ALAssetPropertyType";
inline const char* const ALAssetTypePhoto = "ALAssetTypePhoto";

class ALAsset : public NSObject {
public:
    ALAsset(std::string photoPath, std::shared_ptr<NSURL> url) : photoPath_(std::move(photoPath)), url_(std::move(url)) {}

    std::shared_ptr<ALAssetRepresentation> defaultRepresentation() const;
    // ALAssetPropertyAssetURL (the URL) and ALAssetPropertyType (ALAssetTypePhoto); nil else.
    id valueForProperty(const std::string& property) const;

    std::string className() const override { return "ALAsset"; }

private:
    std::string photoPath_;
    std::shared_ptr<NSURL> url_;
};
