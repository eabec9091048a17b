#pragma once
// A context: a scratch pad of records over a coordinator's store. It keeps its own registry
// of the records it has read or made and the sets of records inserted, changed and deleted
// since the last save. A context is used on one thread (or serial queue) only, directly,
// never through perform blocks; its coordinator may be shared by contexts on other threads.
//
// Fetches see the context's unsaved work: inserted records that match, changed records as
// they are now, and never deleted ones. save writes every change in one transaction, then
// posts NSManagedObjectContextDidSaveNotification on the default centre, on the saving
// thread, with the saving context as object and user info "inserted", "updated" and
// "deleted": NSArrays of the NSManagedObjectIDs of the saved records (ids, not records, so
// the notification may cross threads). mergeChangesFromContextDidSaveNotification brings
// another context up to date with such a notification.
//
// The context's fetched results controllers follow its content: its own changes when they are
// processed (processPendingChanges, at the start of every save, and for a context of
// the main thread at the end of the run-loop pass in which the change was made) and the merges
// of other contexts' saves.
#include <memory>
#include <string>
#include <vector>

#include "NSError.h"
#include "NSNotification.h"
#include "NSObject.h"

class NSEntityDescription;
class NSFetchRequest;
class NSManagedObject;
class NSManagedObjectID;
class NSPersistentStoreCoordinator;

inline const char* const NSManagedObjectContextDidSaveNotification = "NSManagedObjectContextDidSaveNotification";
inline const char* const NSInsertedObjectsKey = "inserted";
inline const char* const NSUpdatedObjectsKey = "updated";
inline const char* const NSDeletedObjectsKey = "deleted";

enum class NSManagedObjectContextConcurrencyType { Confinement, PrivateQueue, MainQueue };

class NSManagedObjectContext : public NSObject {
public:
    // init (confinement) and initWithConcurrencyType:. The type is recorded; the context is
    // used directly on its owner's thread whatever the type.
    NSManagedObjectContext();
    explicit NSManagedObjectContext(NSManagedObjectContextConcurrencyType type);
    ~NSManagedObjectContext() override;
    static std::shared_ptr<NSManagedObjectContext> make(
        NSManagedObjectContextConcurrencyType type = NSManagedObjectContextConcurrencyType::Confinement) {
        return std::make_shared<NSManagedObjectContext>(type);
    }

    NSManagedObjectContextConcurrencyType concurrencyType() const { return type_; }
    void setPersistentStoreCoordinator(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator);
    std::shared_ptr<NSPersistentStoreCoordinator> persistentStoreCoordinator() const;
    // Kept for the platform's interface; every read of a fault goes to the store.
    void setStalenessInterval(double seconds) { staleness_ = seconds; }
    double stalenessInterval() const { return staleness_; }

    // A new record of the named entity, inserted in this context. Raises
    // NSInvalidArgumentException for an unknown or abstract entity or without a store.
    std::shared_ptr<NSManagedObject> insertNewObjectForEntityForName(const std::string& entityName);
    template <class T> std::shared_ptr<T> insertNewObject(const std::string& entityName) {
        return std::dynamic_pointer_cast<T>(insertNewObjectForEntityForName(entityName));
    }
    // Records that match the request, in its order; an empty list and an error when the store
    // cannot be read. A request the store cannot answer (unknown entity, key or selector)
    // raises NSInvalidArgumentException.
    std::vector<std::shared_ptr<NSManagedObject>> executeFetchRequest(const std::shared_ptr<NSFetchRequest>& request,
                                                                      std::shared_ptr<NSError>* error);
    size_t countForFetchRequest(const std::shared_ptr<NSFetchRequest>& request, std::shared_ptr<NSError>* error);
    // Marks the record deleted; the delete rules of its relationships are applied when
    // changes are processed (at the latest on save).
    void deleteObject(const std::shared_ptr<NSManagedObject>& object);
    // The record of that id in this context: the registered one, or a fault read when first
    // touched. Nil for an id of another store or a temporary id this context does not hold.
    std::shared_ptr<NSManagedObject> objectWithID(const std::shared_ptr<NSManagedObjectID>& objectID);
    // The record of that id, read now; nil with an error when the store has no such record.
    std::shared_ptr<NSManagedObject> existingObjectWithID(const std::shared_ptr<NSManagedObjectID>& objectID,
                                                          std::shared_ptr<NSError>* error);

    // Writes the changes in one transaction. On failure nothing is written, the changes stay
    // pending and the error tells why.
    bool save(std::shared_ptr<NSError>* error);
    void mergeChangesFromContextDidSaveNotification(const std::shared_ptr<NSNotification>& notification);
    // Applies delete rules and tells observers of this context about the changes so far.
    void processPendingChanges();
    // Forgets unsaved changes (rollback) or everything held (reset).
    void rollback();
    void reset();
    // Reads a record's values again (mergeChanges: keep unsaved changes over the new values).
    void refreshObject(const std::shared_ptr<NSManagedObject>& object, bool mergeChanges);

    bool hasChanges() const;
    std::vector<std::shared_ptr<NSManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> deletedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> registeredObjects() const;

    std::string className() const override { return "NSManagedObjectContext"; }

    struct State;   // the registry and the change sets (NSManagedObjectContext.cpp)
    State& state() { return *state_; }

private:
    NSManagedObjectContextConcurrencyType type_;
    double staleness_ = -1;
    std::unique_ptr<State> state_;
};
