#pragma once
// What a context holds: the registry of its records, the change sets, the pending membership
// of to-many relationships, and the lists that follow it. Shared by the context, its records
// and its fetched results controllers; used on the context's thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "NSManagedObject.h"
#include "NSManagedObjectContext.h"
#include "SQLiteStore.h"

class NSFetchedResultsController;

struct NSManagedObject::Extra {
    std::unique_ptr<id[]> committed;   // the values as last read or saved, once a change is made
    std::vector<std::pair<size_t, std::vector<std::shared_ptr<NSManagedObject>>>> members;   // loaded to-many, by slot
};

// An insertion-ordered set of records (held strongly). Membership is two bits of each record's
// flags (a member, and present in the list), so adding, removing and testing cost no lookup.
class ManagedObjectSet {
public:
    explicit ManagedObjectSet(unsigned bit) : member_(1u << bit), listed_(1u << (bit + 1)) {}
    ManagedObjectSet(const ManagedObjectSet&) = delete;
    ManagedObjectSet& operator=(const ManagedObjectSet&) = delete;
    ~ManagedObjectSet() { clear(); }

    bool contains(const NSManagedObject* o) const { return o->flags_ & member_; }
    void add(const std::shared_ptr<NSManagedObject>& o) {
        if (o->flags_ & member_) return;
        o->flags_ |= member_;
        ++size_;
        if (!(o->flags_ & listed_)) {
            o->flags_ |= listed_;
            items_.push_back(o);
        }
    }
    void remove(NSManagedObject* o) {
        if (!(o->flags_ & member_)) return;
        o->flags_ &= ~member_;
        --size_;
        if (items_.size() > 64 && size_ < items_.size() / 2) compact();
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    std::vector<std::shared_ptr<NSManagedObject>> objects() const {
        std::vector<std::shared_ptr<NSManagedObject>> out;
        out.reserve(size_);
        for (auto& o : items_)
            if (o->flags_ & member_) out.push_back(o);
        return out;
    }
    void clear() {
        for (auto& o : items_) o->flags_ &= ~(member_ | listed_);
        items_.clear();
        size_ = 0;
    }
    template <class F> void forEach(F&& f) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->flags_ & member_) f(items_[i]);
    }

private:
    void compact() {
        std::vector<std::shared_ptr<NSManagedObject>> kept;
        kept.reserve(size_);
        for (auto& o : items_) {
            if (o->flags_ & member_)
                kept.push_back(std::move(o));
            else
                o->flags_ &= ~listed_;
        }
        items_ = std::move(kept);
    }
    uint32_t member_, listed_;
    std::vector<std::shared_ptr<NSManagedObject>> items_;
    size_t size_ = 0;
};

// What changed in a context, as its fetched results controllers hear it.
struct ContextChange {
    std::vector<std::shared_ptr<NSManagedObject>> inserted, updated, deleted;
    // Records gone by a merge that this context did not hold: (entity, number).
    std::vector<std::pair<NSEntityDescription*, long long>> deletedKeys;
    bool saved = false;     // the context was saved: unsaved records have their numbers now
    bool refetch = false;   // everything may have changed (reset, rollback)
};

struct NSManagedObjectContext::State {
    NSManagedObjectContext* owner = nullptr;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator;
    std::shared_ptr<SQLiteStore> store;

    std::unordered_map<uint64_t, NSManagedObject*> registry;
    ManagedObjectSet inserted{8}, updated{10}, deleted{12};
    ManagedObjectSet recentInserted{14}, recentUpdated{16}, recentDeleted{18};
    std::vector<std::shared_ptr<NSManagedObject>> deletesToProcess;
    // Members of deleted stored records that the next save deletes in the store, unread.
    std::vector<SQLiteStore::StoreCascade> storeCascades;
    bool processScheduled = false;

    struct PendingKey {
        const NSRelationshipDescription* relationship;   // the to-one side
        uint64_t destination;                            // registry key of the destination
        bool operator==(const PendingKey& o) const { return relationship == o.relationship && destination == o.destination; }
    };
    struct PendingKeyHash {
        size_t operator()(const PendingKey& k) const {
            return std::hash<const void*>()(k.relationship) ^ (std::hash<uint64_t>()(k.destination) * 31);
        }
    };
    // Records whose to-one now points at a destination it did not point at in the store
    // (joining) and records that pointed at a destination in the store and no longer do
    // (leaving, deleted records included).
    std::unordered_map<PendingKey, std::vector<NSManagedObject*>, PendingKeyHash> joining, leaving;
    std::vector<std::weak_ptr<NSManagedObject>> withCaches;
    std::vector<std::weak_ptr<NSFetchedResultsController>> controllers;

    static uint64_t keyOf(const NSEntityDescription* entity, long long pk) {
        return (static_cast<uint64_t>(entity->tableIndex()) << 56) ^ (static_cast<uint64_t>(pk) & ((1ULL << 56) - 1));
    }
    static uint64_t keyOf(const NSManagedObject& o) { return keyOf(o.entity_, o.pk_); }

    SQLiteStore* storeOrNull();
    SQLiteStore& requireStore();
    std::shared_ptr<NSManagedObject> registered(const NSEntityDescription* entity, long long pk) const;
    std::shared_ptr<NSManagedObject> makeObject(NSEntityDescription* entity, long long pk, bool fault);
    std::shared_ptr<NSManagedObject> objectFromRow(SQLiteStore::Row& row);
    std::shared_ptr<NSManagedObject> resolve(const id& objectID);
    void fire(NSManagedObject& o);
    void fireAll(const std::vector<std::shared_ptr<NSManagedObject>>& objects);
    // Loads records by number (registered ones are refreshed unless changed).
    std::vector<std::shared_ptr<NSManagedObject>> load(NSEntityDescription* tableEntity, const std::vector<long long>& pks);

    void prepareChange(NSManagedObject& o);
    void markUpdated(NSManagedObject& o);
    void scheduleProcessing();
    void setToOne(NSManagedObject& o, const NSEntityDescription::Property& p, const std::shared_ptr<NSManagedObject>& destination,
                  bool keepInverse);
    void updatePending(NSManagedObject& o, const NSEntityDescription::Property& p, const id& oldCurrent, const id& newCurrent);
    void forgetPending(NSManagedObject& o);
    std::vector<std::shared_ptr<NSManagedObject>>* loadedMembers(NSManagedObject& o, size_t slot);
    void loadMembers(const std::vector<NSManagedObject*>& owners, const NSEntityDescription::Property& p);
    std::vector<std::shared_ptr<NSManagedObject>> members(NSManagedObject& o, const NSEntityDescription::Property& p);
    size_t memberCount(NSManagedObject& o, const NSEntityDescription::Property& p);
    void dropCaches();
    void detach(NSManagedObject& o);
    void applyDeleteRules();
    // After the records with these registry keys are gone from the store: the registered
    // records that their delete rules took with them in the store are forgotten (detached and
    // marked deleted; returned), and relationships to them are cleared.
    std::vector<std::shared_ptr<NSManagedObject>> forgetDeletedInStore(std::unordered_set<uint64_t> gone);
    void notifyControllers(const ContextChange& change);
    void addController(const std::shared_ptr<NSFetchedResultsController>& controller);

    // The records a request finds, in order, unsaved work included; visit gets each one as its
    // row comes from the store (SQLite's sorter keeps a long list on disk beyond its memory
    // budget), so a list holds no more records than its visitor keeps.
    bool enumerate(const std::shared_ptr<NSFetchRequest>& request, const std::function<void(const std::shared_ptr<NSManagedObject>&)>& visit,
                   std::shared_ptr<NSError>* error);
    NSEntityDescription* entityFor(const std::shared_ptr<NSFetchRequest>& request);
};
