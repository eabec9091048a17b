#pragma once
// What a test asks of the download queue stand-in: to hold downloads or thumbnail loads (they
// start only when released, or never), to see how many it holds.
#include <functional>

class DownloadControls {
public:
    static void setHoldDownloads(bool hold);
    static void setHoldThumbnails(bool hold);
    // Starts everything held (a late answer), and holds no more.
    static void releaseHeld();
    static size_t heldCount();

    // Used by the stand-in: runs the work now on the queue, or keeps it while held.
    static void submitDownload(std::function<void()> work);
    static void submitThumbnail(std::function<void()> work);
};
