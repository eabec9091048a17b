#pragma once
// The editor of one queued file, pushed by a double tap on the Queue tab. It works on the
// queue screen's serial queue and background context: its helper lists the one record. Its
// class operations give the artwork files of images picked from the photo library
// (+Artwork.cpp).
#include <memory>
#include <optional>
#include <string>

#include "CoreDataHelper.h"
#include "DispatchQueue.h"
#include "NSURL.h"
#include "QueuedAudioFile.h"
#include "UIImage.h"
#include "UITableViewController.h"

class QueueEditTableViewController : public UITableViewController {
public:
    // Empty the fields, and fill them from qTrovixFile (on the queue).
    virtual void clearFields();
    virtual void initFields();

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

    std::shared_ptr<DispatchQueue> queueProcessing() const { return queueProcessing_; }
    void setQueueProcessing(std::shared_ptr<DispatchQueue> queue) { queueProcessing_ = std::move(queue); }
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground() const { return coreDataHelperBackground_; }
    void setCoreDataHelperBackground(std::shared_ptr<CoreDataHelper> helper) { coreDataHelperBackground_ = std::move(helper); }
    std::shared_ptr<QueuedAudioFile> qTrovixFile() const { return qTrovixFile_; }
    void setQTrovixFile(std::shared_ptr<QueuedAudioFile> file) { qTrovixFile_ = std::move(file); }

    std::string className() const override { return "QueueEditTableViewController"; }

private:
    std::shared_ptr<DispatchQueue> queueProcessing_;
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground_;
    std::shared_ptr<QueuedAudioFile> qTrovixFile_;
};
