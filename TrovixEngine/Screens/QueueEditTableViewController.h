#pragma once
// The editor of one queued file. Its class operations give the artwork files of images picked
// from the photo library (+Artwork.cpp).
#include <memory>
#include <optional>
#include <string>

#include "NSURL.h"
#include "UIImage.h"
#include "UITableViewController.h"

class QueueEditTableViewController : public UITableViewController {
public:
    // The JPEG file of a picked photo-library image in the images folder, named after the asset
    // URL's query. Low quality reuses the file that is there; high quality loads the image
    // again. The file may be missing; nil for a URL without a query.
    static std::optional<std::string> saveImageFromAssetUrlWithHighQualityAndReloading(const std::shared_ptr<NSURL>& assetURL,
                                                                                       bool highQuality);
    // The photo-library image of an asset URL; nil when there is none, access is denied, or no
    // answer comes within kPhotoLibraryWaitLimit seconds of the clock. Any thread, the main one
    // included: the library answers elsewhere.
    static std::shared_ptr<UIImage> imageFromAssetUrl(const std::shared_ptr<NSURL>& assetURL);
    static constexpr double kPhotoLibraryWaitLimit = 5.0;

    std::string className() const override { return "QueueEditTableViewController"; }
};
