#pragma once
// A media file as an asset: its tracks and duration (read on first use, once) and its metadata
// (read on first use, once). An asset whose file cannot be read has no tracks, no metadata and
// an invalid duration. Assets may be used from any thread.
#include <mutex>
#include <string>

#include "CMTime.h"
#include "MediaContainer.h"
#include "NSArray.h"

class NSURL;

class AVAsset : public NSObject {
public:
    // An asset for a URL (an AVURLAsset); nil for a nil URL.
    static std::shared_ptr<AVAsset> assetWithURL(const std::shared_ptr<NSURL>& url);

    CMTime duration();
    std::shared_ptr<NSArray> tracks();
    std::shared_ptr<NSArray> tracksWithMediaType(const std::string& mediaType);

    // The metadata formats the file carries (AVMetadataFormatiTunesMetadata, ...).
    std::shared_ptr<NSArray> availableMetadataFormats();
    // The items of one format; an empty array for a format the file does not carry.
    std::shared_ptr<NSArray> metadataForFormat(const std::string& format);
    // The items of every format that have a common key, each in its own key space.
    std::shared_ptr<NSArray> commonMetadata();
    std::shared_ptr<NSArray> metadata();

    std::string className() const override { return "AVAsset"; }

protected:
    // devicePath: the file's device path; "" for an asset that names no file.
    explicit AVAsset(std::string devicePath) : devicePath_(std::move(devicePath)) {}

private:
    void loadFile();
    void loadMedia();
    void loadMetadata();
    std::string devicePath_;
    std::once_flag fileOnce_, mediaOnce_, metadataOnce_;
    std::string hostPath_;
    MediaContainer::Kind kind_ = MediaContainer::Kind::Unknown;
    CMTime duration_ = kCMTimeInvalid;
    std::shared_ptr<NSArray> tracks_, formats_, iTunes_, id3_, common_, all_;
};
