/*
 * Makes assets from URLs; one that is not a file URL gets an empty device path.
 */
#include "AVURLAsset.h"

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURLOptions(const std::shared_ptr<NSURL>& url,
                                                               const std::shared_ptr<NSDictionary>&) {
    if (!url) return nullptr;
    return std::make_shared<AVURLAsset>(url, url->isFileURL() ? url->path() : std::string());
}
