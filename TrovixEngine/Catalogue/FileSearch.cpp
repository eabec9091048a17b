/*
 * Searches the folders of installed apps for audio files and records them in the catalogue. A run
 * first marks or deletes old records, then walks each app's bundle folder and, where there is one,
 * its data folder, testing regular files by extension or through libmagic. Accepted files become
 * AudioFile records tied to their app's record, each pass is saved at its end, and the totals go
 * to the Apps screen on the main queue. All store access uses the search's own copy of the helper.
 * The roots, counters and set of records made belong to one run, so runs on the same object must
 * not overlap.
 */
#include "FileSearch.h"

#include <cerrno>
#include <cstring>
#include <mutex>

#include "ALApplicationList.h"
#include "AVAsset.h"
#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "AudioFile.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "DispatchQueue.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "LSApplicationProxy.h"
#include "NSDirectoryEnumerator.h"
#include "NSFetchRequest.h"
#include "NSFetchedResultsController.h"
#include "NSFileManager.h"
#include "NSManagedObjectContext.h"
#include "NSNumber.h"
#include "NSPredicate.h"
#include "TrovixApp.h"
#include "TrovixFile.h"
#include "TrovixLocalizedString.h"
#include "AVMediaFormat.h"
#include "Device.h"
#include "MagicCookie.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSString.h"
#include "NSURL.h"

namespace {

// The word that libmagic's answer must hold: the file type of the Apps screen, read through
// the application delegate at each test; without that screen (or before its audio hook has run)
// the main bundle's text for "audio", which is what the hook sets.
std::string audioFileTypeWord() {
    auto delegate = AppDelegate::sharedDelegate();
    auto screen = delegate ? delegate->appsTableViewController() : nullptr;
    // An empty word would be found in every libmagic answer, so a file type that is not set yet is
    // passed over.
    if (screen && !screen->fileType().empty()) return screen->fileType();
    auto bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey("audio", "", "") : std::string("audio");
}

// Building a std::string from a null pointer is undefined, so null is replaced first.
std::string textOf(const char* text, const char* otherwise) { return text ? text : otherwise; }

// libmagic and the loader name host files; the log shows the device's paths instead.
std::string errorText(const char* text, const std::string& hostPath, const std::string& devicePath) {
    std::string out = textOf(text, "unknown error");
    // With host path "/tmp/root/var/a" and device path "/var/a", "cannot open /tmp/root/var/a"
    // becomes "cannot open /var/a".
    if (hostPath != devicePath) out = NSString::stringByReplacingOccurrences(out, hostPath, devicePath);
    return out;
}

}  // namespace

// A search made this way has no helper, so it can test files but has no context to read or store
// records with.
FileSearch::FileSearch() {
    defineExtensions();
    al_ = AppDelegate::appList();
}

// Extensions are written without the dot, as pathExtension gives them. During the walk a file with
// an extension outside this list is skipped without being opened.
void FileSearch::defineExtensions() {
    extensions_ = NSArray::make();
    for (const char* extension : {"mp3", "mp4", "m4v", "m4a", "m4b", "m4r", "wav", "aa", "aac", "adts", "aif", "aiff", "aifc",
                                  "caf", "ac3", "snd", "au", "sd2"})
        extensions_->addObject(NSStr(extension));
}

// True means the file may be taken. Only containers that can also hold video are opened:
// "clip.mp4" with a video track is refused, one with sound alone passes, and "song.mp3" passes
// unopened.
bool FileSearch::extraCheck(const std::string& path) {
    std::string extension = NSString::pathExtension(path);
    for (const char* container : {"mp4", "m4v", "3gp", "3g2"})
        if (NSString::caseInsensitiveCompare(extension, container) == 0) return !isAVFileVideo(path);
    return true;
}

// If no asset can be made for the path the answer is false, so extraCheck lets the file through.
bool FileSearch::isAVFileVideo(const std::string& path) {
    auto asset = AVAsset::assetWithURL(NSURL::URLWithSchemeHostPath("file", "localhost", path));
    return asset && asset->tracksWithMediaType(AVMediaTypeVideo)->count() != 0;
}

// Names a file by its content, for files without an extension. Each failure is logged and counts
// as "not audio", so the walk simply goes on.
bool FileSearch::magicFileCheck(const std::string& path) {
    // The limit lies just under 11: version 10.3 still runs the test, while from 11.0 on files
    // without an extension are not taken.
    if (Device::shared().systemVersionFloat() >= 10.99f) return false;

    // The thread's cookie stays loaded between tests: loading the database costs far more than
    // naming a file.
    MagicCookie::Status status;
    std::string failure;
    MagicCookie* magic = MagicCookie::forCurrentThread(kMagicLibraryPath, kMagicFlags, &status, &failure);
    if (status == MagicCookie::Status::Missing) {
        NSLog("libmagic is missing! (/usr/lib/libmagic.dylib)");
        return false;
    }
    if (!magic) {
        NSLog("error: %s", failure.c_str());
        return false;
    }
    std::string hostPath = Device::shared().hostPath(path);
    const char* answer = magic->file(hostPath);
    if (!answer) {
        NSLog("error: %s", errorText(magic->error(), hostPath, path));
        return false;
    }
    // The search for the word is case-sensitive: with "audio", the answer "audio/mpeg" passes and
    // "text/plain" does not.
    return std::strstr(answer, audioFileTypeWord().c_str()) != nullptr;
}

// ---- the search ----

namespace {
// Guards processParser, the one parser of the process, which is replaced whenever a search is made
// with a helper.
std::mutex parserMutex;
std::shared_ptr<ID3TagParser> processParser;

std::shared_ptr<AppsTableViewController> appsScreen() {
    auto delegate = AppDelegate::sharedDelegate();
    return delegate ? delegate->appsTableViewController() : nullptr;
}

std::string pathOf(const std::shared_ptr<NSURL>& url) { return url ? url->path() : std::string(); }

// The closing slash matters: "/var/stash/x" is a stash folder, "/var/stashed/x" is not.
bool isStashed(const std::string& folder) {
    return NSString::hasPrefix(folder, "/var/stash/") || NSString::hasPrefix(folder, "/var/db/stash/");
}

// The folder a pass walks, shared by the pass and the rebuild of a stored file's path so that
// both always read the app's folder the same way: the stash test on the bundle path as the
// proxy gives it (an app whose bundle lies in a stash folder has no data pass, whatever its
// data container's path), the walk on the pass's path with links resolved; the bundle pass of
// a user app walks the folder that holds its ".app".
struct AppFolder {
    // Empty when there is no proxy for the app or it gives no URL; root then stays empty too and
    // nothing is walked.
    std::string given;
    bool stashed = false;
    std::string root;
};

AppFolder appFolder(const std::string& bundleIdentifier, bool dataContainer, bool system) {
    AppFolder folder;
    auto proxy = LSApplicationProxy::applicationProxyForIdentifier(bundleIdentifier);
    if (proxy) folder.given = pathOf(dataContainer ? proxy->dataContainerURL() : proxy->bundleURL());
    folder.stashed = proxy && isStashed(pathOf(proxy->bundleURL()));
    if (folder.given.empty()) return folder;
    // Links are resolved before the parent is taken, since the parent of a link and the parent of
    // its target can differ.
    folder.root = NSString::stringByResolvingSymlinksInPath(folder.given);
    // For a user app "/x/ID/Foo.app" becomes "/x/ID", and its files get relative paths such as
    // "Foo.app/a.mp3". System and stashed apps keep the ".app" folder itself, because its parent
    // can hold other apps.
    if (!dataContainer && !system && !folder.stashed) folder.root = NSString::stringByDeletingLastPathComponent(folder.root);
    return folder;
}

// Without a list the app counts as a user app.
bool isSystemApp(const std::shared_ptr<ALApplicationList>& list, const std::string& bundleIdentifier) {
    return list && Numbers::boolValue(list->valueForKeyForDisplayIdentifier("isSystemApplication", bundleIdentifier));
}

// Blocks run later, in the order they were queued, so they must capture by value and not refer to
// the caller's locals.
void onMain(std::function<void()> block) { DispatchQueue::main()->async(std::move(block)); }
}  // namespace

// The copy gives the search a context of its own on the shared store. The parser gets that same
// copy, so what it reads or writes goes through the search's context. The lock covers only the
// swap of the shared pointer.
FileSearch::FileSearch(const std::shared_ptr<CoreDataHelper>& helper) : FileSearch() {
    coreDataHelper_ = helper ? helper->copy() : nullptr;
    auto parser = ID3TagParser::make();
    parser->setCoreDataHelper(coreDataHelper_);
    std::lock_guard<std::mutex> lock(parserMutex);
    processParser = parser;
}

std::shared_ptr<FileSearch> FileSearch::initWithCoreDataHelper(const std::shared_ptr<CoreDataHelper>& helper) {
    return std::make_shared<FileSearch>(helper);
}

// Returns its own shared pointer, so a caller's parser stays alive when a newer search replaces
// it. Null until a search has been made with a helper.
std::shared_ptr<ID3TagParser> FileSearch::sharedTagParser() {
    std::lock_guard<std::mutex> lock(parserMutex);
    return processParser;
}

// Three modes: a partial search keeps complete records and looks for new and vanished apps, a full
// one deletes all records and starts over, and a one-app refresh rebuilds a single record. Example
// of a partial run with A and B recorded and A uninstalled: both are marked unmet, the pass over B
// marks it met, and the last step deletes A.
void FileSearch::performSearchWithCallAtEndForOneApp(bool partial, const std::string& endSelector,
                                                     const std::optional<std::string>& oneApp) {
    totalTrovixFiles_ = totalTrovixApps_ = totalRemovedApps_ = 0;
    // Roots from an earlier run are dropped because an app's folder can change between runs; the
    // set of records made must start empty for the same kind of reason.
    passRoots_.clear();
    recordsOfThisRun_.clear();
    auto screen = appsScreen();
    // One reading of the installed apps serves the whole run.
    auto applications = al_ ? al_->applications() : nullptr;
    if (!applications) applications = NSDictionary::make();
    applications_ = applications;

    std::string title;
    if (oneApp) title = NSString::stringWithFormat(TrovixLocalizedString("App refresh: %@"), applications->objectForKey(*oneApp));
    else title = TrovixLocalizedString(partial ? "Partial search" : "Full search");
    onMain([screen, title] {
        if (screen) screen->addTextToLoadScreen(title);
    });

    auto context = managedObjectContext();
    if (context) {
        std::shared_ptr<NSError> error;
        auto request = NSFetchRequest::fetchRequestWithEntityName(coreDataHelper_->entityName());
        for (const auto& object : context->executeFetchRequest(request, &error)) {
            auto app = std::dynamic_pointer_cast<TrovixApp>(object);
            if (!app) continue;
            // Nothing is deleted yet: the mark is taken back when a pass meets the app, and the
            // clean-up after the passes looks for it.
            if (partial) {
                app->setFoundInSearch(NSNumber::make(false));
            } else if (oneApp) {
                if (app->bundleID() == *oneApp) {
                    deleteManagedObject(app);
                    break;
                }
            } else {
                deleteManagedObject(app);
            }
        }
        // Saved before any list is refetched, so that contexts other than this one can see the
        // deletions too.
        saveData();
    }

    // A partial search has deleted nothing so far, so only the other modes refresh the lists here.
    if (!partial) {
        if (auto list = coreDataHelper_ ? coreDataHelper_->fetchedResultsController() : nullptr) list->performFetch(nullptr);
        onMain([screen] {
            if (!screen) return;
            if (auto content = screen->contentTableViewController()) content->reloadDataHelper();
            screen->reloadDataHelper();
        });
    }

    unsigned long count = static_cast<unsigned long>(applications->count());
    unsigned long number = 0;
    bool dataPasses = hasDataPasses();
    for (const auto& key : applications->allKeys()) {
        // In a one-app refresh an app that is no longer installed matches no key, so no pass runs
        // for it.
        if (oneApp && key != *oneApp) continue;
        ++number;
        id displayName = al_ ? al_->valueForKeyForDisplayIdentifier("displayName", key) : nullptr;
        // The heading that postProgress puts above the file count, for example "Full search", "app
        // 3 of 40" and the app's name, each on its own line.
        overlayText_ = oneApp ? title
                              : NSString::stringWithFormat(TrovixLocalizedString("%@\napp %lu of %lu\n%@"), title, number, count,
                                                           displayName);
        // The bundle pass must come first: the data pass goes on with the record it made.
        processOneAppForSearchUsingAndSearchDataContainer(key, partial, screen, false);
        if (dataPasses) processOneAppForSearchUsingAndSearchDataContainer(key, partial, screen, true);
    }

    if (context) {
        std::shared_ptr<NSError> error;
        auto request = NSFetchRequest::fetchRequestWithEntityName(coreDataHelper_->entityName());
        // A one-app refresh removes only that app's record, never the others that an earlier,
        // interrupted partial search left unmet.
        request->setPredicate(oneApp ? NSPredicate::predicateWithFormat("foundInSearch == NO AND bundleID == %@", *oneApp)
                                     : NSPredicate::predicateWithFormat("foundInSearch == NO"));
        for (const auto& object : context->executeFetchRequest(request, &error)) {
            auto app = std::dynamic_pointer_cast<TrovixApp>(object);
            if (!app) continue;
            // Apps recorded without any audio file are deleted too, but do not count as removed.
            if (app->trovixFilesCount() > 0) ++totalRemovedApps_;
            deleteManagedObject(app);
        }
        saveData();
    }

    if (!endSelector.empty() && screen && screen->respondsToSelector(endSelector)) {
        // Copied to locals because the block runs later and does not keep this search alive.
        int64_t files = totalTrovixFiles_, apps = totalTrovixApps_, removed = totalRemovedApps_;
        onMain([screen, endSelector, oneApp, files, apps, removed] {
            screen->setTotalTrovixFilesFound(files);
            screen->setTotalTrovixAppsFound(apps);
            screen->setTotalAppsRemoved(removed);
            if (!oneApp) {
                screen->performSelector(endSelector);
                return;
            }
            // Queued from inside a main-queue block, so it runs after this one has ended: totals
            // are set first, then the end selector runs, and only then are the lists reloaded.
            onMain([screen] {
                if (auto content = screen->contentTableViewController()) {
                    if (auto helper = content->coreDataHelper())
                        if (auto list = helper->fetchedResultsController()) list->performFetch(nullptr);
                    content->reloadDataHelper();
                }
                screen->reloadDataHelper();
            });
            screen->performSelector(endSelector, NSStr(*oneApp));
        });
    } else {
        // Reached when the selector is empty, there is no screen, or the screen has no such
        // method. The screen is then not told that the run has ended.
        NSLog("error with selector: %@", endSelector);
    }
}

// One pass over one folder of one app. It settles which record to use, walks the folder, stores
// what it accepts, then marks the record and saves.
void FileSearch::processOneAppForSearchUsingAndSearchDataContainer(const std::string& bundleIdentifier, bool partial,
                                                                   const std::shared_ptr<AppsTableViewController>& screen,
                                                                   bool dataContainer) {
    atvc_ = screen;
    currentAppTrovixFileCount_ = 0;
    bool system = isSystemApp(al_, bundleIdentifier);
    AppFolder folder = appFolder(bundleIdentifier, dataContainer, system);
    // Leaves before the record is touched; dataPassFollows must give the same verdict, see there.
    if (dataContainer && (system || folder.stashed)) return;
    // Every file this pass stores rebuilds its path from this same root.
    passRoots_[{bundleIdentifier, dataContainer}] = folder.root;

    auto record = getApp(bundleIdentifier);
    if (record) record->setFoundInSearch(NSNumber::make(true));
    // The data pass goes on with the record its bundle pass made in this run; a record left
    // incomplete by an earlier run is made anew from both folders.
    bool madeInThisRun = recordsOfThisRun_.count(bundleIdentifier) != 0;
    // In a partial run a complete record ends both passes here. An incomplete one is deleted and
    // remade by the bundle pass, which puts the app in recordsOfThisRun_, so the data pass skips
    // this block and adds to the new record.
    if (record && partial && !madeInThisRun) {
        if (Numbers::boolValue(record->searchComplete())) return;
        deleteManagedObject(record);
        saveData();
        record = nullptr;
    }
    // Shows the new heading at once with zero files, before a possibly long walk.
    postProgress(0);
    if (!record) record = addApp(bundleIdentifier);
    recordsOfThisRun_.insert(bundleIdentifier);

    auto fm = NSFileManager::defaultManager();
    // A folder that cannot be walked yields no files, yet the record is still marked and saved
    // below.
    if (auto walk = folder.root.empty() ? nullptr : fm->enumeratorAtPath(folder.root)) {
        std::string entry;
        while (walk->nextObject(entry)) {
            std::string full = folder.root + "/" + entry;
            // Only regular files: a pipe or a device file would hang the readers.
            if (!fm->isRegularFileAtPath(full)) continue;
            std::string extension = NSString::pathExtension(entry);
            bool passes;
            // Examples: "track" goes to libmagic, "song.mp3" passes by its extension, "clip.mp4"
            // is opened to look for video, and "notes.txt" is skipped.
            if (extension.empty()) passes = magicFileCheck(full);
            else if (extensions_->containsObject(NSStr(extension))) passes = extraCheck(full);
            else continue;
            if (passes) fileFoundForAppAtPathFoundInDataContainer(entry, record, folder.root, dataContainer);
        }
    }
    // The record is complete once the last pass of this run over the app has ended: its data
    // pass where one follows, else this one. An interruption before that leaves it incomplete,
    // and the next partial search walks the app again.
    if (record) record->setSearchComplete(NSNumber::make(dataContainer || !dataPassFollows(bundleIdentifier, system)));
    // Saving at the end of each pass means that an interruption costs at most the pass under way.
    saveData();
}

// From iOS 8 on, an app's data lies in a container apart from its bundle. Before that, the folder
// holding a user app's ".app" held its data as well, so the bundle pass covers both. The limit
// 7.99 stands just under 8.0.
bool FileSearch::hasDataPasses() { return Device::shared().systemVersionFloat() >= 7.99f; }

// Must agree with the early return in the pass. If it said true for a system or stashed app, whose
// data pass leaves at once, the record would never be marked complete and every partial search
// would walk that app again.
bool FileSearch::dataPassFollows(const std::string& bundleIdentifier, bool system) const {
    return hasDataPasses() && !system && !appFolder(bundleIdentifier, true, system).stashed;
}

void FileSearch::postProgress(uint64_t count) {
    auto screen = atvc_;
    std::string text = overlayText_ + NSString::stringWithFormat(TrovixLocalizedString("\n%i files found"), count);
    onMain([screen, text] {
        if (screen) screen->addTextToLoadScreen(text);
    });
}

void FileSearch::fileFoundForAppAtPathFoundInDataContainer(const std::string& relativePath, const std::shared_ptr<TrovixApp>& app,
                                                           const std::string& root, bool dataContainer) {
    uint64_t count = ++currentAppTrovixFileCount_;
    // Thins out the updates sent to the main queue: 25 files give one each for 1 to 9, then for 10
    // and 20.
    if (count < 10 || count % 10 == 0) postProgress(count);
    addTrovixFileForAppAtPathFoundInDataContainer(relativePath, app, root, dataContainer);
    // The app is counted when it gets its first file. A data pass that adds to files from the
    // bundle pass starts above one, so the app is not counted twice.
    if (app && app->trovixFilesCount() == 1) ++totalTrovixApps_;
}

void FileSearch::addTrovixFileForAppAtPathFoundInDataContainer(const std::string& relativePath,
                                                               const std::shared_ptr<TrovixApp>& app, const std::string&,
                                                               bool dataContainer) {
    // Counted before storing, so the total is of files found, whether or not a record could be
    // made.
    ++totalTrovixFiles_;
    std::shared_ptr<AudioFile> file;
    try {
        auto context = managedObjectContext();
        // Raised so that a missing context ends in the same handler as a failed insertion: logged,
        // and the file is left out.
        if (!context) NSException::raise(NSInternalInconsistencyException, "no managed object context");
        file = context->insertNewObject<AudioFile>("AudioFile");
    } catch (const NSException& e) {
        NSLog("Exception: %@", e.description());
        return;
    }
    if (!file) return;
    // "Foo.app/sounds/a.mp3" is split into the name "a.mp3" and the folder "Foo.app/sounds". The
    // root is not stored; getAppPathForTrovixFile supplies it when the full path is needed.
    file->setFileName(NSString::lastPathComponent(relativePath));
    file->setFileRelativePath(NSString::stringByDeletingLastPathComponent(relativePath));
    if (!app) {
        NSLog("error, null object!");
        return;
    }
    file->setTrovixApp(app);
    // 1 stands for the bundle folder, 2 for the data container; getAppPathForTrovixFile tests for
    // 2.
    file->setLocationType(NSNumber::make(dataContainer ? 2 : 1));
    // An optional step, run only if a method of this name is in the table. It comes after the app
    // and location are set, because the file's path can be rebuilt only from these two.
    if (respondsToSelector("addTrovixFile_ExtraFields:")) performSelector("addTrovixFile_ExtraFields:", file);
    app->addTrovixFilesObject(file);
}

std::shared_ptr<NSManagedObjectContext> FileSearch::managedObjectContext() const {
    return coreDataHelper_ ? coreDataHelper_->managedObjectContext() : nullptr;
}

std::shared_ptr<ID3Tag> FileSearch::getID3TagsForURL(const std::shared_ptr<NSURL>& url) {
    auto parser = sharedTagParser();
    return parser ? parser->parseAudioFileForID3Tag(url) : nullptr;
}

// Gives the folder that the file's relative path starts from, or "" when the file, its app or the
// bundle identifier is missing.
std::string FileSearch::getAppPathForTrovixFile(const std::shared_ptr<TrovixFile>& file) {
    auto app = file ? file->trovixApp() : nullptr;
    auto bundleIdentifier = app ? app->bundleID() : std::nullopt;
    if (!bundleIdentifier) return "";
    bool data = Numbers::integerValue(file->locationType()) == 2;
    // During a run the root noted by the pass is used, which spares a proxy lookup and link
    // resolution for each file. Otherwise it is worked out by the same function the pass uses.
    if (auto known = passRoots_.find({*bundleIdentifier, data}); known != passRoots_.end()) return known->second;
    return appFolder(*bundleIdentifier, data, isSystemApp(al_, *bundleIdentifier)).root;
}

// Null stands for "no such record", a missing context and a failed fetch alike; only the failed
// fetch is logged.
std::shared_ptr<TrovixApp> FileSearch::getApp(const std::string& bundleIdentifier) {
    auto context = managedObjectContext();
    if (!context) return nullptr;
    auto request = NSFetchRequest::fetchRequestWithEntityName(coreDataHelper_->entityName());
    request->setPredicate(NSPredicate::predicateWithFormat("bundleID == %@", bundleIdentifier));
    std::shared_ptr<NSError> error;
    auto found = context->executeFetchRequest(request, &error);
    if (error) {
        NSLog("Problem! %@", error);
        return nullptr;
    }
    return found.empty() ? nullptr : std::dynamic_pointer_cast<TrovixApp>(found.front());
}

// The new record is only in the context; the save at the end of the pass writes it to the store.
std::shared_ptr<TrovixApp> FileSearch::addApp(const std::string& bundleIdentifier) {
    auto context = managedObjectContext();
    if (!context) return nullptr;
    auto app = context->insertNewObject<TrovixApp>(coreDataHelper_->entityName());
    if (!app) return nullptr;
    app->setBundleID(bundleIdentifier);
    // Uses the run's one reading of the installed apps and asks the list only when there is none.
    auto names = applications_ ? applications_ : (al_ ? al_->applications() : nullptr);
    auto name = cast<NSString>(names ? names->objectForKey(bundleIdentifier) : nullptr);
    app->setAppName(name ? std::optional<std::string>(name->string()) : std::nullopt);
    return app;
}

void FileSearch::deleteManagedObject(const std::shared_ptr<NSManagedObject>& object) {
    auto context = managedObjectContext();
    if (!context || !object) return;
    // A context can delete only its own objects, so the object is looked up by ID in this one
    // first. Callers must save afterwards.
    if (auto own = context->objectWithID(object->objectID())) context->deleteObject(own);
}

// A failed save, by error or by exception, is logged and not passed on, so the run continues.
void FileSearch::saveData() {
    auto context = managedObjectContext();
    if (!context) return;
    try {
        std::shared_ptr<NSError> error;
        if (!context->save(&error)) NSLog("error %@, %@", error, error ? error->userInfo() : nullptr);
    } catch (const NSException& e) {
        NSLog("Caught exception %@", e.description());
    }
}

// One table for all searches, returned as a modifiable reference so that methods such as
// "addTrovixFile_ExtraFields:" can be added from elsewhere. Being a function static, it exists by
// the time the first entry is added.
NSObject::MethodTable& FileSearch::categoryMethods() {
    static MethodTable table;
    return table;
}

const NSObject::MethodTable* FileSearch::methodTable() const { return &categoryMethods(); }
