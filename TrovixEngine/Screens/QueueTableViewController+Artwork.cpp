// The artwork files of queued files: the tag's artwork, the app's iTunesArtwork copy or its
// icon, in the images folder. File names are made of outside texts (album, file name, bundle
// identifier), each escaped so that the name stays one path component of that folder.
#include "QueueTableViewController.h"

#include "AppDelegate.h"
#include "FileNameComponent.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSString.h"
#include "QueuedAudioFile.h"
#include "TemporaryFolders.h"
#include "TrovixApp.h"
#include "UIImage.h"

namespace {

bool fileExists(const std::string& path) {
    bool isFolder = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &isFolder) && !isFolder;
}

std::optional<std::string> bundleIDOf(const std::shared_ptr<QueuedAudioFile>& file) {
    auto app = file ? file->trovixApp() : nullptr;
    auto identifier = app ? app->bundleID() : std::nullopt;
    if (!identifier || identifier->empty()) return std::nullopt;
    return identifier;
}

bool isSystemApp(const std::string& bundleID) {
    auto list = AppDelegate::appList();
    auto flag = list ? cast<NSNumber>(list->valueForKeyForDisplayIdentifier("isSystemApplication", bundleID)) : nullptr;
    return flag && flag->boolValue();
}

std::optional<std::string> firstArtworkIn(const std::string& folder) {
    for (const char* name : {"iTunesArtwork@2x.png", "iTunesArtwork@2x", "iTunesArtwork.png", "iTunesArtwork"}) {
        std::string path = NSString::stringByAppendingPathComponent(folder, name);
        if (fileExists(path)) return path;
    }
    return std::nullopt;
}

std::string errorInfo(const std::shared_ptr<NSError>& error) {
    return error ? NSString::textOf(error->userInfo()) : "(null)";
}

}  // namespace

std::optional<std::string> QueueTableViewController::getiTunesArtworkPathFromTrovixFile(const std::shared_ptr<QueuedAudioFile>& file) {
    auto bundleID = bundleIDOf(file);
    if (!bundleID || isSystemApp(*bundleID)) return std::nullopt;
    if (auto holder = getAppPathFromTrovixFileIncludingApp(file, false); holder && !holder->empty())
        if (auto found = firstArtworkIn(*holder)) return found;
    auto bundle = getAppPathFromTrovixFileIncludingApp(file, true);
    if (!bundle || bundle->empty()) return std::nullopt;
    if (auto found = firstArtworkIn(*bundle)) return found;
    return NSString::stringByAppendingPathComponent(*bundle, "iTunesArtwork");
}

std::optional<std::string> QueueTableViewController::saveArtworkForFileWithHighQualityAndReloading(
    const std::shared_ptr<QueuedAudioFile>& file, bool highQuality) {
    if (!file) return std::nullopt;
    double quality = highQuality ? 1.0 : 0.1;
    auto images = TemporaryFolders::imagesFolder();
    if (!images) return std::nullopt;
    auto files = NSFileManager::defaultManager();

    auto tag = file->id3tag();
    std::string album = tag ? tag->album().value_or("") : "";
    std::string tagArtwork = *images + FileNameComponent::fitted(FileNameComponent::escape(album) +
                                                                 FileNameComponent::escape(file->fileName().value_or("")) + ".jpg");
    if (highQuality && fileExists(tagArtwork)) {
        std::shared_ptr<NSError> error;
        if (!files->removeItemAtPath(tagArtwork, &error)) NSLog("Could not remove old files. Error:%@", error);
    }
    if (fileExists(tagArtwork)) return tagArtwork;
    auto url = getURLFromQueuedAudioFile(file);
    if (url && ID3TagParser::saveArtworksForFileAtPathToPathWithQuality(url->path(), tagArtwork, quality)) return tagArtwork;

    auto bundleID = bundleIDOf(file);
    if (!bundleID) return tagArtwork;   // no app: no file there
    std::string icon = *images + FileNameComponent::fitted(FileNameComponent::escape(*bundleID) + ".jpg");
    if (!highQuality && fileExists(icon)) return icon;

    auto iTunesArtwork = getiTunesArtworkPathFromTrovixFile(file);
    if (iTunesArtwork && fileExists(*iTunesArtwork)) {
        std::string copy = *images + FileNameComponent::fitted(FileNameComponent::escape(*bundleID) + ".png");
        if (!highQuality && fileExists(copy)) return copy;
        std::shared_ptr<NSError> error;
        if (fileExists(copy) && !files->removeItemAtPath(copy, &error))
            NSLog("Delete file error %@, %@", error, errorInfo(error));
        error = nullptr;
        if (!files->copyItemAtPath(*iTunesArtwork, copy, &error)) NSLog("Copy file error %@, %@", error, errorInfo(error));
        return copy;
    }

    auto list = AppDelegate::appList();
    auto image = list ? list->iconOfSizeForDisplayIdentifier(ALApplicationIconSizeLarge, *bundleID) : nullptr;
    if (!image && list) image = list->iconOfSizeForDisplayIdentifier(ALApplicationIconSizeSmall, *bundleID);
    if (auto jpeg = image ? UIImageJPEGRepresentation(image, quality) : nullptr) jpeg->writeToFile(icon, true);
    return icon;
}

std::shared_ptr<NSURL> QueueTableViewController::getURLFromQueuedAudioFile(const std::shared_ptr<QueuedAudioFile>& file) {
    if (!file) return nullptr;
    return NSURL::fileURLWithPath(NSString::stringWithFormat("%@/%@", file->filePath().value_or(""), file->fileName().value_or("")));
}
