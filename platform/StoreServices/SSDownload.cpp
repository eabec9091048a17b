#include "SSDownload.h"

#include "DownloadControls.h"
#include "SSDownloadQueue.h"

namespace {
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(std::make_shared<Class>("SSDownload", [] { return std::make_shared<SSDownload>(); }));
    return true;
}();
}  // namespace

void SSDownload::initWithDownloadMetadata(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    std::lock_guard<std::mutex> lock(mutex_);
    metadata_ = metadata;
}

void SSDownload::loadThumbnailImageDataWithCompletionBlock(ThumbnailBlock block) {
    auto self = this->self<SSDownload>();
    DownloadControls::submitThumbnail([self, block = std::move(block)] {
        auto metadata = self->metadata();
        std::shared_ptr<NSURL> url = metadata ? metadata->thumbnailImageURL() : nullptr;
        if (!url && metadata) url = metadata->fullSizeImageURL();
        std::shared_ptr<NSData> data = url && url->isFileURL() ? NSData::dataWithContentsOfFile(url->path()) : nullptr;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->thumbnail_ = data;
        }
        if (block) block(data);
    });
}

void SSDownload::setDownloadHandlerCompletionBlock(const id&, CompletionBlock block) {
    std::shared_ptr<NSError> error;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!finished_) {
            completion_ = std::move(block);
            return;
        }
        error = error_;
    }
    // The work is over: the block is called at once, on the queue, as for a download in progress.
    if (block) SSDownloadQueue::workQueue()->async([block = std::move(block), error] { block(error); });
}

void SSDownload::finishWithError(std::shared_ptr<NSError> error) {
    CompletionBlock completion;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (finished_) return;
        finished_ = true;
        error_ = error;
        completion = std::move(completion_);
        completion_ = nullptr;
    }
    if (completion) completion(error);
}

std::shared_ptr<NSData> SSDownload::artworkData() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return artwork_;
}

void SSDownload::setArtworkData(std::shared_ptr<NSData> data) {
    std::lock_guard<std::mutex> lock(mutex_);
    artwork_ = std::move(data);
}

std::shared_ptr<NSData> SSDownload::thumbnailData() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return thumbnail_;
}
