// Preparing a queued file for import: its audio copied or converted (AAC in M4A, tones trimmed
// to the set length) into a folder of its own inside the audio folder, and its import record
// filled. A preparation never hands over a file left by an earlier one: when the copy or the
// conversion fails there is no prepared file, and the run counts a problem.
#include "QueueTableViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "AVFoundation.h"
#include "CFUUID.h"
#include "Clock.h"
#include "DispatchSemaphore.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "NSDate.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSNumberFormatter.h"
#include "NSString.h"
#include "NSUserDefaults.h"
#include "QueueEditTableViewController.h"
#include "QueuedAudioFile.h"
#include "SSDownloadMetadata.h"
#include "TemporaryFolders.h"

namespace {

bool fileExists(const std::string& path) {
    bool isFolder = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &isFolder) && !isFolder;
}

std::string errorInfo(const std::shared_ptr<NSError>& error) {
    return error ? NSString::textOf(error->userInfo()) : "(null)";
}

// A new folder inside the audio folder for one preparation: no two preparations write the same
// file, and none writes over its own source.
std::optional<std::string> preparationFolder() {
    auto audio = TemporaryFolders::audioFolder();
    if (!audio) return std::nullopt;
    std::string folder = *audio + CFUUIDCreateString(nullptr, CFUUIDCreate(nullptr)) + "/";
    if (!NSFileManager::defaultManager()->createDirectoryAtPath(folder, false, 0755)) return std::nullopt;
    return folder;
}

// Copies source to destination after removing what is there; true when the copy is complete.
bool copyReplacing(const std::string& source, const std::string& destination) {
    auto files = NSFileManager::defaultManager();
    std::shared_ptr<NSError> error;
    if (fileExists(destination) && !files->removeItemAtPath(destination, &error)) {
        NSLog("Could not remove old files. Error:%@", error);
        return false;
    }
    error = nullptr;
    if (!files->copyItemAtPath(source, destination, &error)) {
        NSLog("Copy file error %@, %@", error, errorInfo(error));
        return false;
    }
    return true;
}

bool isYes(const std::shared_ptr<NSNumber>& flag) { return flag && flag->kind() != NSNumber::Kind::Real && flag->longLongValue() == 1; }

}  // namespace

void QueueTableViewController::prepareQueueItemForImportWithMetaDataAndUsingGremlin(const std::shared_ptr<QueuedAudioFile>& item,
                                                                                   const std::shared_ptr<SSDownloadMetadata>& metadata,
                                                                                   const std::shared_ptr<NSArray>& extensions,
                                                                                   bool useGremlin) {
    if (!item || !metadata) return;
    auto source = getURLFromQueuedAudioFile(item);
    auto folder = preparationFolder();
    auto tag = item->id3tag();
    std::optional<std::string> title = tag ? tag->title() : std::nullopt;
    std::string sourcePath = source ? source->path() : "";
    std::string fileName = NSString::lastPathComponent(sourcePath);
    std::string baseName = NSString::stringByDeletingPathExtension(fileName);
    std::string extension = NSString::lowercaseString(NSString::pathExtension(fileName));
    int type = item->queueType() ? item->queueType()->intValue() : -1;

    std::optional<std::string> kind;
    std::optional<std::string> prepared;
    if ((type == 1 || type == 2) && source && folder) {
        kind = type == 1 ? "ringtone" : "tone";
        bool listed = false;
        if (extensions)
            for (const id& object : *extensions) listed = listed || NSString::textOf(object) == extension;
        if (listed && useGremlin) {
            std::string copy = NSString::stringWithFormat("%@%@", *folder, fileName);
            if (copyReplacing(sourcePath, copy)) prepared = copy;
        } else {
            std::string tone = NSString::stringWithFormat("%@%@.m4r", *folder, baseName);
            if (convertAudioToFileTrim(source, NSURL::fileURLWithPath(tone), true)) prepared = tone;
        }
    } else if ((type == 0 || type == 3 || type == 4) && source && folder) {
        if (backgroundUpdateTask() == UIBackgroundTaskInvalid) beginBackgroundUpdateTask();

        // Artwork: none only when the user said so; else the picked image, else the default.
        std::optional<std::string> artwork;
        if (tag && !isYes(tag->noArtwork())) {
            auto picked = tag->artworkFile();
            if (picked && !picked->empty())
                artwork = QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(NSURL::URLWithString(*picked), true);
            else
                artwork = saveArtworkForFileWithHighQualityAndReloading(item, true);
        }
        if (artwork && fileExists(*artwork)) {
            metadata->setThumbnailImageURL(NSURL::fileURLWithPath(*artwork));
            metadata->setFullSizeImageURL(NSURL::fileURLWithPath(*artwork));
        }

        std::string copy = NSString::stringWithFormat("%@%@", *folder, fileName);
        bool copied = copyReplacing(sourcePath, copy);

        kind = type == 0 ? "song" : type == 3 ? "podcast" : "book";
        if (type == 3) metadata->setPodcastEpisodeGUID(CFUUIDCreateString(nullptr, CFUUIDCreate(nullptr)));
        NSNumberFormatter years;
        years.setNumberStyle(NSNumberFormatter::Style::Decimal);
        if (auto year = tag ? tag->year() : std::nullopt)
            if (auto number = years.numberFromString(*year)) metadata->setReleaseYear(number);
        auto recorded = tag ? tag->recordedDate() : std::nullopt;
        if (recorded) metadata->setReleaseDateString(NSStr(*recorded));
        else metadata->setReleaseDateString(NSDate::date());
        metadata->setPurchaseDate(NSDate::date());
        if (tag) {
            metadata->setArtistName(tag->artist());
            metadata->setCollectionName(tag->album());
            metadata->setGenre(tag->genre());
            metadata->setComposerName(tag->composer());
            metadata->setCopyright(tag->copyright());
        }
        double seconds = ID3TagParser::getAudiofileDuration(source);
        if (std::isfinite(seconds)) metadata->setDurationInMilliseconds(NSNumber::make(static_cast<float>(seconds * 1000.0)));

        if (extension != "mp3" && extension != "mp4" && extension != "m4v") {
            std::string destination = NSString::stringWithFormat(type == 0 ? "%@%@.mp4" : "%@%@.m4v", *folder, baseName);
            if (convertAudioToFileTrim(source, NSURL::fileURLWithPath(destination), false)) prepared = destination;
        } else if (copied) {
            prepared = copy;
        }
    }

    if (kind) metadata->setKind(kind);
    metadata->setTitle(title);
    metadata->setSortTitle(title);
    metadata->setIndexInCollection(tag ? tag->trackNumber() : nullptr);
    if (prepared) metadata->setPrimaryAssetURL(NSURL::fileURLWithPath(*prepared));
}

bool QueueTableViewController::convertAudioToFileTrim(const std::shared_ptr<NSURL>& source, const std::shared_ptr<NSURL>& destination,
                                                      bool trim) {
    long long seconds = NSUserDefaults::standardUserDefaults()->integerForKey("ringtoneDurationValue");
    if (!source || !destination) {
        NSLog("error!");
        return false;
    }
    NSFileManager::defaultManager()->removeItemAtURL(destination);
    auto session = AVAssetExportSession::exportSessionWithAssetPresetName(AVAsset::assetWithURL(source), AVAssetExportPresetAppleM4A);
    if (!session) {
        NSLog("error!");
        return false;
    }
    // From 0 to seconds - 0.01 s, in 64 bits; a length past the file's end gives the whole file.
    if (trim && seconds >= 1 && seconds <= std::numeric_limits<int64_t>::max() / 100)
        session->setTimeRange(CMTimeRangeFromTimeToTime(CMTimeMake(0, 100), CMTimeMake(int64_t(seconds) * 100 - 1, 100)));
    session->setOutputURL(destination);
    session->setOutputFileType(AVFileTypeAppleM4A);

    auto ended = dispatch_semaphore_create(0);
    std::weak_ptr<AVAssetExportSession> weak = session;
    session->exportAsynchronouslyWithCompletionHandler([weak, ended] {
        if (auto s = weak.lock(); s && s->status() == AVAssetExportSessionStatusFailed)
            NSLog("AVAssetExportSessionStatusFailed: %@", s->error());
        dispatch_semaphore_signal(ended);
    });

    // The export may take as long as the source plays, and at least a minute.
    double length = CMTimeGetSeconds(AVAsset::assetWithURL(source)->duration());
    double limit = std::isfinite(length) && length > kConversionWaitMinimum ? length : kConversionWaitMinimum;
    if (dispatch_semaphore_wait(ended, limit) != 0) {
        session->cancelExport();
        dispatch_semaphore_wait(ended, kConversionWaitMinimum);
        NSFileManager::defaultManager()->removeItemAtURL(destination);
        NSLog("The conversion of %@ did not end within %i s and was cancelled", source->path(), static_cast<int>(limit));
        return false;
    }
    return session->status() == AVAssetExportSessionStatusCompleted;
}
