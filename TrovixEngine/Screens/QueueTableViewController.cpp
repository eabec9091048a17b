#include "QueueTableViewController.h"

#include <algorithm>

#include "Device.h"
#include "ID3Tag.h"
#include "NSBundle.h"
#include "NSError.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSManagedObjectID.h"
#include "NSNotificationCenter.h"
#include "NSPredicate.h"
#include "NSString.h"
#include "NSThread.h"
#include "QueueEditTableViewController.h"
#include "QueuedAudioFile.h"
#include "TrovixLocalizedString.h"
#include "UIBarButtonItem.h"
#include "UINavigationController.h"
#include "UINavigationItem.h"
#include "UIRefreshControl.h"

namespace {
// An exception's description: an NSException's reason, else what it says.
std::string exceptionDescription(const std::exception& e) {
    if (auto raised = dynamic_cast<const NSException*>(&e)) return raised->description();
    return e.what();
}

const char* const kSectionTitles[] = {"iPod Library", "Ringtones", "Alert tones", "Podcasts", "Audiobooks"};
}  // namespace

void QueueTableViewController::initWithStyle(UITableViewStyle style) {
    GenericTableViewController::initWithStyle(style);
    if (auto helper = coreDataHelper()) helper->setSectionNameKeyPath("QueueType");
    setTitle(MainBundleText("Queue"));
    auto import = UIBarButtonItem::initWithTitleStyleTargetAction(MainBundleText("Import"), UIBarButtonItemStylePlain,
                                                                  shared_from_this(), "processQueueItems");
    import->setEnabled(false);
    navigationItem()->setLeftBarButtonItem(import);
    queueProcessing_ = DispatchQueue::createSerial("queueProcessing");
    queueProcessing_->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    queueIsProcessing_ = false;
    std::weak_ptr<QueueTableViewController> weak = self<QueueTableViewController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>& note) {
            if (auto screen = weak.lock()) screen->refreshData(note);
        },
        NSManagedObjectContextDidSaveNotification);
}

void QueueTableViewController::setUpListHelperFrom(const std::shared_ptr<CoreDataHelper>& shared) {
    auto helper = shared->copy();
    setCoreDataHelper(helper);
    helper->setFetchedResultsControllerDelegate(self<QueueTableViewController>());
    helper->setEntityName("QueuedAudioFile");
    helper->setSortKeyNamesAndSorters({{"id3tag.album", "localizedCaseInsensitiveCompare:"},
                                       {"id3tag.trackNumber", "compare:"},
                                       {"fileName", "localizedCaseInsensitiveCompare:"}});
    helper->setSectionNameKeyPath("QueueType");
    helper->setPredicate(nullptr);
    initCoreDataHelperBackground();
}

void QueueTableViewController::initCoreDataHelperBackground() {
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self] {
        auto helper = self->coreDataHelper();
        self->coreDataHelperBackground_ = helper ? helper->copy() : nullptr;
        if (self->coreDataHelperBackground_) self->coreDataHelperBackground_->setSectionNameKeyPath("QueueType");
        self->setTabbarBadge(true);
    });
}

void QueueTableViewController::setQueueIsProcessing(bool processing) {
    bool was = queueIsProcessing_.exchange(processing);
    if (!was || processing) return;
    auto self = this->self<QueueTableViewController>();
    DispatchQueue::main()->async([self] {
        ContentTableViewController::queueProcessingEnded();
        NSNotificationCenter::defaultCenter()->postNotificationName(QueueProcessingDidEndNotification, self);
    });
}

bool QueueTableViewController::onQueue() const {
    return queueProcessing_ && DispatchQueue::currentLabel() == queueProcessing_->label() && !NSThread::isMainThread();
}

// ---- saving and the badge (on the queue)

void QueueTableViewController::saveDataBackground() {
    try {
        auto helper = coreDataHelperBackground_;
        auto context = helper ? helper->managedObjectContext() : nullptr;
        if (context) {
            std::shared_ptr<NSError> error;
            if (!context->save(&error)) NSLog("error %@, %@", error, error ? error->userInfo() : nullptr);
        }
    } catch (const std::exception& e) {
        NSLog("Caught exception %@", exceptionDescription(e));
    }
    setTabbarBadge(true);
}

void QueueTableViewController::setTabbarBadge(bool force) {
    // The background helper belongs to the queue: a call from elsewhere (start-up calls from
    // the main thread) reads it there, after whatever the queue holds already.
    if (onQueue()) {
        setTabbarBadgeOnQueue(force);
        return;
    }
    if (!queueProcessing_) return;
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, force] { self->setTabbarBadgeOnQueue(force); });
}

void QueueTableViewController::setTabbarBadgeOnQueue(bool force) {
    auto helper = coreDataHelperBackground_;
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    int32_t count = list ? static_cast<int32_t>(list->numberOfFetchedObjects()) : 0;
    if (!force && count > 10 && count % 10 != 0) return;
    auto self = this->self<QueueTableViewController>();
    DispatchQueue::main()->async([self, count] {
        auto navigation = self->navigationController();
        if (!navigation) return;
        if (count < 1) navigation->tabBarItem()->setBadgeValue(std::nullopt);
        else navigation->tabBarItem()->setBadgeValue(NSString::stringWithFormat("%i", count));
    });
}

// ---- appearing, header and sections

void QueueTableViewController::viewDidLoad() {
    ContentTableViewController::viewDidLoad();
    setClearsSelectionOnViewWillAppear(false);
    auto table = tableView();
    if (Device::shared().systemVersionFloat() < 7.0f) {
        table->setShowsPullToRefresh(false);
    } else if (auto control = refreshControl()) {
        control->endRefreshing();
        control->removeFromSuperview();
        setRefreshControl(nullptr);
    }
}

void QueueTableViewController::viewWillAppear(bool animated) {
    setClearsSelectionOnViewWillAppear(false);
    ContentTableViewController::viewWillAppear(animated);
    tableView()->setTableHeaderView(nullptr);
    auto helper = coreDataHelper();
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    bool overlayShown = false;
    if (auto shown = overlay(); shown && view()->superview()) {
        const auto& subviews = view()->superview()->subviews();
        overlayShown = std::find(subviews.begin(), subviews.end(), shown) != subviews.end();
    }
    bool ready = list && list->numberOfFetchedObjects() > 0 && !queueIsProcessing() && !overlayShown;
    if (auto left = navigationItem()->leftBarButtonItem()) left->setEnabled(ready);
    if (auto right = navigationItem()->rightBarButtonItem()) right->setEnabled(ready);
    setHeader();
}

std::string QueueTableViewController::getHeaderText() {
    auto helper = coreDataHelper();
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    if (list && list->numberOfFetchedObjects() > 0)
        return " " + MainBundleText("Double tap on an audio file in single selection mode to edit its details before importing.");
    return " " + MainBundleText("The queue is currently empty. To add audio files here, use the Apps or Files tab.");
}

std::string QueueTableViewController::tableViewTitleForHeaderInSection(UITableView* table, long section) {
    std::string name = ContentTableViewController::tableViewTitleForHeaderInSection(table, section);
    for (int type = 0; type < 5; ++type)
        if (name == std::to_string(type)) return MainBundleText(kSectionTitles[type]);
    return name;
}

// ---- rows of the list

std::shared_ptr<NSManagedObject> QueueTableViewController::listRecordAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto helper = coreDataHelper();
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    if (!list || !indexPath) return nullptr;
    auto sections = list->sections();
    if (indexPath->section() < 0 || static_cast<size_t>(indexPath->section()) >= sections.size()) return nullptr;
    if (indexPath->row() < 0 || static_cast<size_t>(indexPath->row()) >= sections[indexPath->section()]->numberOfObjects())
        return nullptr;
    return list->objectAtIndexPath(indexPath);
}

std::shared_ptr<NSURL> QueueTableViewController::getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    return getURLFromQueuedAudioFile(std::dynamic_pointer_cast<QueuedAudioFile>(listRecordAtIndexPath(indexPath)));
}

std::string QueueTableViewController::pathForNoArtPlaceholder() {
    if (Device::shared().systemVersionFloat() >= 6.0f)
        return "/System/Library/Frameworks/MediaPlayer.framework/music-noartplaceholder@2x.png";
    return "/System/Library/Frameworks/MediaPlayer.framework/noartplaceholder@2x.png";
}

// ---- taps

void QueueTableViewController::singleTap() {
    if (!listRecordAtIndexPath(tableSelection)) {
        tapCount = 0;
        return;
    }
    ContentTableViewController::singleTap();
    tapCount = 0;
}

void QueueTableViewController::doubleTap() {
    tapCount = 0;
    if (!canEditItem()) return;
    auto record = listRecordAtIndexPath(tableSelection);
    if (!record || editorOpening_) return;
    editorOpening_ = true;
    auto editor = std::make_shared<QueueEditTableViewController>();
    editor->initWithStyle(UITableViewStyleGrouped);
    editor->setQueueProcessing(queueProcessing_);
    auto objectID = record->objectID();
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, editor, objectID] {
        bool found = false;
        try {
            auto helper = self->coreDataHelperBackground_;
            auto context = helper ? helper->managedObjectContext() : nullptr;
            auto file = context ? std::dynamic_pointer_cast<QueuedAudioFile>(context->existingObjectWithID(objectID, nullptr)) : nullptr;
            if (file && !file->isDeleted()) {
                auto editorHelper = helper->copy();
                editorHelper->setManagedObjectContext(context);
                editorHelper->setEntityName(helper->entityName());
                editorHelper->setPredicate(NSPredicate::predicateWithFormat("self == %@", file));
                editor->setCoreDataHelperBackground(editorHelper);
                editor->setQTrovixFile(file);
                editor->readFileValues();
                found = true;
            } else {
                NSLog("The queued file to edit is gone from the queue");
            }
        } catch (const std::exception& e) {
            NSLog("Caught exception %@", exceptionDescription(e));
        }
        // The editor's fields and views are made on the main thread, from the values read here.
        DispatchQueue::main()->async([self, editor, found] {
            self->editorOpening_ = false;
            if (!found) return;
            editor->clearFields();
            editor->initFields();
            if (self->navigationController()) self->navigationController()->pushViewControllerAnimated(editor, true);
        });
    });
}

// ---- cells and thumbnails

std::shared_ptr<UITableViewCell> QueueTableViewController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                         const std::shared_ptr<NSIndexPath>& indexPath) {
    auto cell = ContentTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
    if (!cell) return cell;
    cell->imageView()->setImage(nullptr);
    auto record = listRecordAtIndexPath(indexPath);
    if (!record) return cell;
    auto objectID = record->objectID();
    // Shown at once from what the record had last; made anew on the queue, unless a batch or a
    // run holds the queue and the record has had its thumbnail already: the rows a run reloads
    // after each item would otherwise pile requests up behind it.
    auto known = thumbnailPaths_.find(objectID->URIRepresentation());
    if (known != thumbnailPaths_.end() && known->second) cell->imageView()->setImage(UIImage::imageWithContentsOfFile(*known->second));
    if (known == thumbnailPaths_.end() || !queueIsProcessing()) requestThumbnail(objectID);
    return cell;
}

void QueueTableViewController::requestThumbnail(const std::shared_ptr<NSManagedObjectID>& objectID) {
    if (!thumbnailsPending_.insert(objectID->URIRepresentation()).second) return;
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, objectID] {
        auto path = self->thumbnailPathOnQueue(objectID);
        DispatchQueue::main()->async([self, objectID, path] { self->showThumbnail(objectID, path); });
    });
}

// The artwork source is chosen by the tag: no artwork (noArtwork YES) the system placeholder, a
// picked image (artworkFile) its file, otherwise the default artwork of the file or its app.
std::optional<std::string> QueueTableViewController::thumbnailPathOnQueue(const std::shared_ptr<NSManagedObjectID>& objectID) {
    std::shared_ptr<QueuedAudioFile> record;
    bool noArt = false;
    std::shared_ptr<NSURL> artworkReference;
    std::optional<std::string> path;
    try {
        auto helper = coreDataHelperBackground_;
        auto context = helper ? helper->managedObjectContext() : nullptr;
        if (context) record = std::dynamic_pointer_cast<QueuedAudioFile>(context->existingObjectWithID(objectID, nullptr));
        if (!record || record->isDeleted()) return std::nullopt;
        auto tag = record->id3tag();
        auto flag = tag ? tag->noArtwork() : nullptr;
        noArt = flag && flag->boolValue();
        if (!noArt && tag)
            if (auto artwork = tag->artworkFile()) artworkReference = NSURL::URLWithString(*artwork);
    } catch (const std::exception&) {
        // What was read so far chooses the source.
        if (!record) return std::nullopt;
    }
    if (noArt) return pathForNoArtPlaceholder();
    if (artworkReference) return QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(artworkReference, false);
    try {
        path = saveArtworkForFileWithHighQualityAndReloading(record, false);
    } catch (const std::exception&) {
        NSLog("problem here, caught exception later on");
        path = std::nullopt;
    }
    return path;
}

void QueueTableViewController::showThumbnail(const std::shared_ptr<NSManagedObjectID>& objectID, const std::optional<std::string>& path) {
    std::string key = objectID->URIRepresentation();
    thumbnailsPending_.erase(key);
    thumbnailPaths_[key] = path;
    auto helper = coreDataHelper();
    auto context = helper ? helper->managedObjectContext() : nullptr;
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    auto record = context ? context->objectWithID(objectID) : nullptr;
    auto indexPath = list && record ? list->indexPathForObject(record) : nullptr;
    auto cell = indexPath ? tableView()->cellForRowAtIndexPath(indexPath) : nullptr;
    if (cell) cell->imageView()->setImage(path ? UIImage::imageWithContentsOfFile(*path) : nullptr);
}

// ---- deleting

void QueueTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle style,
                                                                           const std::shared_ptr<NSIndexPath>& indexPath) {
    if (style != UITableViewCellEditingStyleDelete) return;
    auto record = listRecordAtIndexPath(indexPath);
    if (!record) return;
    auto objectID = record->objectID();
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, objectID] {
        try {
            auto helper = self->coreDataHelperBackground_;
            auto context = helper ? helper->managedObjectContext() : nullptr;
            if (context)
                if (auto gone = context->existingObjectWithID(objectID, nullptr)) context->deleteObject(gone);
        } catch (const std::exception& e) {
            NSLog("Caught exception %@", exceptionDescription(e));
        }
        self->saveDataBackground();
    });
}

void QueueTableViewController::removeSelectedTrovixFilesFromQueue() {
    auto table = tableView();
    table->scrollRectToVisibleAnimated(CGRectMake(0, 0, 1, 1), true);
    createLoadScreen();
    std::string text = TrovixLocalizedString("Removing files from queue");
    addTextToLoadScreen(text);
    std::vector<std::shared_ptr<NSManagedObjectID>> ids;
    for (const auto& indexPath : table->indexPathsForSelectedRows())
        if (auto record = listRecordAtIndexPath(indexPath)) ids.push_back(record->objectID());
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, ids, text] { self->removeRecordsOnQueue(ids, text); });
}

void QueueTableViewController::removeRecordsOnQueue(const std::vector<std::shared_ptr<NSManagedObjectID>>& ids, const std::string& text) {
    auto self = this->self<QueueTableViewController>();
    try {
        auto helper = coreDataHelperBackground_;
        auto context = helper ? helper->managedObjectContext() : nullptr;
        std::vector<std::shared_ptr<NSManagedObject>> records;
        if (context)
            for (const auto& objectID : ids)
                if (auto record = context->existingObjectWithID(objectID, nullptr); record && !record->isDeleted())
                    records.push_back(record);
        int total = static_cast<int>(records.size());
        for (int n = 1; n <= total; ++n) {
            context->deleteObject(records[n - 1]);
            if (n < 10 || n % 10 == 0) {
                std::string progress = NSString::stringWithFormat(TrovixLocalizedString("%@\n%i of %i"), text, n, total);
                DispatchQueue::main()->async([self, progress] { self->addTextToLoadScreen(progress); });
            }
        }
    } catch (const std::exception& e) {
        NSLog("Caught exception %@", exceptionDescription(e));
    }
    saveDataBackground();
    DispatchQueue::main()->async([self] {
        self->tableView()->reloadData();
        self->removeLoadScreen();
    });
}


const NSObject::MethodTable* QueueTableViewController::methodTable() const {
    auto as = [](NSObject* self) { return static_cast<QueueTableViewController*>(self); };
    static MethodTable table{
        contentTableViewControllerMethods(),
        {
            {"processQueueItems", [as](NSObject* self, id) { as(self)->processQueueItems(); return id(); }},
            {"removeSelectedTrovixFilesFromQueue", [as](NSObject* self, id) { as(self)->removeSelectedTrovixFilesFromQueue(); return id(); }},
            {"saveDataBackground", [as](NSObject* self, id) { as(self)->saveDataBackground(); return id(); }},
            {"singleTap", [as](NSObject* self, id) { as(self)->singleTap(); return id(); }},
        }};
    return &table;
}
