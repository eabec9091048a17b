/*
 * Answers an asset's properties from its stored fields and builds a new representation, sharing
 * the URL, on every request.
 */
#include "ALAsset.h"

#include "NSString.h"

std::shared_ptr<ALAssetRepresentation> ALAsset::defaultRepresentation() const {
    return std::make_shared<ALAssetRepresentation>(photoPath_, url_);
}

id ALAsset::valueForProperty(const std::string& property) const {
    if (property == ALAssetPropertyAssetURL) return url_;
    if (property == ALAssetPropertyType) return NSStr(ALAssetTypePhoto);
    return nullptr;
}
