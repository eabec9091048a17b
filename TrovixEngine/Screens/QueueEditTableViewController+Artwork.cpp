// Picked artwork: photo-library images by asset URL, and their JPEG files in the images folder,
// named after the URL's query.
#include "QueueEditTableViewController.h"

#include <mutex>

#include "ALAssetsLibrary.h"
#include "DispatchSemaphore.h"
#include "FileNameComponent.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "TemporaryFolders.h"
#include "UIImage.h"

namespace {
// What one request to the photo library answered; a late answer finds the waiter gone.
struct PhotoAnswer {
    // Guards the two members below, which the waiting thread and the library's answer both touch.
    std::mutex mutex;
    std::shared_ptr<UIImage> image;
    bool abandoned = false;
};
}  // namespace

// Turns an asynchronous request into a blocking call, for at most kPhotoLibraryWaitLimit seconds.
// Null means no asset, a failure or no answer in time.
std::shared_ptr<UIImage> QueueEditTableViewController::imageFromAssetUrl(const std::shared_ptr<NSURL>& assetURL) {
    // Shared with the blocks, because an answer may come after this function has returned.
    auto answer = std::make_shared<PhotoAnswer>();
    auto answered = dispatch_semaphore_create(0);
    // The library answers on a queue of its own, so that a waiting main thread gets its answer.
    dispatch_async(dispatch_get_global_queue(DispatchQueue::Priority::Default), [assetURL, answer, answered] {
        auto library = std::make_shared<ALAssetsLibrary>();
        library->assetForURLResultBlockFailureBlock(
            assetURL,
            [library, answer, answered](const std::shared_ptr<ALAsset>& asset) {
                auto image = asset ? UIImage::imageWithCGImage(asset->defaultRepresentation()->fullScreenImage()) : nullptr;
                {
                    std::lock_guard<std::mutex> lock(answer->mutex);
                    // After a timeout nobody reads the image, so it is not stored.
                    if (!answer->abandoned) answer->image = image;
                }
                // Signalled for a missing asset too, or the waiter would sit out the whole limit.
                dispatch_semaphore_signal(answered);
            },
            [library, answered](const std::shared_ptr<NSError>& error) {
                NSLog("Can't get image - %@", error ? error->localizedDescription() : std::string("(null)"));
                dispatch_semaphore_signal(answered);
            });
    });
    if (dispatch_semaphore_wait(answered, kPhotoLibraryWaitLimit) != 0) {
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->abandoned = true;
        NSLog("No answer from the photo library for %@ within %i s", assetURL, static_cast<int>(kPhotoLibraryWaitLimit));
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(answer->mutex);
    return answer->image;
}

std::optional<std::string> QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(
    const std::shared_ptr<NSURL>& assetURL, bool highQuality) {
    if (!assetURL || assetURL->query().empty()) return std::nullopt;
    std::string name = assetURL->query() + ".jpg";
    std::string kept;
    // The query "id=AB&ext=JPG" becomes "idABextJPG.jpg" before escaping and fitting.
    for (char c : name)
        if (c != '&' && c != '=') kept += c;
    auto images = TemporaryFolders::imagesFolder();
    if (!images) return std::nullopt;
    std::string path = *images + FileNameComponent::fitted(FileNameComponent::escape(kept));
    bool isFolder = false;
    // The quality is not part of the name: a low-quality call accepts whatever file exists, while
    // a high-quality call fetches the image again and overwrites it.
    if (highQuality || !NSFileManager::defaultManager()->fileExistsAtPath(path, &isFolder)) {
        auto image = imageFromAssetUrl(assetURL);
        // Without an image nothing is written, yet the path is still returned, so a path is no
        // proof that the file exists.
        if (auto jpeg = image ? UIImageJPEGRepresentation(image, highQuality ? 1.0 : 0.1) : nullptr) jpeg->writeToFile(path, true);
    }
    return path;
}
