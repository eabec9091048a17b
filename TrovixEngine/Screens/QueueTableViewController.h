#pragma once
// The Queue tab: every queued file, one section per queue type (0 song, 1 ringtone, 2 alert
// tone, 3 podcast, 4 audiobook). The screen owns what all queue work shares: the serial queue
// "queueProcessing" (aimed at the high-priority global queue), the background Core Data helper
// used only on it, and the queueIsProcessing flag. Its tab's badge shows how many files are
// queued.
//
// The main thread never waits on the queue: it hands the queue object ids and the queue posts
// its results back to the main queue.
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "ContentTableViewController.h"
#include "DispatchQueue.h"
#include "GremlinListener.h"
#include "NSArray.h"
#include "NSURL.h"

class ID3Tag;
class NSManagedObjectContext;
class NSManagedObjectID;
class QueuedAudioFile;
class SSDownloadMetadata;

// Posted on the main queue, with the queue screen as object, once queueIsProcessing has gone
// back to NO after a batch or a run.
inline const char* const QueueProcessingDidEndNotification = "QueueProcessingDidEndNotification";

class QueueTableViewController : public ContentTableViewController, public GremlinListener {
public:
    void initWithStyle(UITableViewStyle style) override;
    // Queues the making of the background helper: a copy of the list helper, sections by
    // "QueueType"; then the badge.
    virtual void initCoreDataHelperBackground();
    // The list as start-up makes it: a copy of the shared helper over "QueuedAudioFile", sorted
    // by album, track number and file name, sections by "QueueType", no predicate, this screen
    // its delegate; then the background helper.
    void setUpListHelperFrom(const std::shared_ptr<CoreDataHelper>& shared);
    // On the queue: saves the background context (a failure or an exception is logged), then
    // the badge.
    virtual void saveDataBackground();
    // Sets the tab's badge from the number of queued files (none below 1). The count is read on
    // the queue; the badge is set on the main queue. Without force the badge changes only for a
    // count up to 10 or a multiple of 10.
    virtual void setTabbarBadge(bool force);

    // The "Import" button's action: every queued file prepared and handed to one importer on
    // the queue, its row deleted once the importer took it, then the completion alert.
    virtual void processQueueItems();
    // The import run, on the queue (+Import.cpp).
    void runImportOnQueue(const std::string& startText);
    // Removes the rows selected in multiple selection, on the queue, with progress on the load
    // screen; records gone meanwhile are skipped.
    virtual void removeSelectedTrovixFilesFromQueue();

    // Adds a batch of files to the queue under one queue type and returns at once. The items
    // are AudioFile records of the calling list's context (a list of the exact class
    // ContentTableViewController, whose getURLFromTrovixFile places them) or file URLs (any
    // other list). Progress, the stops and the summary show on the load screens of this screen
    // and of the calling list, which the caller has put up.
    virtual void addAudioFilesToQueueCallBack(std::shared_ptr<NSArray> items, int queueType,
                                              std::shared_ptr<ContentTableViewController> callBack);

    // The system's no-artwork picture (its name changed with iOS 6).
    static std::string pathForNoArtPlaceholder();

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

    // The base view, without its pull to refresh: the queue is not refreshed by a pull.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string getHeaderText() override;
    // The queued file at a row; nil when the row is gone.
    std::shared_ptr<NSURL> getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) override;
    // A single tap plays the row's file (nothing when the row is gone meanwhile).
    void singleTap() override;
    // A double tap opens the item editor for the row's record, made ready on the queue; a
    // second double tap meanwhile opens nothing.
    void doubleTap() override;
    // A double tap opens the item editor.
    virtual bool canEditItem() { return true; }

    // The section of a queue type is titled with its name; a type the queue does not know is
    // titled with its number.
    std::string tableViewTitleForHeaderInSection(UITableView* tableView, long section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView*) override { return std::nullopt; }
    // The base cell (name, title, duration) from the screen's own record at once; the
    // thumbnail is asked for on the queue by the record's id and put on the cell that shows the
    // record when it comes.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    // A swipe deletes the row's record on the queue, by its id.
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const std::shared_ptr<NSIndexPath>& indexPath) override;

    // YES while an add batch or an import run is under way; set and cleared on the queue, read
    // from any thread. Back to NO, it uncovers (on the main queue) the file lists covered while
    // it was on, and posts QueueProcessingDidEndNotification.
    bool queueIsProcessing() const { return queueIsProcessing_.load(); }
    void setQueueIsProcessing(bool processing);
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground() const { return coreDataHelperBackground_; }
    void setCoreDataHelperBackground(std::shared_ptr<CoreDataHelper> helper) { coreDataHelperBackground_ = std::move(helper); }
    std::shared_ptr<DispatchQueue> queueProcessing() const { return queueProcessing_; }
    void setQueueProcessing(std::shared_ptr<DispatchQueue> queue) { queueProcessing_ = std::move(queue); }
    // Numbers of the buttons the last completion alert left out (1 Settings, 2 Music).
    std::shared_ptr<NSArray> actionAfterImportMissingButtons() const { return actionAfterImportMissingButtons_; }
    void setActionAfterImportMissingButtons(std::shared_ptr<NSArray> buttons) {
        actionAfterImportMissingButtons_ = std::move(buttons);
    }

    std::string className() const override { return "QueueTableViewController"; }

    // ---- The import run, the importers and the completion report (+Import.cpp) ----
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

    // An item of an add batch, as the main thread hands it to the queue: a catalogued file by
    // its id and the name it had, or a file URL.
    struct QueueItem {
        std::shared_ptr<NSManagedObjectID> fileID;
        std::string fileName;
        std::shared_ptr<NSURL> url;
    };

protected:
    const MethodTable* methodTable() const override;

    // Steps of an add batch that tests reach through a subclass: the file of an item (its URL,
    // and whether something is there), and the tags read from a file given by URL (a new ID3Tag
    // of the background context, or nil).
    struct LocatedItem {
        std::shared_ptr<NSURL> url;
        bool exists = false;
    };
    virtual LocatedItem locateQueueItem(const QueueItem& item, const std::shared_ptr<NSManagedObject>& record,
                                        const std::shared_ptr<ContentTableViewController>& callBack);
    virtual std::shared_ptr<ID3Tag> readTagOfFileAtURL(const std::shared_ptr<NSURL>& url);

    // On the queue: the thumbnail file of a queued record, chosen by its tag (a step tests reach).
    virtual std::optional<std::string> thumbnailPathOnQueue(const std::shared_ptr<NSManagedObjectID>& objectID);

    // The index path's record of the screen's list; nil when the row is gone.
    std::shared_ptr<NSManagedObject> listRecordAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);

private:
    struct AddBatch;
    bool onQueue() const;
    void setTabbarBadgeOnQueue(bool force);
    void runAddBatch(const std::vector<QueueItem>& items, int queueType, const std::shared_ptr<ContentTableViewController>& callBack);
    void removeRecordsOnQueue(const std::vector<std::shared_ptr<NSManagedObjectID>>& ids, const std::string& text);
    void requestThumbnail(const std::shared_ptr<NSManagedObjectID>& objectID);
    void showThumbnail(const std::shared_ptr<NSManagedObjectID>& objectID, const std::optional<std::string>& path);

    std::atomic<bool> queueIsProcessing_{false};
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground_;
    std::shared_ptr<DispatchQueue> queueProcessing_;
    std::shared_ptr<NSArray> actionAfterImportMissingButtons_;
    // Main thread: the records whose thumbnail is asked for, and the last path each got (by
    // the id's URI).
    std::set<std::string> thumbnailsPending_;
    bool editorOpening_ = false;
    std::map<std::string, std::optional<std::string>> thumbnailPaths_;
    // On the queue, for the batch under way: the app path of each app and location type.
    std::map<std::string, std::optional<std::string>> batchAppPaths_;
};
