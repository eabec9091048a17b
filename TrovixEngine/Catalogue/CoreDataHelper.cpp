/*
 * Opens the catalogue's Core Data store step by step: model, coordinator, context, then a sorted
 * list, each made when first asked for and kept in a field. Asking for the list therefore pulls in
 * the whole chain, and a null at an early step is handed up to the caller. When the store fails to
 * open, the kind of error decides whether the file is kept and the process ended, or the file
 * deleted and made anew. Copies share the model and the coordinator, and saves made in one context
 * can be merged into another through the notification method at the end.
 */
#include "CoreDataHelper.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "Device.h"
#include "DispatchQueue.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSPathUtilities.h"
#include "NSThread.h"
#include "TrovixDataModel.h"
#include "TrovixLocalizedString.h"

namespace {
constexpr const char* kAlertTitle = "Core Data Error";
constexpr const char* kRecoveryMessage =
    "There is a problem with the file cache, most likely due to an upgrade to the storage format. The cache will be deleted and a "
    "new file search will be started.";
// The %@ takes the words of causeOf. A translation may leave it out, which
// persistentStoreCoordinator() checks before formatting.
constexpr const char* kKeptMessage = "The file cache could not be opened (%@). It has been kept as it is; the app will now close.";

std::mutex handlerMutex;
// Hands out a reference to the one stored handler, so a caller must hold handlerMutex for as long
// as it uses it. As a function static it is built on first use, whatever the order of static
// initialisation.
CoreDataHelper::TerminationHandler& handler() {
    static CoreDataHelper::TerminationHandler h;
    return h;
}

// Words for a store that could not be reached, from the SQLite result code of the error.
std::string causeOf(const std::shared_ptr<NSError>& error) {
    if (!error) return "unknown error";
    // SQLite keeps the primary result code in the low byte of an extended one, so the mask lets
    // one case cover a family: 266 (a failed read) & 0xff = 10, an input/output error.
    long long code = Numbers::integerValue(error->userInfo()->objectForKey(NSSQLiteErrorDomain)) & 0xff;
    switch (code) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
        return "it is locked by another process";
    case 10: return "an input/output error";   // SQLITE_IOERR
    case 13: return "the disk is full";        // SQLITE_FULL
    case 3:                                    // SQLITE_PERM
    case 8:                                    // SQLITE_READONLY
    case 23:                                   // SQLITE_AUTH
        return "no permission to open it";
    case 14: return "the file cannot be opened";   // SQLITE_CANTOPEN
    default: return error->localizedDescription();
    }
}
}  // namespace

void CoreDataHelper::setTerminationHandler(TerminationHandler h) {
    std::lock_guard<std::mutex> lock(handlerMutex);
    handler() = std::move(h);
}

// If a handler is set and returns, control goes back to the caller, so callers must still leave
// the helper in a usable state and return a value.
void CoreDataHelper::terminate(const std::string& message) {
    TerminationHandler h;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        // The handler is copied under the lock and called outside it; one that itself called
        // setTerminationHandler would otherwise lock the same mutex twice.
        h = handler();
    }
    if (h) {
        h(message);
        return;
    }
    std::fprintf(stderr, "Velmora+: %s\n", message.c_str());
    // _Exit runs no destructors or exit handlers and need not flush streams, so all open output
    // streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

// "Player+" gives "Player.sqldata". The name decides which file is opened, so a change to this
// rule would leave an existing store behind unread.
std::string CoreDataHelper::storeFileNameForBundleName(const std::string& bundleName) {
    return NSString::trim(bundleName, "+") + ".sqldata";
}

void CoreDataHelper::setInitialDirectoryPath() {
    auto folders = NSSearchPathForDirectoriesInDomains(NSLibraryDirectory, NSUserDomainMask, true);
    // Without a Library folder from the search, the path is built from the home directory instead.
    std::string library = folders.empty() ? NSString::stringByAppendingPathComponent(NSHomeDirectory(), "Library") : folders.front();
    std::string identifier = NSBundle::mainBundle() ? NSBundle::mainBundle()->bundleIdentifier() : "";
    std::string path = NSString::stringByAppendingPathComponent(library, NSString::stringWithFormat("/Caches/%@/", identifier));
    directoryPath_ = NSURL::URLWithSchemeHostPath("file", "localhost", path);
}

std::shared_ptr<NSURL> CoreDataHelper::storeURL() const {
    if (!directoryPath_) return nullptr;
    std::string bundleName;
    if (auto main = NSBundle::mainBundle()) bundleName = NSString::textOf(main->objectForInfoDictionaryKey("CFBundleName"));
    return directoryPath_->URLByAppendingPathComponent(storeFileNameForBundleName(bundleName));
}

std::shared_ptr<CoreDataHelper> CoreDataHelper::copy() {
    auto helper = CoreDataHelper::make();
    helper->directoryPath_ = directoryPath_;
    // The model and coordinator come through their getters, not the fields, so the store is opened
    // here once and shared. If opening fails the copy gets a null coordinator and tries again on
    // its own first use.
    helper->managedObjectModel_ = managedObjectModel();
    helper->persistentStoreCoordinator_ = persistentStoreCoordinator();
    helper->entityName_ = entityName_;
    helper->sortKeyNamesAndSorters_ = sortKeyNamesAndSorters_;
    helper->sectionNameKeyPath_ = sectionNameKeyPath_;
    helper->fetchedResultsControllerDelegate_ = fetchedResultsControllerDelegate_;
    return helper;
}

// Only a model that was found is kept: after a failure the field stays null and the next call
// looks again.
std::shared_ptr<NSManagedObjectModel> CoreDataHelper::managedObjectModel() {
    if (managedObjectModel_) return managedObjectModel_;
    TrovixDataModel::registerModel();
    auto main = NSBundle::mainBundle();
    std::string path = main ? main->pathForResource(TrovixDataModel::kName, "momd") : "";
    if (path.empty()) {
        NSLog("The model resource %@.momd is missing from the app.", TrovixDataModel::kName);
        return nullptr;
    }
    managedObjectModel_ = NSManagedObjectModel::modelWithContentsOfURL(NSURL::fileURLWithPath(path));
    return managedObjectModel_;
}

// Works from any thread. The block holds a shared pointer to the helper, which is also the alert's
// delegate, so the helper lives until the alert is shown; it must itself be owned by a shared_ptr.
// Off the main thread the call returns before the alert appears.
void CoreDataHelper::showAlert(const std::string& message) {
    auto self = std::static_pointer_cast<CoreDataHelper>(shared_from_this());
    auto show = [self, message] { UIAlertView::make(kAlertTitle, message, self, "OK", {})->show(); };
    if (NSThread::isMainThread())
        show();
    else
        DispatchQueue::main()->async(show);
}

void CoreDataHelper::showCoreDataError() { showAlert(TrovixLocalizedString(kRecoveryMessage, "")); }

std::shared_ptr<NSPersistentStoreCoordinator> CoreDataHelper::persistentStoreCoordinator() {
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    auto url = storeURL();
    if (!url) {
        showAlert("Directory not found.");
        return nullptr;
    }
    auto coordinator = NSPersistentStoreCoordinator::make(managedObjectModel());
    // The field is set before the store is added, so each failing path below must reset it;
    // otherwise the next call would return a coordinator without a store.
    persistentStoreCoordinator_ = coordinator;
    // With these two options Core Data migrates a store of an older model by a mapping it infers,
    // instead of refusing it for not matching the model.
    auto options = NSDictionary::make({{NSMigratePersistentStoresAutomaticallyOption, NSNumber::make(true)},
                                       {NSInferMappingModelAutomaticallyOption, NSNumber::make(true)}});
    std::shared_ptr<NSError> error;
    if (coordinator->addPersistentStoreWithType(NSSQLiteStoreType, "", url, options, &error)) return coordinator;

    if (!NSPersistentStoreCoordinator::isUnreadableStoreError(error)) {
        // The file may well be sound (it holds the user's queue): it is kept, and the app ends.
        NSLog("Unresolved error %@, %@", error, error ? id(error->userInfo()) : id());
        showAlert(TrovixLocalizedString(kKeptMessage, "").find("%@") != std::string::npos
                      ? NSString::stringWithFormat(TrovixLocalizedString(kKeptMessage, ""), causeOf(error))
                      : TrovixLocalizedString(kKeptMessage, ""));
        // Reset before terminate(), since a handler may return and the helper may be asked again.
        persistentStoreCoordinator_.reset();
        terminate("the catalogue store " + url->path() + " cannot be opened (" + causeOf(error) + "); it was kept as it is.");
        return nullptr;
    }

    // A file that is no store of this build: delete it, with its journal companions, and start anew.
    performSelectorAfterDelay("showCoreDataError", nullptr, 2.0);
    // Removal errors are not looked at here; a file that stays in the way shows up in the second
    // attempt to add the store.
    for (const auto& path : NSPersistentStoreCoordinator::storeFilePaths(url->path()))
        NSFileManager::defaultManager()->removeItemAtPath(path, nullptr);
    std::shared_ptr<NSError> again;
    if (coordinator->addPersistentStoreWithType(NSSQLiteStoreType, "", url, options, &again)) return coordinator;
    NSLog("Unresolved error %@, %@", again, again ? id(again->userInfo()) : id());
    persistentStoreCoordinator_.reset();
    terminate("the catalogue store " + url->path() + " cannot be created: " + (again ? again->localizedDescription() : "unknown error"));
    return nullptr;
}

// The context is kept only once it has its coordinator, so a failed opening is tried again at the
// next call.
std::shared_ptr<NSManagedObjectContext> CoreDataHelper::managedObjectContext() {
    if (managedObjectContext_) return managedObjectContext_;
    auto coordinator = persistentStoreCoordinator();
    if (!coordinator) return nullptr;
    std::shared_ptr<NSManagedObjectContext> context;
    try {
        if (Device::shared().systemVersionFloat() >= 6.0f)
            context = NSManagedObjectContext::make(NSManagedObjectContextConcurrencyType::PrivateQueue);
        else
            context = NSManagedObjectContext::make();
    } catch (...) {
        // If the version lookup or the private-queue context throws, a plain context takes its
        // place.
        context = NSManagedObjectContext::make();
    }
    context->setPersistentStoreCoordinator(coordinator);
    managedObjectContext_ = context;
    return context;
}

// Entity, sort pairs, predicate, section key and delegate are read once, when the list is made.
// Set them before the first call; later changes do not reach a list already kept.
std::shared_ptr<NSFetchedResultsController> CoreDataHelper::fetchedResultsController() {
    if (fetchedResultsController_) return fetchedResultsController_;
    auto context = managedObjectContext();
    if (!context) return nullptr;
    if (entityName_.empty()) {
        NSLog("entityName is null!");
        return nullptr;
    }
    auto request = NSFetchRequest::fetchRequestWithEntityName(entityName_);
    request->setFetchBatchSize(20);
    // Zero means no cached row counts as fresh enough, so a refetched object shows what other
    // contexts have saved. It applies to the whole context, not just this request.
    context->setStalenessInterval(0.0);
    std::vector<std::shared_ptr<NSSortDescriptor>> sort;
    // Rows must be sorted by section first or the sections break up, so queueType leads. Sections
    // by first letter rely on the first sort pair instead. With another section key and the one
    // pair appName, the order is queueType, then appName.
    if (sectionNameKeyPath_ != "uppercaseFirstLetterOfName")
        sort.push_back(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("queueType", true, "compare:"));
    for (const auto& [key, selector] : sortKeyNamesAndSorters_)
        sort.push_back(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(key, true, selector));
    request->setSortDescriptors(std::move(sort));
    if (predicate_) request->setPredicate(predicate_);
    auto controller = NSFetchedResultsController::make(request, context, sectionNameKeyPath_, "");
    controller->setDelegate(fetchedResultsControllerDelegate());
    // Kept before the fetch: after a failed fetch the same list is returned, now and later, and it
    // is up to the caller to call performFetch again.
    fetchedResultsController_ = controller;
    std::shared_ptr<NSError> error;
    if (!controller->performFetch(&error)) {
        NSLog("Unresolved error %@, %@", error, error ? id(error->userInfo()) : id());
        showAlert("Unknown Error.");
    }
    return controller;
}

void CoreDataHelper::_mocDidSaveNotification(const std::shared_ptr<NSNotification>& notification) {
    if (!notification) return;
    auto saving = cast<NSManagedObjectContext>(notification->object());
    auto context = managedObjectContext_;
    if (!saving || !context || saving == context) return;
    // Object IDs in the notification mean something only to contexts on the same coordinator.
    if (saving->persistentStoreCoordinator() != context->persistentStoreCoordinator()) return;
    // A sync onto the main queue from the main thread would deadlock, hence the direct call.
    // Elsewhere sync keeps the captured references valid, but the main thread must not be waiting
    // for the calling one.
    if (NSThread::isMainThread())
        context->mergeChangesFromContextDidSaveNotification(notification);
    else
        DispatchQueue::main()->sync([&] { context->mergeChangesFromContextDidSaveNotification(notification); });
}

// Maps selector names to methods, built once on first use. The delayed alert in
// persistentStoreCoordinator() finds its method by the string "showCoreDataError", so the two
// spellings must stay the same.
const NSObject::MethodTable* CoreDataHelper::methodTable() const {
    static const MethodTable table = [] {
        MethodTable t;
        t.methods["showCoreDataError"] = [](NSObject* receiver, id) -> id {
            static_cast<CoreDataHelper*>(receiver)->showCoreDataError();
            return nullptr;
        };
        t.methods["_mocDidSaveNotification:"] = [](NSObject* receiver, id argument) -> id {
            static_cast<CoreDataHelper*>(receiver)->_mocDidSaveNotification(cast<NSNotification>(argument));
            return nullptr;
        };
        return t;
    }();
    return &table;
}
