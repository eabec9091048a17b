#pragma once
// The store services' download queue. The classes are known by name ("SSDownloadQueue",
// "SSDownload") from the start of the process. addDownload answers at once; the download runs
// on the queue's own serial queue: songs, podcasts and audiobooks go into the music library
// (the file under Music/Fnn/, its rows in MediaLibrary.sqlitedb), ringtones and alert tones
// into the ringtone store (Ringtones/ and Ringtones.plist).
#include <memory>
#include <string>

#include "ClassRegistry.h"
#include "DispatchQueue.h"
#include "NSArray.h"
#include "SSDownload.h"

class SSDownloadQueue : public NSObject {
public:
    void initWithDownloadKinds(const std::shared_ptr<NSArray>& kinds);
    // NO for nil, a kind this queue was not made for, or a primary asset that is not a
    // regular file; otherwise YES and the download is under way.
    bool addDownload(const std::shared_ptr<SSDownload>& download);

    // The serial queue every download's work and completion blocks run on.
    static std::shared_ptr<DispatchQueue> workQueue();

    std::string className() const override { return "SSDownloadQueue"; }

private:
    std::shared_ptr<NSArray> kinds_;
};

// The class object: the class's own operations.
class SSDownloadQueueClass : public Class {
public:
    SSDownloadQueueClass();
    // "song", "podcast", "book", "ringtone", "tone".
    virtual std::shared_ptr<NSArray> mediaDownloadKinds();
    // Gives the download its artwork: the thumbnail it loaded, or else its full-size image.
    virtual void loadArtworkForDownload(const std::shared_ptr<SSDownload>& download);
};
