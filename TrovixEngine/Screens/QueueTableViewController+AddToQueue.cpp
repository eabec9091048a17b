// Adding files to the queue: one batch at a time on "queueProcessing", one file after another.
// Every file must exist and must not be queued already under the batch's type; each becomes a
// QueuedAudioFile with a tag of its own, copied from the catalogue or read from the file. The
// background context is saved once, at whatever way the batch ends.
#include <map>
#include <unordered_set>

#include "AudioFile.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "LSApplicationProxy.h"
#include "NSBundle.h"
#include "NSDictionary.h"
#include "NSFetchRequest.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSManagedObjectID.h"
#include "NSPredicate.h"
#include "NSString.h"
#include "TrovixLocalizedString.h"
#include "NSNumber.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "TrovixApp.h"
#include "UIAlertView.h"

namespace {
// An exception's description: an NSException's reason, else what it says.
std::string exceptionDescription(const std::exception& e) {
    if (auto raised = dynamic_cast<const NSException*>(&e)) return raised->description();
    return e.what();
}

bool missingOrEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

std::optional<std::string> textValue(const std::shared_ptr<NSDictionary>& dictionary, const std::string& key) {
    auto text = std::dynamic_pointer_cast<NSString>(dictionary->objectForKey(key));
    if (!text) return std::nullopt;
    return text->string();
}
}  // namespace

// What one batch keeps while it runs on the queue.
struct QueueTableViewController::AddBatch {
    struct Stop {
        std::string title;
        std::string messageFormat;
        std::string fileName;
    };
    // The store metadata of an app: artist and genre texts, when its iTunesMetadata.plist has them.
    struct AppMetadata {
        bool read = false;
        std::optional<std::string> playlistArtistName, artistName, genre;
    };

    QueueTableViewController& screen;
    std::shared_ptr<NSManagedObjectContext> context;
    int queueType;
    // The queued files of the context not saved yet, by folder, name and type: with the store
    // fetch, the already-queued test sees them without looking at every unsaved record.
    std::unordered_set<std::string> unsavedQueued;
    std::map<std::string, AppMetadata> metadataByApp;
    // What the item in hand has made so far, taken out again when it fails.
    std::shared_ptr<QueuedAudioFile> made;

    static std::string keyOf(const std::string& filePath, const std::string& fileName, long type) {
        return filePath + '\0' + fileName + '\0' + std::to_string(type);
    }

    void noteUnsavedQueuedFiles() {
        for (const auto& object : context->insertedObjects()) {
            auto queued = std::dynamic_pointer_cast<QueuedAudioFile>(object);
            if (!queued || queued->isDeleted()) continue;
            auto type = queued->queueType();
            unsavedQueued.insert(keyOf(queued->filePath().value_or(""), queued->fileName().value_or(""), type ? type->longLongValue() : 0));
        }
    }

    // The queued-file records, sub-entities included, of that name, folder and type; a fetch
    // that fails counts as finding none.
    bool alreadyQueued(const std::string& fileName, const std::string& filePath) {
        if (unsavedQueued.count(keyOf(filePath, fileName, queueType))) return true;
        auto request = NSFetchRequest::fetchRequestWithEntityName("QueuedTrovixFile");
        request->setIncludesSubentities(true);
        request->setPredicate(NSPredicate::predicateWithFormat("fileName == %@ AND filePath == %@ AND queueType == %i", fileName,
                                                               filePath, queueType));
        request->setIncludesPendingChanges(false);
        std::shared_ptr<NSError> error;
        auto found = context->executeFetchRequest(request, &error);
        if (error) {
            NSLog("Problem! %@", error->localizedDescription());
            return false;
        }
        for (const auto& record : found)
            if (!record->isDeleted()) return true;
        return false;
    }

    const AppMetadata& metadataOf(const std::shared_ptr<TrovixApp>& app) {
        std::string bundleID = app->bundleID().value_or("");
        auto [entry, fresh] = metadataByApp.try_emplace(bundleID);
        if (!fresh) return entry->second;
        auto proxy = bundleID.empty() ? nullptr : LSApplicationProxy::applicationProxyForIdentifier(bundleID);
        auto bundleURL = proxy ? proxy->bundleURL() : nullptr;
        if (!bundleURL) return entry->second;
        std::string path = NSString::stringByAppendingPathComponent(NSString::stringByDeletingLastPathComponent(bundleURL->path()),
                                                                    "iTunesMetadata.plist");
        auto dictionary = NSDictionary::dictionaryWithContentsOfFile(path);
        if (!dictionary) return entry->second;
        entry->second.read = true;
        entry->second.playlistArtistName = textValue(dictionary, "playlistArtistName");
        entry->second.artistName = textValue(dictionary, "artistName");
        entry->second.genre = textValue(dictionary, "genre");
        return entry->second;
    }

    void copyCatalogueTags(const std::shared_ptr<AudioFile>& file, const std::shared_ptr<ID3Tag>& tag, const std::string& fileName) {
        auto app = file->trovixApp();
        if (auto from = file->id3tag()) {
            tag->setTitle(from->title());
            tag->setAlbum(from->album());
            tag->setArtist(from->artist());
            tag->setGenre(from->genre());
            tag->setYear(from->year());
            tag->setApproxDuration(from->approxDuration());
            tag->setComposer(from->composer());
            tag->setRecordedDate(from->recordedDate());
            tag->setCopyright(from->copyright());
            tag->setTrackNumber(from->trackNumber());
            tag->setTotalTracks(from->totalTracks());
            if (missingOrEmpty(tag->title())) tag->setTitle(fileName);
            if (missingOrEmpty(tag->album()) && app) tag->setAlbum(app->appName());
        }
        if (!app) return;
        const AppMetadata& metadata = metadataOf(app);
        if (!metadata.read) return;
        if (missingOrEmpty(tag->artist())) tag->setArtist(metadata.playlistArtistName);
        if (missingOrEmpty(tag->artist())) tag->setArtist(metadata.artistName);
        if (missingOrEmpty(tag->genre())) tag->setGenre(metadata.genre);
    }

    // Tags inserted into the context that belong to no file: what a tag reader that failed
    // half-way leaves.
    void deleteOrphanTags() {
        for (const auto& object : context->insertedObjects()) {
            auto tag = std::dynamic_pointer_cast<ID3Tag>(object);
            if (tag && !tag->isDeleted() && !tag->queuedAudioFile() && !tag->audioFile()) context->deleteObject(tag);
        }
    }

    std::shared_ptr<ID3Tag> tagReadFromFile(const std::shared_ptr<NSURL>& url, const std::string& fileName) {
        std::shared_ptr<ID3Tag> tag;
        try {
            tag = screen.readTagOfFileAtURL(url);
        } catch (const std::exception& e) {
            NSLog("Caught exception %@", exceptionDescription(e));
            deleteOrphanTags();
            tag = nullptr;
        }
        if (tag) {
            if (missingOrEmpty(tag->title())) tag->setTitle(fileName);
            return tag;
        }
        tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setTitle(fileName);
        auto bundle = NSBundle::mainBundle();
        tag->setAlbum("Added using " + (bundle ? NSString::textOf(bundle->objectForInfoDictionaryKey("CFBundleName")) : std::string()));
        return tag;
    }

    std::optional<Stop> addItem(const QueueItem& item, const std::shared_ptr<ContentTableViewController>& callBack) {
        std::shared_ptr<AudioFile> file;
        if (item.fileID) {
            file = std::dynamic_pointer_cast<AudioFile>(context->existingObjectWithID(item.fileID, nullptr));
            if (!file || file->isDeleted()) return Stop{"File not found", "This file (%@) wasn't found.", item.fileName};
        }
        auto [url, exists] = screen.locateQueueItem(item, file, callBack);
        std::string fileName = url ? url->lastPathComponent() : item.fileName;
        std::string filePath = url ? NSString::stringByDeletingLastPathComponent(url->path()) : std::string();
        if (!url || !exists) return Stop{"File not found", "This file (%@) wasn't found.", fileName};
        if (alreadyQueued(fileName, filePath))
            return Stop{"File already queued", "This audio file (%@) is already in the queue.", fileName};

        made = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
        if (file) {
            if (auto app = file->trovixApp()) made->setTrovixApp(app);
            auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
            made->setId3tag(tag);
            copyCatalogueTags(file, tag, fileName);
        } else {
            made->setId3tag(tagReadFromFile(url, fileName));
        }
        made->setFileName(fileName);
        made->setFilePath(filePath);
        made->setQueueType(NSNumber::make(queueType));
        unsavedQueued.insert(keyOf(filePath, fileName, queueType));
        made = nullptr;
        return std::nullopt;
    }

    // Takes out what a failed item made: its queued file and tag, and any tag left without a file.
    void discardItem() {
        if (made && !made->isDeleted()) {
            auto tag = made->id3tag();
            context->deleteObject(made);
            if (tag && !tag->isDeleted()) context->deleteObject(tag);
        }
        made = nullptr;
        deleteOrphanTags();
    }
};

void QueueTableViewController::addAudioFilesToQueueCallBack(std::shared_ptr<NSArray> items, int queueType,
                                                            std::shared_ptr<ContentTableViewController> callBack) {
    // Records cross to the queue's context only as ids.
    std::vector<QueueItem> batch;
    if (items)
        for (const auto& item : items->items()) {
            QueueItem entry;
            if (auto record = std::dynamic_pointer_cast<NSManagedObject>(item)) {
                entry.fileID = record->objectID();
                if (auto file = std::dynamic_pointer_cast<GenericTrovixFile>(record)) entry.fileName = file->fileName().value_or("");
            } else if (auto url = std::dynamic_pointer_cast<NSURL>(item)) {
                entry.url = url;
                entry.fileName = url->lastPathComponent();
            }
            batch.push_back(std::move(entry));
        }
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, batch, queueType, callBack] { self->runAddBatch(batch, queueType, callBack); });
    setTrovixApp(nullptr);
}

QueueTableViewController::LocatedItem QueueTableViewController::locateQueueItem(
    const QueueItem& item, const std::shared_ptr<NSManagedObject>& record, const std::shared_ptr<ContentTableViewController>& callBack) {
    auto located = [](const std::shared_ptr<NSURL>& url) {
        return LocatedItem{url, url && NSFileManager::defaultManager()->fileExistsAtPath(url->path())};
    };
    if (!callBack || callBack->className() != "ContentTableViewController") return located(item.url);
    auto file = std::dynamic_pointer_cast<GenericTrovixFile>(record);
    if (!file) return {};
    auto app = file->trovixApp();
    if (!app || !onQueue()) return located(callBack->getURLFromTrovixFile(file));
    // The list's getURLFromTrovixFile, with the app's path looked up once per app and location
    // type in a batch (the app lookup is most of the work of an item), and the device asked once
    // for both the URL's trailing "/" and the existence test.
    auto trovixFile = std::dynamic_pointer_cast<TrovixFile>(file);
    std::string key = app->objectID()->URIRepresentation() + '\0' +
                      std::to_string(trovixFile ? Numbers::integerValue(trovixFile->locationType()) : 0);
    auto [entry, fresh] = batchAppPaths_.try_emplace(key);
    if (fresh) entry->second = ContentTableViewController::getAppPathFromTrovixFileIncludingApp(file, false);
    std::string path = ContentTableViewController::getPathFromTrovixFileInAppPath(file, entry->second);
    bool folder = false;
    bool exists = NSFileManager::defaultManager()->fileExistsAtPath(path, &folder);
    return {NSURL::fileURLWithPathIsDirectory(path, exists && folder), exists};
}

std::shared_ptr<ID3Tag> QueueTableViewController::readTagOfFileAtURL(const std::shared_ptr<NSURL>& url) {
    auto parser = ID3TagParser::make();
    parser->setCoreDataHelper(coreDataHelperBackground_);
    return parser->parseAudioFileForID3Tag(url);
}

void QueueTableViewController::runAddBatch(const std::vector<QueueItem>& items, int queueType,
                                           const std::shared_ptr<ContentTableViewController>& callBack) {
    setQueueIsProcessing(true);
    batchAppPaths_.clear();
    auto self = this->self<QueueTableViewController>();
    std::string text = MainBundleText("Adding audio files to queue");
    auto helper = coreDataHelperBackground_;
    AddBatch batch{*this, helper ? helper->managedObjectContext() : nullptr, queueType, {}, {}, nullptr};
    int count = static_cast<int>(items.size());
    int added = 0;
    std::optional<AddBatch::Stop> stop;
    if (!batch.context) stop = AddBatch::Stop{"File not found", "This file (%@) wasn't found.", items.empty() ? "" : items[0].fileName};
    else batch.noteUnsavedQueuedFiles();
    for (int n = 1; !stop && n <= count; ++n) {
        if (n < 10 || n % 10 == 0) {
            std::string progress = NSString::stringWithFormat(MainBundleText("%@\n%i of %i"), text, n, count);
            DispatchQueue::main()->async([self, callBack, progress] {
                self->addTextToLoadScreen(progress);
                if (callBack) callBack->addTextToLoadScreen(progress);
            });
        }
        try {
            stop = batch.addItem(items[n - 1], callBack);
            if (!stop) ++added;
        } catch (const std::exception& e) {
            NSLog("Caught exception %@", exceptionDescription(e));
            try {
                batch.discardItem();
            } catch (const std::exception& again) {
                NSLog("Caught exception %@", exceptionDescription(again));
            }
        }
    }
    // Saved at every way out: the items before a stop stay queued, and are in the list.
    saveDataBackground();

    if (stop) {
        std::string title = MainBundleText(stop->title);
        std::string message = NSString::stringWithFormat(MainBundleText(stop->messageFormat), stop->fileName);
        DispatchQueue::main()->async([self, callBack, title, message] {
            auto alert = UIAlertView::make(title, message, self, "", {MainBundleText("OK")});
            alert->show();
            if (callBack) callBack->removeLoadScreen();
            self->removeLoadScreen();
        });
    } else {
        std::string word = MainBundleText(added == 1 ? "file" : "files");
        std::string message =
            NSString::stringWithFormat(MainBundleText("Added %i %@ to queue\n\nSwitch to queue tab to import audio %@."), added, word, word);
        DispatchQueue::main()->async([self, callBack, message] {
            self->tableView()->reloadData();
            DispatchQueue::main()->async([self, callBack, message] {
                self->removeIndicatorFromLoadScreen();
                if (callBack) callBack->removeIndicatorFromLoadScreen();
                self->removeLoadScreen();
                if (callBack) callBack->addTextToLoadScreen(message);
            });
            if (callBack) callBack->performSelectorAfterDelay("removeLoadScreen", nullptr, 3.0);
        });
    }
    batchAppPaths_.clear();
    setQueueIsProcessing(false);
}
