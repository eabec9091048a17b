// The queue screen's import: the three importers (the download queue, JODebox, Gremlin), the
// music library's clean-up and the completion report. Every wait for an importer is bounded on
// the process clock (VELMORA_IMPORT_WAIT_LIMIT, VELMORA_JODEBOX_REPLY_LIMIT); an answer that
// comes later finds only the state its block holds.
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>

#include "AppDelegate.h"
#include "CMTimeRangeDictionary.h"
#include "CPDistributedMessagingCenter.h"
#include "Clock.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "Gremlin.h"
#include "ID3Tag.h"
#include "JOCastle.h"
#include "JODebox.h"
#include "ML3MusicLibrary.h"
#include "NSBundle.h"
#include "TrovixLocalizedString.h"
#include "NSData.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSThread.h"
#include "NSUserDefaults.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "SSDownloadQueue.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UIBarButtonItem.h"
#include "UINavigationItem.h"
#include "UITableView.h"

namespace {
constexpr double kImportWaitLimit = VELMORA_IMPORT_WAIT_LIMIT;
constexpr double kJODeboxReplyLimit = VELMORA_JODEBOX_REPLY_LIMIT;
constexpr double kPollInterval = 0.95;
constexpr long kCompletionAlertTag = 2;
const char* const kMusicLibraryPath = "/User/Media/iTunes_Control/iTunes/MediaLibrary.sqlitedb";

std::string text(const std::string& key) {
    return MainBundleText(key);
}

std::string fileNameOf(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    auto url = metadata ? metadata->primaryAssetURL() : nullptr;
    return url ? url->lastPathComponent() : std::string("(no file)");
}

bool importFailed(const std::shared_ptr<SSDownloadMetadata>& metadata, const std::string& cause) {
    NSLog("Import of %@ failed: %@", fileNameOf(metadata), cause);
    return false;
}

// Polls the flag every 0.95 s until it drops or the limit has passed; whether it dropped.
bool pollUntilCleared(const std::shared_ptr<std::atomic<bool>>& flag, double limit) {
    double until = Clock::shared().now() + limit;
    while (flag->load() && Clock::shared().now() < until) NSThread::sleepForTimeInterval(kPollInterval);
    return !flag->load();
}

// Runs work on a global queue and waits for its answer on the clock; nullopt when the limit
// passed first. The work keeps its own state, so an answer after the limit changes nothing.
std::optional<bool> answerWithin(double limit, std::function<bool()> work) {
    struct Answer {
        std::atomic<bool> done{false};
        std::atomic<bool> value{false};
    };
    auto answer = std::make_shared<Answer>();
    DispatchQueue::global(DispatchQueue::Priority::Default)->async([answer, work = std::move(work)] {
        bool value = false;
        try {
            value = work();
        } catch (const std::exception& exception) {
            NSLog("Caught exception %@", std::string(exception.what()));
        }
        answer->value = value;
        answer->done = true;
        Clock::shared().notify();
    });
    if (!Clock::shared().waitUntil([&] { return answer->done.load(); }, Clock::shared().now() + limit)) return std::nullopt;
    return answer->value.load();
}

std::shared_ptr<NSData> imageDataOf(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    auto url = metadata->fullSizeImageURL();
    return url && url->isFileURL() ? NSData::dataWithContentsOfFile(url->path()) : nullptr;
}

id textOr(const std::optional<std::string>& value, const std::string& fallback) {
    return NSString::make(value.value_or(fallback));
}

// Gremlin's answers, by import, for the route that waits for them.
struct GremlinWait {
    std::atomic<bool> answered{false};
    std::atomic<bool> succeeded{false};
};
std::mutex gremlinMutex;
std::map<const GremlinImport*, std::shared_ptr<GremlinWait>>& gremlinWaits() {
    static std::map<const GremlinImport*, std::shared_ptr<GremlinWait>> waits;
    return waits;
}

void gremlinAnswered(const std::shared_ptr<GremlinImport>& import, bool succeeded) {
    std::shared_ptr<GremlinWait> wait;
    {
        std::lock_guard<std::mutex> lock(gremlinMutex);
        auto found = gremlinWaits().find(import.get());
        if (found == gremlinWaits().end()) return;   // late: the route has given up
        wait = found->second;
    }
    wait->succeeded = succeeded;
    wait->answered = true;
    Clock::shared().notify();
}
}  // namespace

// ---- The download queue ----

bool QueueTableViewController::importQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    auto queueClass = cast<SSDownloadQueueClass>(NSClassFromString("SSDownloadQueue"));
    auto downloadClass = NSClassFromString("SSDownload");
    if (!queueClass || !downloadClass || !metadata) return importFailed(metadata, "no download queue");
    auto queue = cast<SSDownloadQueue>(queueClass->newInstance());
    queue->initWithDownloadKinds(queueClass->mediaDownloadKinds());

    std::shared_ptr<SSDownload> download;
    try {
        auto made = cast<SSDownload>(downloadClass->newInstance());
        made->initWithDownloadMetadata(metadata);
        download = made;
        if (metadata->thumbnailImageURL() || metadata->fullSizeImageURL()) {
            auto loading = std::make_shared<std::atomic<bool>>(true);
            download->loadThumbnailImageDataWithCompletionBlock([loading](std::shared_ptr<NSData>) {
                *loading = false;
                Clock::shared().notify();
            });
            if (pollUntilCleared(loading, kImportWaitLimit))
                queueClass->loadArtworkForDownload(download);
            else
                NSLog("Artwork of %@ did not load in time; importing it without", fileNameOf(metadata));
        }
    } catch (const std::exception&) {
        NSLog("error!");
    }

    if (!queue->addDownload(download)) {
        NSLog("!result!");
        return importFailed(metadata, "the download queue refused it");
    }
    struct Outcome {
        std::mutex mutex;
        std::shared_ptr<NSError> error;
    };
    auto running = std::make_shared<std::atomic<bool>>(true);
    auto outcome = std::make_shared<Outcome>();
    download->setDownloadHandlerCompletionBlock(nullptr, [running, outcome](std::shared_ptr<NSError> error) {
        {
            std::lock_guard<std::mutex> lock(outcome->mutex);
            outcome->error = std::move(error);
        }
        *running = false;
        Clock::shared().notify();
    });
    if (!pollUntilCleared(running, kImportWaitLimit)) return importFailed(metadata, "the download did not end in time");
    std::lock_guard<std::mutex> lock(outcome->mutex);
    if (outcome->error) return importFailed(metadata, outcome->error->localizedDescription());
    return true;
}

// ---- JODebox ----

bool QueueTableViewController::jodEboxImportQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    if (!metadata) return importFailed(metadata, "no metadata");
    auto imageData = imageDataOf(metadata);
    auto details = NSDictionary::make();
    details->setObject(textOr(metadata->collectionName(), ""), "albumName");
    details->setObject(textOr(metadata->artistName(), ""), "artist");
    details->setObject(metadata->durationInMilliseconds() ? id(metadata->durationInMilliseconds()) : NSNumber::make(0), "duration");
    details->setObject(imageData ? imageData : NSData::make(std::vector<uint8_t>{}), "imageData");
    details->setObject(textOr(metadata->title(), ""), "title");
    details->setObject(textOr(metadata->genre(), ""), "type");
    details->setObject(metadata->releaseYear() ? id(metadata->releaseYear()) : NSString::make(""), "year");
    details->setObject(metadata->indexInCollection() ? id(metadata->indexInCollection()) : NSString::make("1"), "trackNumber");

    auto asset = metadata->primaryAssetURL();
    auto import = NSDictionary::make();
    import->setObject(NSString::make(JODebox::accessKey()), "key");
    import->setObject(textOr(metadata->kind(), ""), "mediaKind");
    import->setObject(details, "metadata");
    import->setObject(NSString::make(asset ? asset->path() : ""), "path");

    // 8.9 itself reads as just under 8.9 in single precision.
    if (static_cast<double>(Device::shared().systemVersionFloat()) < 8.9) {
        auto castle = cast<JOCastleClass>(NSClassFromString("JOCastle"));
        if (!castle) return importFailed(metadata, "JOCastle is not installed");
        auto copy = NSDictionary::make();
        copy->addEntriesFromDictionary(*import);
        auto taken = answerWithin(kJODeboxReplyLimit, [castle, copy] { return castle->JOImportFileWithDictionary(copy); });
        if (!taken) return importFailed(metadata, "JOCastle did not answer in time");
        if (!*taken) return importFailed(metadata, "JOCastle did not take it");
        return true;
    }
    auto reply = importMediawithUserInfo(import);
    if (!reply) return importFailed(metadata, "no reply from JODebox");
    if (reply->stringForKey(JODebox::kStatusKey) != JODebox::kImported) return importFailed(metadata, "JODebox refused it");
    return true;
}

std::shared_ptr<NSDictionary> QueueTableViewController::importMediawithUserInfo(const std::shared_ptr<NSDictionary>& importDictionary) {
    auto center = CPDistributedMessagingCenter::centerNamed(JODebox::kCenterName);
    if (!center) return nullptr;
    rocketbootstrap_distributedmessagingcenter_apply(center);
    center->setReplyTimeout(kJODeboxReplyLimit);
    return center->sendMessageAndReceiveReplyNameUserInfo(
        JODebox::kMessageName, NSDictionary::make({{JODebox::kImporterKey, NSArray::make({importDictionary})}}));
}

// ---- Gremlin ----

bool QueueTableViewController::gremlinImportQueueItemUsingMetaData(const std::shared_ptr<SSDownloadMetadata>& metadata) {
    if (!metadata) return importFailed(metadata, "no metadata");
    auto details = NSDictionary::make();
    auto put = [&](const std::optional<std::string>& value, const std::string& key) {
        if (value) details->setObject(NSString::make(*value), key);
    };
    put(metadata->title(), "title");
    put(metadata->collectionName(), "albumName");
    put(metadata->artistName(), "artist");
    put(metadata->genre(), "type");
    std::string kind = metadata->kind().value_or("");
    if (kind == "podcast") {
        put(metadata->collectionName(), "podcastName");
        details->setObject(metadata->indexInCollection(), "episodeNumber");
    } else if (kind == "tone" || kind == "ringtone") {
        long long seconds = NSUserDefaults::standardUserDefaults()->integerForKey("ringtoneDurationValue");
        if (seconds > 0) {
            // seconds × 100 − 1 is a 32-bit value: the longest length that fits.
            int32_t end = static_cast<int32_t>(std::min<long long>(seconds, (static_cast<long long>(INT32_MAX) + 1) / 100) * 100 - 1);
            details->setObject(CMTimeRangeCopyAsDictionary(CMTimeRangeFromTimeToTime(CMTimeMake(0, 100), CMTimeMake(end, 100))),
                               "timeRange");
        }
    }
    if (auto imageData = imageDataOf(metadata)) details->setObject(imageData, "imageData");

    auto gremlin = cast<GremlinClass>(NSClassFromString("Gremlin"));
    if (!gremlin) return importFailed(metadata, "Gremlin is not running");
    auto wait = std::make_shared<GremlinWait>();
    auto asset = metadata->primaryAssetURL();
    // The table is held while the import is handed over, so that an answer at once (on
    // Gremlin's queue) finds its wait.
    std::shared_ptr<GremlinImport> import;
    {
        std::lock_guard<std::mutex> lock(gremlinMutex);
        import = gremlin->importFileAtPathKindMetadataListener(asset ? asset->path() : "", kind, details,
                                                                 self<QueueTableViewController>());
        if (import) gremlinWaits()[import.get()] = wait;
    }
    if (!import) return importFailed(metadata, "Gremlin did not take it");
    bool answered = Clock::shared().waitUntil([&] { return wait->answered.load(); }, Clock::shared().now() + kImportWaitLimit);
    {
        std::lock_guard<std::mutex> lock(gremlinMutex);
        gremlinWaits().erase(import.get());
    }
    if (!answered) return importFailed(metadata, "Gremlin did not answer in time");
    if (!wait->succeeded) return importFailed(metadata, "Gremlin failed");
    return true;
}

void QueueTableViewController::gremlinImportWasSuccessful(const std::shared_ptr<GremlinImport>& import) {
    NSLog("Gremlin success");
    gremlinAnswered(import, true);
}

void QueueTableViewController::gremlinImportDidFailWithError(const std::shared_ptr<GremlinImport>& import,
                                                             const std::shared_ptr<NSError>&) {
    NSLog("Gremlin failedd");
    gremlinAnswered(import, false);
}

// ---- The music library's clean-up ----

void QueueTableViewController::removeEmptyDuplicatesFromMusicLibrary() {
    auto libraryClass = NSClassFromString("ML3MusicLibrary");
    auto library = libraryClass ? cast<ML3MusicLibrary>(libraryClass->newInstance()) : nullptr;
    if (!library || !library->initWithPathEnableWrites(kMusicLibraryPath, true)) {
        NSLog("Music library file not found!");
        return;
    }
    const std::string condition = "file_size = 0 AND location = '' AND integrity IS NULL AND date_purchased = 0";
    const std::string location = "location_kind_id = 0 AND base_location_id = 0";
    NSThread::sleepForTimeInterval(7.0);
    // The entries are chosen once, by both conditions, and leave every table together.
    const std::string chosen = "SELECT item_pid FROM temp.empty_duplicates";
    const std::vector<std::string> statements = {
        "BEGIN IMMEDIATE;",
        "CREATE TEMP TABLE IF NOT EXISTS empty_duplicates (item_pid INTEGER PRIMARY KEY);",
        "DELETE FROM temp.empty_duplicates;",
        NSString::stringWithFormat("INSERT INTO temp.empty_duplicates SELECT item_pid FROM item_extra WHERE %@ AND item_pid IN "
                                   "(SELECT item_pid FROM item WHERE %@);",
                                   condition, location),
        NSString::stringWithFormat("DELETE FROM item_search WHERE item_pid IN (%@);", chosen),
        NSString::stringWithFormat("DELETE FROM item_stats WHERE item_pid IN (%@);", chosen),
        NSString::stringWithFormat("DELETE FROM item_extra WHERE item_pid IN (%@);", chosen),
        NSString::stringWithFormat("DELETE FROM item WHERE item_pid IN (%@);", chosen),
        "DROP TABLE temp.empty_duplicates;",
        "COMMIT;",
    };
    for (const auto& statement : statements) {
        if (library->executeSQL(statement)) continue;
        library->executeSQL("ROLLBACK;");
        NSLog("Music library cleanup SQL failed!");
        return;
    }
}

// ---- The completion report ----

std::string QueueTableViewController::formatDoneMessageForTypeWithCount(const std::string& type, int count) {
    return NSString::stringWithFormat("%i ", count) + text(count == 1 ? "audio file was " : "audio files were ") +
           NSString::stringWithFormat(text("processed for %@"), type);
}

void QueueTableViewController::displayAlertProcessingCompleteWithCountsAndAndAndAndAndAnd(int songs, int ringtones,
                                                                                        int alertTones, int podcasts,
                                                                                        int audiobooks, int problems,
                                                                                        int outside) {
    std::string message;
    if (songs > 0) {
        message = formatDoneMessageForTypeWithCount(text("the iPod library"), songs);
        if (ringtones + alertTones + podcasts + audiobooks > 0) message += ", ";
    }
    if (ringtones > 0 || alertTones > 0) {
        message += formatDoneMessageForTypeWithCount(text("Ringtones/Alert Tones"), ringtones + alertTones);
        if (podcasts > 0 || audiobooks > 0) message += ", ";
    }
    if (podcasts > 0) {
        message += formatDoneMessageForTypeWithCount(text("the podcast library"), podcasts);
        if (audiobooks > 0) message += ", ";
    }
    if (audiobooks > 0) message += formatDoneMessageForTypeWithCount(text("the audiobook library"), audiobooks);
    if (outside > 0) {
        bool jodebox = Device::shared().systemVersionFloat() >= 8.0f;
        message += " (" + NSString::stringWithFormat(text(jodebox ? "%i with JODebox" : "%i with Gremlin"), outside) + ")";
    }
    if (!message.empty()) message += ".";
    if (problems > 0) message += "\n" + NSString::stringWithFormat(text("Problem/s occurred with %i file/s (left in queue)."), problems);

    auto alert = UIAlertView::make(text("Queue processing complete"), message, self<QueueTableViewController>(), text("OK"), {});
    alert->setTag(kCompletionAlertTag);
    auto missing = NSArray::make();
    if (ringtones > 0 || alertTones > 0) alert->addButtonWithTitle(text("Open Settings"));
    else missing->addObject(NSNumber::make(1));
    if (songs > 0 || audiobooks > 0) alert->addButtonWithTitle(text("Open Music app"));
    else missing->addObject(NSNumber::make(2));
    if (podcasts > 0) alert->addButtonWithTitle(text("Open Podcasts app"));
    actionAfterImportMissingButtons_ = missing;
    alert->show();
}

void QueueTableViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    if (!alertView || alertView->tag() != kCompletionAlertTag) {
        ContentTableViewController::alertViewDidDismissWithButtonIndex(alertView, buttonIndex);
        return;
    }
    long button = buttonIndex;
    if (actionAfterImportMissingButtons_)
        for (const auto& item : *actionAfterImportMissingButtons_)
            if (auto number = cast<NSNumber>(item); number && number->longLongValue() <= button) ++button;
    switch (button) {
    case 1: AppDelegate::launch("com.apple.Preferences"); break;
    case 2: AppDelegate::launch(Device::shared().systemVersionFloat() < 7.0f ? "com.apple.mobileipod" : "com.apple.Music"); break;
    case 3: AppDelegate::launch("com.apple.podcasts"); break;
    default: break;
    }
}

// ---- The run ----

namespace {
// The counters of one run: every success in its type's counter and
// in store or outside; every failure a problem.
struct RunCounts {
    int32_t songs = 0, ringtones = 0, alertTones = 0, podcasts = 0, audiobooks = 0, problems = 0, outside = 0, store = 0;
    void countSuccess(long long queueType, bool outsideRoute) {
        switch (queueType) {
        case 0: ++songs; break;
        case 1: ++ringtones; break;
        case 2: ++alertTones; break;
        case 3: ++podcasts; break;
        case 4: ++audiobooks; break;
        default: break;
        }
        ++(outsideRoute ? outside : store);
    }
};

std::string describe(const std::exception& exception) {
    if (auto* platform = dynamic_cast<const NSException*>(&exception)) return platform->reason();
    return exception.what();
}
}  // namespace

void QueueTableViewController::processQueueItems() {
    stopSoundFile();
    pauseActiveSoundFile();
    if (auto item = navigationItem()) {
        if (auto left = item->leftBarButtonItem()) left->setEnabled(false);
        if (auto right = item->rightBarButtonItem()) right->setEnabled(false);
    }
    setQueueIsProcessing(true);
    std::string startText = text("Processing queue items");
    createLoadScreen();
    addTextToLoadScreen(startText);
    if (auto table = tableView()) table->setContentOffsetAnimated(CGPoint{0, 0}, true);
    auto self = this->self<QueueTableViewController>();
    queueProcessing()->async([self, startText] { self->runImportOnQueue(startText); });
}

void QueueTableViewController::runImportOnQueue(const std::string& startText) {
    RunCounts counts;
    auto self = this->self<QueueTableViewController>();
    bool useGremlin = NSUserDefaults::standardUserDefaults()->boolForKey("useGremlin");
    beginBackgroundUpdateTask();
    try {
        auto initial = NSDictionary::make({{"is-in-queue", NSNumber::make(0)}});
        auto extensions = NSArray::make({NSString::make("m4a"), NSString::make("m4b"), NSString::make("m4p"),
                                         NSString::make("m4r"), NSString::make("mp4"), NSString::make("aac")});
        auto helper = coreDataHelperBackground();
        auto list = helper ? helper->fetchedResultsController() : nullptr;
        std::vector<std::shared_ptr<NSManagedObject>> items;
        if (list) items = list->fetchedObjects();
        auto context = helper ? helper->managedObjectContext() : nullptr;
        float version = Device::shared().systemVersionFloat();
        int total = static_cast<int>(items.size());
        for (int index = 0; index < total; ++index) {
            auto item = cast<QueuedAudioFile>(items[static_cast<size_t>(index)]);
            bool paused = false;
            try {
                auto tag = item ? item->id3tag() : nullptr;
                std::string progress = NSString::stringWithFormat(text("%@\n%i of %i\n%@"), startText, index + 1, total,
                                                                  tag ? tag->title().value_or("") : std::string());
                DispatchQueue::main()->async([self, progress] {
                    self->createLoadScreen();
                    self->addTextToLoadScreen(progress);
                });
                auto metadata = SSDownloadMetadata::metadataWithDictionary(initial);
                prepareQueueItemForImportWithMetaDataAndUsingGremlin(item, metadata, extensions, useGremlin);
                if (index == 0) {
                    NSThread::sleepForTimeInterval(2.0);
                    paused = true;
                }
                auto asset = metadata ? metadata->primaryAssetURL() : nullptr;
                if (!asset || !NSFileManager::defaultManager()->fileExistsAtPath(asset->path())) {
                    NSLog("Error: converted file not found!");
                    ++counts.problems;
                    continue;
                }
                long long type = item->queueType() ? item->queueType()->longLongValue() : -1;
                bool outside = useGremlin && type != 4;
                bool imported = !outside                ? importQueueItemUsingMetaData(metadata)
                                : version >= 8.0f       ? jodEboxImportQueueItemUsingMetaData(metadata)
                                                        : gremlinImportQueueItemUsingMetaData(metadata);
                if (!imported) {
                    ++counts.problems;
                    continue;
                }
                counts.countSuccess(type, outside);
                // The row goes as soon as its file is in, so a run cut short never imports it twice.
                if (context) context->deleteObject(item);
                saveDataBackground();
            } catch (const std::exception& exception) {
                NSLog("Caught exception %@", describe(exception));
                ++counts.problems;
                if (index == 0 && !paused) NSThread::sleepForTimeInterval(2.0);
            }
        }
        if ((counts.songs > 0 || counts.audiobooks > 0) && version >= 6.0f && version < 7.0f && counts.store > 0) {
            std::string cleaning = text("Removing empty duplicate audio files from iPod library");
            DispatchQueue::main()->async([self, cleaning] { self->addTextToLoadScreen(cleaning); });
            removeEmptyDuplicatesFromMusicLibrary();
        }
    } catch (const std::exception& exception) {
        NSLog("Caught exception %@", describe(exception));
    }
    setQueueIsProcessing(false);
    DispatchQueue::main()->async([self, counts] {
        UIApplication::sharedApplication()->setIdleTimerDisabled(false);
        self->displayAlertProcessingCompleteWithCountsAndAndAndAndAndAnd(counts.songs, counts.ringtones, counts.alertTones,
                                                                         counts.podcasts, counts.audiobooks, counts.problems,
                                                                         counts.outside);
        self->removeLoadScreen();
    });
    endBackgroundUpdateTask();
}
