#pragma once
// One download of the store services' download queue: made from a metadata record, it loads
// its thumbnail and tells its completion once. Every completion block is called once, on the
// download queue's own serial queue; a block set after the work ended is called at once there.
#include <functional>
#include <memory>
#include <mutex>

#include "NSData.h"
#include "NSError.h"
#include "SSDownloadMetadata.h"

class SSDownload : public NSObject {
public:
    using ThumbnailBlock = std::function<void(std::shared_ptr<NSData>)>;
    using CompletionBlock = std::function<void(std::shared_ptr<NSError>)>;

    void initWithDownloadMetadata(const std::shared_ptr<SSDownloadMetadata>& metadata);
    std::shared_ptr<SSDownloadMetadata> metadata() const { return metadata_; }

    // Reads the thumbnail (or, failing that, the full-size image) on the download queue and
    // hands its bytes to the block, or nil when there is none or it cannot be read.
    void loadThumbnailImageDataWithCompletionBlock(ThumbnailBlock block);
    // The download's end: the block gets nil on success, an error on a failure. The handler
    // is not used by the stand-in.
    void setDownloadHandlerCompletionBlock(const id& handler, CompletionBlock block);

    // The artwork the download carries into the library (set by the queue's loadArtworkForDownload).
    std::shared_ptr<NSData> artworkData() const;
    void setArtworkData(std::shared_ptr<NSData> data);
    std::shared_ptr<NSData> thumbnailData() const;

    // Called by the queue when the work of the download has ended.
    void finishWithError(std::shared_ptr<NSError> error);

    std::string className() const override { return "SSDownload"; }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<SSDownloadMetadata> metadata_;
    std::shared_ptr<NSData> artwork_, thumbnail_;
    bool finished_ = false;
    std::shared_ptr<NSError> error_;
    CompletionBlock completion_;
};
