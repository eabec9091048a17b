/*
 * Opens a SQLite store for a model, hands it to contexts and tells which open errors condemn the
 * file itself. The mutex guards the store pointer and its URL. Whoever asks for the store gets a
 * shared reference, which keeps it alive for as long as they hold it.
 */
#include "NSPersistentStoreCoordinator.h"

#include "NSNumber.h"
#include "NSString.h"
#include "NSURL.h"
#include "SQLiteStore.h"

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model) : model_(std::move(model)) {}

NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

// Static, so the setting is not tied to one coordinator.
void NSPersistentStoreCoordinator::setBusyTimeout(double seconds) { SQLiteStore::setBusyTimeout(seconds); }

bool NSPersistentStoreCoordinator::addPersistentStoreWithType(const std::string& storeType, const std::string&,
                                                              const std::shared_ptr<NSURL>& url,
                                                              const std::shared_ptr<NSDictionary>& options,
                                                              std::shared_ptr<NSError>* error) {
    // Returns false so that a check can return it directly; the caller may pass no error pointer.
    auto failure = [&](long long code, const std::string& message) {
        if (error) *error = NSError::make(NSCocoaErrorDomain, code, message);
        return false;
    };
    if (storeType != NSSQLiteStoreType) return failure(NSPersistentStoreInvalidTypeError, "Unknown store type " + storeType + ".");
    if (!model_) return failure(NSPersistentStoreOpenError, "The coordinator has no model.");
    if (!url || !url->isFileURL()) return failure(NSPersistentStoreOpenError, "The store URL is not a file URL.");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (store_) return failure(NSPersistentStoreOpenError, "The coordinator has a store already.");
    }
    // Migration needs both options to be true; with no options it is off.
    bool migrate = options && Numbers::boolValue(options->objectForKey(NSMigratePersistentStoresAutomaticallyOption)) &&
                   Numbers::boolValue(options->objectForKey(NSInferMappingModelAutomaticallyOption));
    // The caller's error pointer goes straight to open, so a failure there is passed on without a
    // message added here.
    auto store = SQLiteStore::open(model_, url->path(), migrate, error);
    if (!store) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    store_ = std::move(store);
    url_ = url;
    return true;
}

bool NSPersistentStoreCoordinator::hasStore() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_ != nullptr;
}

std::shared_ptr<NSURL> NSPersistentStoreCoordinator::storeURL() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return url_;
}

std::shared_ptr<SQLiteStore> NSPersistentStoreCoordinator::store() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return store_;
}

bool NSPersistentStoreCoordinator::isUnreadableStoreError(const std::shared_ptr<NSError>& error) {
    if (!error || error->domain() != NSCocoaErrorDomain) return false;
    // Open, save and general SQLite errors fall to the default, since they do not show that the
    // file's content is at fault.
    switch (error->code()) {
    case NSFileReadCorruptFileError:
    case NSPersistentStoreIncompatibleSchemaError:
    case NSPersistentStoreIncompatibleVersionHashError:
    case NSMigrationError: return true;
    default: return false;
    }
}

std::vector<std::string> NSPersistentStoreCoordinator::storeFilePaths(const std::string& storePath) {
    // Built from the text alone, whether or not the files exist: notes.db gives notes.db,
    // notes.db-wal, notes.db-shm and notes.db-journal.
    return {storePath, storePath + "-wal", storePath + "-shm", storePath + "-journal"};
}
