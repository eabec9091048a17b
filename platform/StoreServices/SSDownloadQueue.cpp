#include "SSDownloadQueue.h"

#include "DownloadControls.h"
#include "DownloadInstaller.h"
#include "ImportRecord.h"
#include "NSFileManager.h"
#include "NSString.h"

namespace {
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(std::make_shared<SSDownloadQueueClass>());
    return true;
}();

bool holdsKind(const std::shared_ptr<NSArray>& kinds, const std::string& kind) {
    if (!kinds) return false;
    for (const auto& item : *kinds)
        if (NSString::textOf(item) == kind) return true;
    return false;
}
}  // namespace

SSDownloadQueueClass::SSDownloadQueueClass()
    : Class("SSDownloadQueue", [] { return std::make_shared<SSDownloadQueue>(); }) {}

std::shared_ptr<NSArray> SSDownloadQueueClass::mediaDownloadKinds() {
    return NSArray::make({NSString::make("song"), NSString::make("podcast"), NSString::make("book"),
                          NSString::make("ringtone"), NSString::make("tone")});
}

void SSDownloadQueueClass::loadArtworkForDownload(const std::shared_ptr<SSDownload>& download) {
    if (!download) return;
    auto data = download->thumbnailData();
    auto metadata = download->metadata();
    if (!data && metadata && metadata->fullSizeImageURL() && metadata->fullSizeImageURL()->isFileURL())
        data = NSData::dataWithContentsOfFile(metadata->fullSizeImageURL()->path());
    download->setArtworkData(data);
}

std::shared_ptr<DispatchQueue> SSDownloadQueue::workQueue() {
    static const auto queue = DispatchQueue::createSerial("com.apple.StoreServices.downloads");
    return queue;
}

void SSDownloadQueue::initWithDownloadKinds(const std::shared_ptr<NSArray>& kinds) { kinds_ = kinds; }

bool SSDownloadQueue::addDownload(const std::shared_ptr<SSDownload>& download) {
    if (!download) return false;
    auto metadata = download->metadata();
    auto kind = metadata ? metadata->kind() : std::nullopt;
    auto asset = metadata ? metadata->primaryAssetURL() : nullptr;
    size_t entry = ImportRecord::add("download-queue", kind.value_or(""), metadata ? metadata->title().value_or("") : "",
                                     asset ? asset->path() : "", metadata ? metadata->dictionary() : nullptr);
    bool accepted = kind && holdsKind(kinds_, *kind) && asset && asset->isFileURL() &&
                    NSFileManager::defaultManager()->isRegularFileAtPath(asset->path());
    if (!accepted) {
        ImportRecord::answer(entry, "refused");
        return false;
    }
    DownloadControls::submitDownload([download, entry] {
        std::shared_ptr<NSError> error;
        try {
            DownloadInstaller::install(*download, error);
        } catch (const std::exception& exception) {
            error = NSError::make("SSErrorDomain", 8, exception.what());
        }
        ImportRecord::answer(entry, error ? "failed" : "imported");
        download->finishWithError(error);
    });
    return true;
}
