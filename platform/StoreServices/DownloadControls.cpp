/*
 * Sends work to the download queue, or parks it in a list while its kind is being held. Downloads
 * and thumbnails have separate flags but share one list, so a release starts both kinds in the
 * order they were submitted.
 */
#include "DownloadControls.h"

#include <mutex>
#include <vector>

#include "SSDownloadQueue.h"

namespace {
struct Held {
    std::mutex mutex;
    bool downloads = false, thumbnails = false;
    std::vector<std::function<void()>> work;
};
Held& held() {
    static Held instance;
    return instance;
}

// The flag is a member pointer, so both kinds share this check. The lock is let go before the
// queue is called.
void submit(std::function<void()> work, bool Held::*flag) {
    {
        std::lock_guard<std::mutex> lock(held().mutex);
        if (held().*flag) {
            held().work.push_back(std::move(work));
            return;
        }
    }
    SSDownloadQueue::workQueue()->async(std::move(work));
}
}  // namespace

void DownloadControls::setHoldDownloads(bool hold) {
    std::lock_guard<std::mutex> lock(held().mutex);
    // Clearing the flag lets new work through but leaves parked work where it is; only
    // releaseHeld() starts that.
    held().downloads = hold;
}

void DownloadControls::setHoldThumbnails(bool hold) {
    std::lock_guard<std::mutex> lock(held().mutex);
    held().thumbnails = hold;
}

void DownloadControls::releaseHeld() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(held().mutex);
        held().downloads = held().thumbnails = false;
        // Flags and list change under one lock, so no submission can be parked after the swap
        // unless a hold is set again.
        work.swap(held().work);
    }
    for (auto& block : work) SSDownloadQueue::workQueue()->async(std::move(block));
}

size_t DownloadControls::heldCount() {
    std::lock_guard<std::mutex> lock(held().mutex);
    return held().work.size();
}

void DownloadControls::submitDownload(std::function<void()> work) { submit(std::move(work), &Held::downloads); }
void DownloadControls::submitThumbnail(std::function<void()> work) { submit(std::move(work), &Held::thumbnails); }
