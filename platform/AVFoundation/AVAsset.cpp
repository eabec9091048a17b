/*
 * Answers questions about a media file from results that are loaded lazily and then kept. Each
 * public getter first calls loadMedia or loadMetadata, and both of these go through loadFile,
 * which resolves the host path and the container kind they share. Each of the three steps has its
 * own once flag, so asking for the duration does not read the metadata, and concurrent callers
 * wait for the first one to finish. The getters read the cached fields without a lock, which holds
 * only because nothing writes them after their step has run.
 */
#include "AVAsset.h"

#include "AVAssetTrack.h"
#include "AVMetadataFormat.h"
#include "AVMetadataItem.h"
#include "AVURLAsset.h"
#include "Device.h"
#include "MediaProbe.h"
#include "MetadataReader.h"

namespace {
std::shared_ptr<NSArray> arrayOf(const std::vector<std::shared_ptr<AVMetadataItem>>& items) {
    auto array = NSArray::make();
    for (const auto& item : items) array->addObject(item);
    return array;
}
}  // namespace

std::shared_ptr<AVAsset> AVAsset::assetWithURL(const std::shared_ptr<NSURL>& url) {
    return AVURLAsset::URLAssetWithURLOptions(url, nullptr);
}

// The file and its kind, found once for the tracks and the metadata.
void AVAsset::loadFile() {
    std::call_once(fileOnce_, [this] {
        if (devicePath_.empty()) return;
        hostPath_ = Device::shared().hostPath(devicePath_);
        kind_ = MediaContainer::kindOfFile(hostPath_);
    });
}

void AVAsset::loadMedia() {
    loadFile();
    // If the probe throws, call_once leaves the flag unset and the next caller tries again,
    // starting with a new array.
    std::call_once(mediaOnce_, [this] {
        // Made before the early return, because the getters dereference tracks_ even for an asset
        // without a file.
        tracks_ = NSArray::make();
        if (devicePath_.empty()) return;
        MediaProbe::Result probe = MediaProbe::probe(hostPath_, kind_);
        duration_ = probe.duration;
        for (const auto& track : probe.tracks) tracks_->addObject(std::make_shared<AVAssetTrack>(track.trackID, track.mediaType));
    });
}

void AVAsset::loadMetadata() {
    loadFile();
    std::call_once(metadataOnce_, [this] {
        MetadataReader::Result read;
        // Without a path the result stays empty, yet the arrays below are still created, so no
        // getter meets a null one.
        if (!devicePath_.empty()) read = MetadataReader::read(hostPath_, kind_);
        formats_ = NSArray::make();
        for (const auto& format : read.formats) formats_->addObject(NSStr(format));
        iTunes_ = arrayOf(read.iTunes);
        id3_ = arrayOf(read.id3);
        all_ = NSArray::make();
        common_ = NSArray::make();
        // Fixes the order of both combined lists: iTunes items first, then ID3. An item without a
        // common key goes into all_ alone.
        for (const auto& list : {iTunes_, id3_})
            for (const id& object : *list) {
                all_->addObject(object);
                if (!cast<AVMetadataItem>(object)->commonKey().empty()) common_->addObject(object);
            }
    });
}

CMTime AVAsset::duration() {
    loadMedia();
    return duration_;
}

std::shared_ptr<NSArray> AVAsset::tracks() {
    loadMedia();
    // Hands out a new array rather than the cached one, so a caller that adds to its result does
    // not change the asset.
    return NSArray::make(tracks_->items());
}

std::shared_ptr<NSArray> AVAsset::tracksWithMediaType(const std::string& mediaType) {
    loadMedia();
    auto result = NSArray::make();
    for (const id& object : *tracks_)
        if (cast<AVAssetTrack>(object)->mediaType() == mediaType) result->addObject(object);
    return result;
}

std::shared_ptr<NSArray> AVAsset::availableMetadataFormats() {
    loadMetadata();
    return NSArray::make(formats_->items());
}

std::shared_ptr<NSArray> AVAsset::metadataForFormat(const std::string& format) {
    loadMetadata();
    if (format == AVMetadataFormatiTunesMetadata) return NSArray::make(iTunes_->items());
    if (format == AVMetadataFormatID3Metadata) return NSArray::make(id3_->items());
    return NSArray::make();
}

std::shared_ptr<NSArray> AVAsset::commonMetadata() {
    loadMetadata();
    return NSArray::make(common_->items());
}

std::shared_ptr<NSArray> AVAsset::metadata() {
    loadMetadata();
    return NSArray::make(all_->items());
}
