#pragma once
// The Queue tab: every queued file, one section per queue type. The screen owns what all queue
// work shares: the serial queue "queueProcessing" (aimed at the high-priority global queue),
// the background Core Data helper used only on it, and the queueIsProcessing flag. Its tab's
// badge shows how many files are queued.
#include <memory>
#include <optional>
#include <string>

#include "ContentTableViewController.h"
#include "DispatchQueue.h"
#include "GremlinListener.h"
#include "NSArray.h"

class NSURL;
class QueuedAudioFile;
class SSDownloadMetadata;

class QueueTableViewController : public ContentTableViewController, public GremlinListener {
public:
    void initWithStyle(UITableViewStyle style) override;
    // Queues the making of the background helper: a copy of the list helper, sections by
    // "QueueType"; then the badge.
    virtual void initCoreDataHelperBackground();
    // Sets the tab's badge from the number of queued files (none below 1). The count is read on
    // the queue; the badge is set on the main queue. Without force the badge changes only for a
    // count up to 10 or a multiple of 10.
    virtual void setTabbarBadge(bool force);

    // What the file lists hand over: AudioFile records or file URLs, a queue type 0-4, and the
    // calling list, whose load screen and this screen's are up. Until the add batch is built,
    // the batch is logged and both load screens come down on the main queue.
    virtual void addAudioFilesToQueueCallBack(std::shared_ptr<NSArray> items, int queueType,
                                              std::shared_ptr<ContentTableViewController> callBack);
    // Removes the rows selected in multiple selection (the Action sheet's "Remove selected").
    virtual void removeSelectedTrovixFilesFromQueue();

    bool queueIsProcessing() const { return queueIsProcessing_; }
    // Back to NO, it uncovers (on the main queue) the file lists covered while it was on.
    void setQueueIsProcessing(bool processing);
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground() const { return coreDataHelperBackground_; }
    void setCoreDataHelperBackground(std::shared_ptr<CoreDataHelper> helper) { coreDataHelperBackground_ = std::move(helper); }
    std::shared_ptr<DispatchQueue> queueProcessing() const { return queueProcessing_; }
    void setQueueProcessing(std::shared_ptr<DispatchQueue> queue) { queueProcessing_ = std::move(queue); }

    // ---- artwork files and preparation for import (+Artwork.cpp, +Prepare.cpp)

    // The file of a queued file: filePath + "/" + fileName.
    static std::shared_ptr<NSURL> getURLFromQueuedAudioFile(const std::shared_ptr<QueuedAudioFile>& file);
    // The artwork image file of a queued file in the images folder: the artwork of its tag, a
    // copy of its app's iTunesArtwork file or its app's icon. Low quality reuses the files that
    // are there; high quality makes them anew. The file may be missing; nil without a file.
    static std::optional<std::string> saveArtworkForFileWithHighQualityAndReloading(const std::shared_ptr<QueuedAudioFile>& file,
                                                                                    bool highQuality);
    // Where the app's iTunesArtwork file is (or would be); nil for a system app and for a file
    // without an installed app.
    static std::optional<std::string> getiTunesArtworkPathFromTrovixFile(const std::shared_ptr<QueuedAudioFile>& file);
    // Copies or converts one item into a folder of its own inside the audio folder and fills its
    // record; the record's primary asset URL names the prepared file, and is unset when there is
    // none. Runs on "queueProcessing"; returns when the file is complete.
    virtual void prepareQueueItemForImportWithMetaDataAndUsingGremlin(const std::shared_ptr<QueuedAudioFile>& item,
                                                                     const std::shared_ptr<SSDownloadMetadata>& metadata,
                                                                     const std::shared_ptr<NSArray>& extensions, bool useGremlin);
    // Converts source to AAC in an M4A file at destination, trimmed to "ringtoneDurationValue"
    // seconds when asked; YES only for a completed export. The wait for the export is bounded
    // by the source's length, and at least kConversionWaitMinimum seconds of the clock.
    virtual bool convertAudioToFileTrim(const std::shared_ptr<NSURL>& source, const std::shared_ptr<NSURL>& destination, bool trim);
    static constexpr double kConversionWaitMinimum = 60.0;

    std::string className() const override { return "QueueTableViewController"; }

    // ---- The import run, the importers and the completion report (+Import.cpp) ----
    // The "Import" button's action: every queued file prepared and handed to one importer on
    // the queue, its row deleted once the importer took it, then the completion alert.
    virtual void processQueueItems();
    // The completion alert (tag 2) of a run's counts.
    virtual void displayAlertProcessingCompleteWithCountsAndAndAndAndAndAnd(int songs, int ringtones, int alertTones,
                                                                            int podcasts, int audiobooks, int problems,
                                                                            int outside);
    // One phrase of the completion message: "%i ", "audio file(s) was/were ", "processed for %@".
    virtual std::string formatDoneMessageForTypeWithCount(const std::string& type, int count);
    // Tag 2 opens Settings, Music or Podcasts by the button; other tags go to the file list's.
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) override;
    // Removes the empty entries the music library keeps of imports, in one transaction; on the
    // processing queue, which it blocks.
    virtual void removeEmptyDuplicatesFromMusicLibrary();
    // The importers, on the processing queue; each returns once its importer has answered, or its
    // wait has run out, and says whether the import succeeded (a failure is logged with the file
    // and the cause).
    virtual bool importQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata);
    virtual bool jodEboxImportQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata);
    // JODebox's message with one import dictionary; the reply, nil when none came in time.
    virtual std::shared_ptr<NSDictionary> importMediawithUserInfo(const std::shared_ptr<NSDictionary>& importDictionary);
    virtual bool gremlinImportQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata);
    // Gremlin's answers (on Gremlin's queue): logged, and handed to the route waiting for them.
    void gremlinImportWasSuccessful(const std::shared_ptr<GremlinImport>& import) override;
    void gremlinImportDidFailWithError(const std::shared_ptr<GremlinImport>& import,
                                       const std::shared_ptr<NSError>& error) override;
    // Numbers of the buttons the last completion alert left out (1 Settings, 2 Music).
    std::shared_ptr<NSArray> actionAfterImportMissingButtons() const { return actionAfterImportMissingButtons_; }

private:
    bool onQueue() const;
    void setTabbarBadgeOnQueue(bool force);
    // The import run, on the queue (+Import.cpp).
    void runImportOnQueue(const std::string& startText);

    bool queueIsProcessing_ = false;
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground_;
    std::shared_ptr<DispatchQueue> queueProcessing_;

    // The import run's report (+Import.cpp).
    std::shared_ptr<NSArray> actionAfterImportMissingButtons_;
};
