#pragma once
// The coordinator: the model and the one SQLite store opened on it. Contexts on several
// threads share it; it serialises their use of the store (a writer connection and a reader
// connection over a WAL journal, so reads go on while a save is written).
#include <memory>
#include <mutex>
#include <string>

#include "NSDictionary.h"
#include "NSError.h"
#include "NSManagedObjectModel.h"

class NSURL;
class SQLiteStore;

inline const char* const NSSQLiteStoreType = "SQLite";
inline const char* const NSMigratePersistentStoresAutomaticallyOption = "NSMigratePersistentStoresAutomaticallyOption";
inline const char* const NSInferMappingModelAutomaticallyOption = "NSInferMappingModelAutomaticallyOption";
// User-info key of store errors: the SQLite result code.
inline const char* const NSSQLiteErrorDomain = "NSSQLiteErrorDomain";
// User-info key of store errors: the store file's path.
inline const char* const NSPersistentStoreFilePathKey = "NSFilePath";

// Error codes of NSCocoaErrorDomain that the store gives.
enum : long long {
    NSFileReadCorruptFileError = 259,                       // not a database, or a damaged one
    NSPersistentStoreInvalidTypeError = 134000,
    NSPersistentStoreIncompatibleSchemaError = 134020,
    NSPersistentStoreSaveError = 134030,
    NSPersistentStoreOpenError = 134080,
    NSPersistentStoreIncompatibleVersionHashError = 134100,   // holds a model this build cannot read
    NSMigrationError = 134110,
    NSSQLiteError = 134180,                                  // another failure of SQLite (locked, I/O, full, ...)
};

class NSPersistentStoreCoordinator : public NSObject {
public:
    explicit NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model);
    ~NSPersistentStoreCoordinator() override;
    static std::shared_ptr<NSPersistentStoreCoordinator> make(std::shared_ptr<NSManagedObjectModel> model) {
        return std::make_shared<NSPersistentStoreCoordinator>(std::move(model));
    }

    std::shared_ptr<NSManagedObjectModel> managedObjectModel() const { return model_; }

    // addPersistentStoreWithType:configuration:URL:options:error: opens (or creates) the store
    // file at the file URL. The options NSMigratePersistentStoresAutomaticallyOption and
    // NSInferMappingModelAutomaticallyOption let a store of an older layout gain the new
    // tables and columns. On failure: false, the error (NSCocoaErrorDomain; user info with
    // NSSQLiteErrorDomain and NSPersistentStoreFilePathKey), and no store is added.
    bool addPersistentStoreWithType(const std::string& storeType, const std::string& configuration,
                                    const std::shared_ptr<NSURL>& url, const std::shared_ptr<NSDictionary>& options,
                                    std::shared_ptr<NSError>* error);
    bool hasStore() const;
    std::shared_ptr<NSURL> storeURL() const;

    // Whether an error of addPersistentStoreWithType says the file itself is unusable (not a
    // database, damaged, or of a model this build cannot read), as opposed to a store that
    // could not be reached (locked, I/O error, disk full, no permission).
    static bool isUnreadableStoreError(const std::shared_ptr<NSError>& error);
    // The store file and its companions ("-wal", "-shm", "-journal"), as device paths.
    static std::vector<std::string> storeFilePaths(const std::string& storePath);

    // How long a store locked by another process is waited for when it is opened or saved
    // (seconds; 5 by default).
    static void setBusyTimeout(double seconds);

    // The open store (for contexts).
    std::shared_ptr<SQLiteStore> store() const;

    std::string className() const override { return "NSPersistentStoreCoordinator"; }

private:
    std::shared_ptr<NSManagedObjectModel> model_;
    mutable std::mutex mutex_;
    std::shared_ptr<SQLiteStore> store_;
    std::shared_ptr<NSURL> url_;
};
