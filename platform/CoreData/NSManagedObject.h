#pragma once
// A record of the store, as one context sees it. Its values live in slots laid out by its
// entity; the key-value methods read and write them, firing the record's fault first (a
// fault is a record whose values have not been read yet). Setting a relationship keeps the
// inverse relationship in step and marks both sides changed.
//
// Values as the accessors of the entity classes give them:
//   texts       std::optional<std::string> (nullopt: no value; "" is a value)
//   numbers     std::shared_ptr<NSNumber> (nil: no value)
//   to-one      std::shared_ptr<the destination class> (nil: none)
//   to-many     std::vector<std::shared_ptr<the destination class>>, in no particular order
// Through valueForKey a text is an NSString, a to-many an NSArray of the records.
//
// A record belongs to the context that made it and is used on that context's thread only;
// another thread reaches it through objectID() and the other context's objectWithID.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NSDictionary.h"
#include "NSEntityDescription.h"
#include "NSNumber.h"
#include "NSString.h"

class ManagedObjectReference;
class NSManagedObjectContext;
class NSManagedObjectID;

class NSManagedObject : public NSObject {
public:
    NSManagedObject();
    ~NSManagedObject() override;

    NSEntityDescription* entity() const { return entity_; }
    std::shared_ptr<NSManagedObjectID> objectID() const;
    // Nil once the context is gone or the record was removed from it (deleted and saved, or
    // deleted by another context and merged).
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const;

    bool isInserted() const { return flags_ & kInserted; }
    bool isUpdated() const { return flags_ & kUpdated; }
    bool isDeleted() const { return flags_ & kDeleted; }
    bool isFault() const { return flags_ & kFault; }
    bool hasChanges() const { return flags_ & (kInserted | kUpdated | kDeleted); }

    // Key-value coding. A property of the entity reads or writes its slot (with the access and
    // change announcements); another key is looked up in the class's method table (derived
    // keys such as "uppercaseFirstLetterOfName"); anything else raises NSUndefinedKeyException.
    id valueForKey(const std::string& key) override;
    void setValueForKey(id value, const std::string& key) override;
    // The raw slot, without announcements and without keeping inverses in step.
    id primitiveValueForKey(const std::string& key);
    void setPrimitiveValueForKey(id value, const std::string& key);

    // Announcements around a read or a write of a property; the hand-written accessors call
    // them. willAccess and willChange fire the fault; didChange marks the record changed.
    void willAccessValueForKey(const std::string& key);
    void didAccessValueForKey(const std::string& key);
    void willChangeValueForKey(const std::string& key);
    void didChangeValueForKey(const std::string& key);

    // To-many relationships (the generated add/remove accessors).
    std::vector<std::shared_ptr<NSManagedObject>> objectsForToManyKey(const std::string& key);
    size_t countForToManyKey(const std::string& key);
    void addObjectForToManyKey(const std::shared_ptr<NSManagedObject>& object, const std::string& key);
    void removeObjectForToManyKey(const std::shared_ptr<NSManagedObject>& object, const std::string& key);
    void setObjectsForToManyKey(const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& key);

    // The values a changed record had when it was last read from or saved to the store.
    std::shared_ptr<NSDictionary> committedValuesForKeys() const;
    std::shared_ptr<NSDictionary> changedValues() const;

    std::string className() const override;
    std::string description() const override;

    // The method table of every managed object; categories add derived keys to it.
    static MethodTable& managedObjectMethodTable();

protected:
    const MethodTable* methodTable() const override { return &managedObjectMethodTable(); }

    // Helpers for the generated accessors of entity classes (announcements included).
    std::optional<std::string> textForKey(const std::string& key);
    void setTextForKey(const std::optional<std::string>& text, const std::string& key);
    std::shared_ptr<NSNumber> numberForKey(const std::string& key);
    void setNumberForKey(const std::shared_ptr<NSNumber>& number, const std::string& key);
    std::shared_ptr<NSManagedObject> objectForKey(const std::string& key);
    template <class T> std::shared_ptr<T> objectForKeyAs(const std::string& key) {
        return std::dynamic_pointer_cast<T>(objectForKey(key));
    }
    template <class T> std::vector<std::shared_ptr<T>> objectsForToManyKeyAs(const std::string& key) {
        std::vector<std::shared_ptr<T>> out;
        for (auto& o : objectsForToManyKey(key))
            if (auto t = std::dynamic_pointer_cast<T>(o)) out.push_back(std::move(t));
        return out;
    }

private:
    friend class NSManagedObjectContext;
    friend class NSFetchedResultsController;
    friend class ManagedObjectSet;
    enum : uint32_t {
        kFault = 1,
        kInserted = 2,
        kUpdated = 4,
        kDeleted = 8,
        kRegistered = 16,
        kDetached = 32,   // removed from its context: values stay, nothing is read any more
        // Bits 8 and up: membership of the context's change sets (ManagedObjectSet).
    };
    struct Extra;
    const NSEntityDescription::Property& property(const std::string& key) const;
    void fireFault();
    Extra& extra();
    const std::shared_ptr<ManagedObjectReference>& reference();

    NSEntityDescription* entity_ = nullptr;
    std::weak_ptr<NSManagedObjectContext> context_;
    const void* storeKey_ = nullptr;
    long long pk_ = 0;
    uint32_t flags_ = 0;
    std::unique_ptr<id[]> values_;
    std::unique_ptr<Extra> extra_;
    std::shared_ptr<ManagedObjectReference> reference_;
};
