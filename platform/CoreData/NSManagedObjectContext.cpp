/*
 * Holds the records of one context, tracks their unsaved changes and reconciles both with the
 * SQLite store on fetch, save, merge and rollback. A change to a to-one slot runs in a fixed
 * order: prepareChange snapshots the slots, the slot is written, updatePending notes which to-many
 * collections gain or lose the record, and markUpdated enters it in the change sets. To-many
 * collections are the store's members corrected by those notes. Deletions are queued, and
 * applyDeleteRules works through the queue before a save or an enumerating fetch. Controllers hear
 * of changes in batches, as ContextChange values.
 */
#include "NSManagedObjectContext.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <unordered_set>

#include "NSArray.h"
#include "NSFetchRequest.h"
#include "NSFetchedResultsController.h"
#include "NSManagedObjectContextState.h"
#include "ManagedObjectReference.h"
#include "NSManagedObjectID.h"
#include "NSNotificationCenter.h"
#include "NSPersistentStoreCoordinator.h"
#include "NSPredicate.h"
#include "NSRunLoop.h"
#include "NSSortDescriptor.h"
#include "NSThread.h"

namespace {
// Numbers for unsaved records: pre-decremented, so they run -1, -2, -3 and cannot collide with the
// positive numbers of saved records. The counter is shared by the contexts of the process, which
// may live on different threads, hence atomic.
std::atomic<long long> nextTemporary{0};

// Two nils are equal, a nil and a value are not; otherwise isEqual decides, so two separate
// objects with equal content do not count as a change.
bool sameValue(const id& a, const id& b) { return a == b || (a && b && a->isEqual(b.get())); }

// Sort position of a record that compares equal on every key: its number, records not yet
// saved after all saved ones, in the order they were made.
long long tieKey(long long pk) { return pk > 0 ? pk : (1LL << 62) - pk; }
}  // namespace

using State = NSManagedObjectContext::State;

// ---- the state ----

SQLiteStore* State::storeOrNull() {
    // The store is looked up on first need and then kept; a coordinator without a store yet is
    // asked again on the next call. Returns null without a coordinator or store, which callers
    // treat as having nothing to read.
    if (!store && coordinator) store = coordinator->store();
    return store.get();
}

// For callers that cannot go on without a store: raises instead of returning null.
SQLiteStore& State::requireStore() {
    SQLiteStore* s = storeOrNull();
    if (!s) NSException::raise(NSInternalInconsistencyException, "This context's coordinator has no store.");
    return *s;
}

// Finds a record this context already holds, so that one row is represented by one object. The
// registry does not own its records: the weak pointer yields nil when nobody owns the record any
// more, and callers then make a new one.
std::shared_ptr<NSManagedObject> State::registered(const NSEntityDescription* entity, long long pk) const {
    auto it = registry.find(keyOf(entity, pk));
    if (it == registry.end()) return nullptr;
    auto o = std::static_pointer_cast<NSManagedObject>(it->second->weak_from_this().lock());
    // The map key is derived from entity and number; the number itself is compared as well before
    // the record is accepted.
    if (o && o->pk_ != pk) return nullptr;
    return o;
}

// Creates and registers a record without checking for an existing one, and would overwrite its
// registry entry. Callers therefore ask registered() first or use a fresh number. The registry
// keeps a raw pointer, so the returned pointer is what keeps the record alive. The context itself
// must be owned by a shared_ptr, because shared_from_this() throws otherwise.
std::shared_ptr<NSManagedObject> State::makeObject(NSEntityDescription* entity, long long pk, bool fault) {
    std::shared_ptr<NSManagedObject> o = entity->factory() ? entity->factory()() : std::make_shared<NSManagedObject>();
    if (!o) o = std::make_shared<NSManagedObject>();
    o->entity_ = entity;
    o->context_ = std::static_pointer_cast<NSManagedObjectContext>(owner->shared_from_this());
    o->storeKey_ = storeOrNull() ? storeOrNull()->key() : nullptr;
    o->pk_ = pk;
    o->flags_ = NSManagedObject::kRegistered | (fault ? static_cast<uint32_t>(NSManagedObject::kFault) : 0u);
    // A fault has no slot array at all; code that touches values_ has to fire the record or test
    // the pointer first.
    if (!fault) o->values_.reset(new id[entity->properties().size()]);
    registry[keyOf(*o)] = o.get();
    return o;
}

// Turns a store row into this context's record for it and moves the row's values out, so the
// caller must not read row.values afterwards. A held fault is filled and an unchanged record is
// refreshed, while a record with unsaved changes keeps its own values.
std::shared_ptr<NSManagedObject> State::objectFromRow(SQLiteStore::Row& row) {
    auto o = registered(row.entity, row.pk);
    if (o) {
        if (o->flags_ & NSManagedObject::kFault) {
            o->values_ = std::move(row.values);
            o->flags_ &= static_cast<uint32_t>(~NSManagedObject::kFault);
        } else if (!o->hasChanges()) {
            o->values_ = std::move(row.values);
        }
        return o;
    }
    // Made as a fault to avoid allocating a blank slot array that the row's array would replace at
    // once.
    o = makeObject(row.entity, row.pk, true);
    o->values_ = std::move(row.values);
    o->flags_ &= static_cast<uint32_t>(~NSManagedObject::kFault);
    return o;
}

// Follows the reference in a to-one slot. A record not held yet comes back as a fault without any
// read, so a result does not prove that the row exists. Nil or a value that is no reference gives
// nil.
std::shared_ptr<NSManagedObject> State::resolve(const id& value) {
    auto ref = dynamic_cast<const ManagedObjectReference*>(value.get());
    if (!ref) return nullptr;
    if (auto o = registered(ref->entity, ref->pk)) return o;
    // A negative number belongs to an unsaved record, which has no row to fetch; if it is not
    // registered here it cannot be found.
    if (ref->pk < 0 || !storeOrNull()) return nullptr;
    return makeObject(ref->entity, ref->pk, true);
}

// Reads the values of a fault and does nothing for other records. If the row is missing, or there
// is no store, the record ends up with blank slots and is no longer a fault, so after this call
// values_ can be indexed.
void State::fire(NSManagedObject& o) {
    if (!(o.flags_ & NSManagedObject::kFault)) return;
    // The flag goes first and the blank array comes next, so the record is complete even when the
    // query below delivers no row.
    o.flags_ &= static_cast<uint32_t>(~NSManagedObject::kFault);
    o.values_.reset(new id[o.entity_->properties().size()]);
    SQLiteStore* s = storeOrNull();
    if (!s || o.pk_ < 0) return;
    s->selectByKeys(o.entity_, {o.pk_}, [&](SQLiteStore::Row& row) { o.values_ = std::move(row.values); }, nullptr);
}

// Fires many faults with one query per table instead of one per record. The rows reach the records
// through objectFromRow, which finds them in the registry; that is why the vector returned by load
// can be dropped.
void State::fireAll(const std::vector<std::shared_ptr<NSManagedObject>>& objects) {
    std::map<size_t, std::vector<long long>> byTable;
    std::map<size_t, NSEntityDescription*> tables;
    for (auto& o : objects)
        if ((o->flags_ & NSManagedObject::kFault) && o->pk_ > 0) {
            byTable[o->entity_->tableIndex()].push_back(o->pk_);
            tables[o->entity_->tableIndex()] = o->entity_;
        }
    for (auto& [t, keys] : byTable) load(tables[t], keys);
    for (auto& o : objects) fire(*o);   // the ones the store no longer has
}

// Records come in the order the store delivers them, and numbers without a row are simply absent,
// so the result must not be matched to pks by position.
std::vector<std::shared_ptr<NSManagedObject>> State::load(NSEntityDescription* tableEntity, const std::vector<long long>& pks) {
    std::vector<std::shared_ptr<NSManagedObject>> out;
    SQLiteStore* s = storeOrNull();
    if (!s || pks.empty()) return out;
    out.reserve(pks.size());
    s->selectByKeys(tableEntity, pks, [&](SQLiteStore::Row& row) { out.push_back(objectFromRow(row)); }, nullptr);
    return out;
}

// Gathers the changes of one pass of the main run loop into a single processPendingChanges call.
// On other threads nothing is scheduled; there the changes wait until save() or an explicit
// processPendingChanges().
void State::scheduleProcessing() {
    if (processScheduled || !NSThread::isMainThread()) return;
    auto weak = std::weak_ptr<NSObject>(owner->weak_from_this());
    if (weak.expired()) return;
    processScheduled = true;
    // The block holds the context weakly, so a queued call neither keeps it alive nor touches it
    // once it is gone.
    NSRunLoop::main()->post([weak] {
        auto context = std::static_pointer_cast<NSManagedObjectContext>(weak.lock());
        if (!context) return;
        // Cleared before processing, so that a change made during the processing can schedule
        // another pass.
        context->state().processScheduled = false;
        context->processPendingChanges();
    });
}

// Takes the snapshot of the committed values, and so has to run before the slot is written. Only
// the first change takes it; later ones return early, or the snapshot would pick up unsaved
// values. A new record has no committed values and gets none.
void State::prepareChange(NSManagedObject& o) {
    if (o.flags_ & (NSManagedObject::kInserted | NSManagedObject::kDetached)) return;
    // A fault has no slots to copy, so it is read before the snapshot.
    fire(o);
    auto& x = o.extra();
    if (x.committed) return;
    size_t n = o.entity_->properties().size();
    x.committed.reset(new id[n]);
    for (size_t i = 0; i < n; ++i) x.committed[i] = o.values_[i];
}

// Enters a record in the change sets. The sets inserted and updated drive the save, the recent
// ones feed the next controller notice. A record may get here without a changed slot, for instance
// when only its to-many collection gained a member.
void State::markUpdated(NSManagedObject& o) {
    if (o.flags_ & (NSManagedObject::kDetached)) return;
    auto self = std::static_pointer_cast<NSManagedObject>(o.shared_from_this());
    if (o.flags_ & NSManagedObject::kInserted) {
        // Lists hear of a new record as inserted; a change after that as an update.
        if (!recentInserted.contains(&o)) recentUpdated.add(self);
        scheduleProcessing();
        return;
    }
    // A deleted record must not return to the updated set, or the save would write a row it is
    // also deleting.
    if (o.flags_ & NSManagedObject::kDeleted) return;
    o.flags_ |= NSManagedObject::kUpdated;
    updated.add(self);
    recentUpdated.add(self);
    scheduleProcessing();
}

// Keeps the two indexes behind unsaved to-many membership. Under a target, joining lists the
// records that point at it now but did not when committed, and leaving those that did and no
// longer do. Example: committed A, set to B gives joining[B] and leaving[A]; set on to C moves the
// entry to joining[C]; set back to A removes both. A relationship whose inverse is missing or
// to-one needs no entry.
void State::updatePending(NSManagedObject& o, const NSEntityDescription::Property& p, const id& oldCurrent, const id& newCurrent) {
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    if (!inverse || !inverse->isToMany()) return;
    id committed;
    if (o.flags_ & NSManagedObject::kInserted)
        committed = nullptr;
    else if (o.extra_ && o.extra_->committed)
        committed = o.extra_->committed[p.slot];
    else
        committed = oldCurrent;
    // Keys are formed from the to-one relationship and its target; members() and memberCount()
    // build the same key from the other side, through the inverse.
    auto keyFor = [&](const id& v) {
        auto ref = static_cast<const ManagedObjectReference*>(v.get());
        return PendingKey{p.relationship, keyOf(ref->entity, ref->pk)};
    };
    // Entries are raw pointers to the changed record, and an emptied list is erased so the index
    // does not fill with dead keys.
    auto removeFrom = [&](std::unordered_map<PendingKey, std::vector<NSManagedObject*>, PendingKeyHash>& index, const PendingKey& k) {
        auto it = index.find(k);
        if (it == index.end()) return;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), &o), list.end());
        if (list.empty()) index.erase(it);
    };
    auto addTo = [&](std::unordered_map<PendingKey, std::vector<NSManagedObject*>, PendingKeyHash>& index, const PendingKey& k) {
        auto& list = index[k];
        if (std::find(list.begin(), list.end(), &o) == list.end()) list.push_back(&o);
    };
    // deleteObject sets the flag before it calls here, so a deleted record leaves its committed
    // target and joins nothing.
    bool deleted = o.flags_ & NSManagedObject::kDeleted;
    if (oldCurrent && !sameValue(oldCurrent, committed)) removeFrom(joining, keyFor(oldCurrent));
    if (!deleted && newCurrent && !sameValue(newCurrent, committed)) addTo(joining, keyFor(newCurrent));
    if (committed) {
        if (deleted || !sameValue(newCurrent, committed))
            addTo(leaving, keyFor(committed));
        else
            removeFrom(leaving, keyFor(committed));
    }
}

// Takes a record out of both indexes, which hold raw pointers and must not outlive it. joining is
// keyed by the current target and leaving by the committed one, so both values are looked up; the
// snapshot must therefore still exist at this point.
void State::forgetPending(NSManagedObject& o) {
    if (!o.values_) return;
    for (const auto& p : o.entity_->properties()) {
        if (!p.isToOne()) continue;
        NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
        if (!inverse || !inverse->isToMany()) continue;
        for (const id* v : {&o.values_[p.slot], (o.extra_ && o.extra_->committed) ? &o.extra_->committed[p.slot] : nullptr}) {
            if (!v || !*v) continue;
            auto ref = static_cast<const ManagedObjectReference*>(v->get());
            PendingKey k{p.relationship, keyOf(ref->entity, ref->pk)};
            for (auto* index : {&joining, &leaving}) {
                auto it = index->find(k);
                if (it == index->end()) continue;
                auto& list = it->second;
                list.erase(std::remove(list.begin(), list.end(), &o), list.end());
                if (list.empty()) index->erase(it);
            }
        }
    }
}

// Writes a to-one slot and, with keepInverse, updates the other side. A to-many inverse has no
// reference to rewrite, so its owner is just marked changed. For a one-to-one, three records may
// change: the old destination lets go of o, the destination's previous partner lets go of it, and
// the destination then points at o.
void State::setToOne(NSManagedObject& o, const NSEntityDescription::Property& p, const std::shared_ptr<NSManagedObject>& destination,
                     bool keepInverse) {
    fire(o);
    // Both checks come before the first write, so a raised exception leaves the relationship as it
    // was.
    if (destination) {
        if (destination->context_.lock().get() != owner || (destination->flags_ & NSManagedObject::kDetached))
            NSException::raise(NSInvalidArgumentException, "Illegal attempt to establish a relationship '" + p.name +
                                                               "' between objects in different contexts");
        if (!destination->entity_->isKindOfEntity(p.relationship->destinationEntity()))
            NSException::raise(NSInvalidArgumentException, "The relationship " + p.name + " leads to " +
                                                               p.relationship->destinationEntity()->name() + ", not " +
                                                               destination->entity_->name());
    }
    id oldValue = o.values_[p.slot];
    // The slot takes the destination's shared reference. save() changes the number inside that
    // reference, so slots that point at a new record stay right without being visited.
    id newValue = destination ? id(destination->reference()) : id();
    // Setting the same destination again leaves the record unchanged and makes no snapshot.
    if (sameValue(oldValue, newValue)) return;
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    prepareChange(o);
    if (keepInverse && inverse) {
        const auto* ip = p.relationship->destinationEntity()->propertyNamed(inverse->name());
        if (oldValue) {
            if (auto old = resolve(oldValue)) {
                if (inverse->isToMany()) {
                    markUpdated(*old);
                } else {
                    fire(*old);
                    const auto* op = old->entity_->propertyNamed(inverse->name());
                    // The old destination is cleared only if it still points at o; it may have
                    // been given another partner.
                    if (op && old->values_[op->slot] && sameValue(old->values_[op->slot], id(o.reference()))) {
                        prepareChange(*old);
                        old->values_[op->slot] = nullptr;
                        markUpdated(*old);
                    }
                }
            }
        }
        if (destination && ip) {
            if (inverse->isToMany()) {
                markUpdated(*destination);
            } else {
                fire(*destination);
                const auto* dp = destination->entity_->propertyNamed(inverse->name());
                // Example of a one-to-one: A and X are paired and B is set to X. The previous
                // value of X leads to A, whose slot is cleared, and X is then pointed at B.
                // Otherwise both A and B would claim X.
                id previous = destination->values_[dp->slot];
                if (previous && !sameValue(previous, id(o.reference()))) {
                    if (auto other = resolve(previous)) {
                        fire(*other);
                        const auto* otherP = other->entity_->propertyNamed(p.name);
                        if (otherP && sameValue(other->values_[otherP->slot], newValue)) {
                            prepareChange(*other);
                            id before = other->values_[otherP->slot];
                            other->values_[otherP->slot] = nullptr;
                            updatePending(*other, *otherP, before, nullptr);
                            markUpdated(*other);
                        }
                    }
                }
                prepareChange(*destination);
                destination->values_[dp->slot] = o.reference();
                markUpdated(*destination);
            }
        }
    }
    // The slot is written after the snapshot above and before updatePending, which compares old,
    // new and committed values to place the record in the indexes.
    o.values_[p.slot] = newValue;
    updatePending(o, p, oldValue, newValue);
    markUpdated(o);
}

// Null means that the collection has not been loaded, which differs from a loaded, empty list. The
// pointer leads into the record's own storage and is valid only until its member lists are
// changed.
std::vector<std::shared_ptr<NSManagedObject>>* State::loadedMembers(NSManagedObject& o, size_t slot) {
    if (!o.extra_) return nullptr;
    for (auto& [s, list] : o.extra_->members)
        if (s == slot) return &list;
    return nullptr;
}

// Loads one to-many relationship for several owners in a single query. The lists hold what the
// store has; unsaved joins and departures are applied later by members().
void State::loadMembers(const std::vector<NSManagedObject*>& owners, const NSEntityDescription::Property& p) {
    std::vector<long long> keys;
    std::unordered_map<long long, NSManagedObject*> byKey;
    for (NSManagedObject* o : owners) {
        if (loadedMembers(*o, p.slot)) continue;
        auto& x = o->extra();
        // The empty list is entered before the query, so an owner that is new or has no members
        // also counts as loaded and is not queried again.
        x.members.push_back({p.slot, {}});
        // Remembered so dropCaches can find the list again. The list owns its members and keeps
        // them alive until then.
        withCaches.push_back(std::static_pointer_cast<NSManagedObject>(o->shared_from_this()));
        if (o->pk_ > 0) {
            keys.push_back(o->pk_);
            byKey[o->pk_] = o;
        }
    }
    SQLiteStore* s = storeOrNull();
    if (!s || keys.empty()) return;
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    s->selectMembers(p.relationship, keys, [&](SQLiteStore::Row& row) {
        const auto* ip = row.entity->propertyNamed(inverse->name());
        if (!ip || !row.values[ip->slot]) return;
        // Read before objectFromRow, which may move the row's values away. The member's own to-one
        // slot tells which owner in the batch it belongs to.
        long long ownerKey = static_cast<const ManagedObjectReference*>(row.values[ip->slot].get())->pk;
        auto it = byKey.find(ownerKey);
        if (it == byKey.end()) return;
        auto member = objectFromRow(row);
        if (auto* list = loadedMembers(*it->second, p.slot)) list->push_back(member);
    }, nullptr);
}

// Gives the collection as it stands with unsaved changes: loaded members minus the leaving ones,
// plus the joining ones. With a, b and c stored, b moved elsewhere and d pointed here, the result
// is a, c, d. It is a fresh vector, so callers may change relationships while walking it.
std::vector<std::shared_ptr<NSManagedObject>> State::members(NSManagedObject& o, const NSEntityDescription::Property& p) {
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    auto* base = loadedMembers(o, p.slot);
    if (!base) {
        loadMembers({&o}, p);
        base = loadedMembers(o, p.slot);
    }
    PendingKey k{inverse, keyOf(o)};
    std::unordered_set<const NSManagedObject*> gone;
    if (auto it = leaving.find(k); it != leaving.end())
        for (auto* m : it->second) gone.insert(m);
    // The set of seen records keeps one that is both in the loaded list and in joining from
    // appearing twice.
    std::vector<std::shared_ptr<NSManagedObject>> out;
    std::unordered_set<const NSManagedObject*> seen;
    for (auto& m : *base) {
        if ((m->flags_ & (NSManagedObject::kDeleted | NSManagedObject::kDetached)) || gone.count(m.get())) continue;
        if (seen.insert(m.get()).second) out.push_back(m);
    }
    if (auto it = joining.find(k); it != joining.end())
        for (auto* m : it->second) {
            if (m->flags_ & (NSManagedObject::kDeleted | NSManagedObject::kDetached)) continue;
            if (seen.insert(m).second) out.push_back(std::static_pointer_cast<NSManagedObject>(m->shared_from_this()));
        }
    return out;
}

// Counts without loading members. The slot of a to-many relationship holds the stored count, which
// is corrected by the indexes: 5 stored, 2 leaving and 1 joining make 4. A collection that is
// already loaded is counted through members() instead.
size_t State::memberCount(NSManagedObject& o, const NSEntityDescription::Property& p) {
    if (loadedMembers(o, p.slot)) return members(o, p).size();
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    fire(o);
    long long stored = 0;
    if (o.pk_ > 0 && o.values_ && o.values_[p.slot]) stored = Numbers::integerValue(o.values_[p.slot]);
    PendingKey k{inverse, keyOf(o)};
    long long count = stored;
    // Deleted stored members need no check of their own here, since deleteObject has entered them
    // in leaving.
    if (auto it = leaving.find(k); it != leaving.end()) count -= static_cast<long long>(it->second.size());
    if (auto it = joining.find(k); it != joining.end())
        for (auto* m : it->second)
            if (!(m->flags_ & (NSManagedObject::kDeleted | NSManagedObject::kDetached))) ++count;
    // A negative difference is reported as 0, because the conversion to size_t would turn it into
    // a huge number.
    return count < 0 ? 0 : static_cast<size_t>(count);
}

// Throws away the loaded member lists, which go stale once the store's membership changes, and
// releases the members they kept alive. The next access loads them again.
void State::dropCaches() {
    for (auto& weak : withCaches)
        if (auto o = weak.lock())
            if (o->extra_) o->extra_->members.clear();
    withCaches.clear();
}

// Cuts a record off from the context: out of the indexes, the registry and the change sets. Its
// values stay readable and kDeleted is left as it is. A former fault gets blank slots, because it
// can no longer be read.
void State::detach(NSManagedObject& o) {
    forgetPending(o);
    auto it = registry.find(keyOf(o));
    // The entry is erased only if it is this record's; another record may stand under the same key
    // by now.
    if (it != registry.end() && it->second == &o) registry.erase(it);
    o.flags_ |= NSManagedObject::kDetached;
    o.flags_ &= static_cast<uint32_t>(~(NSManagedObject::kInserted | NSManagedObject::kUpdated | NSManagedObject::kFault));
    if (!o.values_) o.values_.reset(new id[o.entity_->properties().size()]);
    if (o.extra_) o.extra_->members.clear();
    inserted.remove(&o);
    updated.remove(&o);
    deleted.remove(&o);
}

// Carries out the delete rules in rounds. Deleting a record for a cascade queues it again through
// deleteObject, and the loop ends when a round adds nothing. Cycles come to an end because
// deleteObject ignores a record that is already deleted.
void State::applyDeleteRules() {
    while (!deletesToProcess.empty()) {
        // The queue is taken over as a whole, since the deletions at the end of the round append
        // to it.
        auto batch = std::move(deletesToProcess);
        deletesToProcess.clear();
        fireAll(batch);
        // The stored members of a cascading to-many relationship that are not loaded go in the
        // store, unread; what this context holds of them is dealt with here or after the save.
        auto inStore = [&](NSManagedObject& o, const NSEntityDescription::Property& p) {
            return p.isToMany() && p.relationship->deleteRule() == NSDeleteRule::Cascade && o.pk_ > 0 && storeOrNull() &&
                   !loadedMembers(o, p.slot);
        };
        // The members of every other to-many relationship with a rule, for the whole batch at once.
        std::map<const NSEntityDescription::Property*, std::vector<NSManagedObject*>> owners;
        // Grouped by relationship, so that deleting 100 owners costs one member query per
        // relationship and not 100.
        for (auto& o : batch)
            for (const auto& p : o->entity_->properties())
                if (p.isToMany() && p.relationship->deleteRule() != NSDeleteRule::NoAction && !inStore(*o, p))
                    owners[&p].push_back(o.get());
        for (auto& [p, list] : owners) loadMembers(list, *p);
        // Cascaded records are collected and deleted after the walk; deleteObject alters joining
        // and updated, which are being iterated below.
        std::vector<std::shared_ptr<NSManagedObject>> toDelete;
        for (auto& o : batch) {
            for (const auto& p : o->entity_->properties()) {
                if (!p.relationship) continue;
                NSDeleteRule rule = p.relationship->deleteRule();
                NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
                if (rule == NSDeleteRule::NoAction) continue;
                if (inStore(*o, p)) {
                    // Handed to the store with the next save, which deletes the members without
                    // this context reading them.
                    storeCascades.push_back({p.relationship, o->pk_});
                    // Changed and new records of this context that point at o are deleted here.
                    PendingKey k{inverse, keyOf(*o)};
                    if (auto it = joining.find(k); it != joining.end())
                        for (auto* m : it->second)
                            if (!m->isDeleted()) toDelete.push_back(std::static_pointer_cast<NSManagedObject>(m->shared_from_this()));
                    // Changed records may point at o whether or not the store's rows do, so their
                    // current slot decides. One found through joining may turn up here again; the
                    // second deleteObject does nothing.
                    updated.forEach([&](const std::shared_ptr<NSManagedObject>& m) {
                        const auto* mp = m->entity_->propertyNamed(inverse->name());
                        if (!mp || !m->entity_->isKindOfEntity(p.relationship->destinationEntity()) || !m->values_[mp->slot]) return;
                        auto ref = static_cast<const ManagedObjectReference*>(m->values_[mp->slot].get());
                        // The table index is compared instead of the entity, because the reference
                        // and the record may name different entities of the same table.
                        if (ref->pk == o->pk_ && ref->entity->tableIndex() == o->entity_->tableIndex()) toDelete.push_back(m);
                    });
                    continue;
                }
                if (p.isToMany()) {
                    for (auto& m : members(*o, p)) {
                        if (m->isDeleted()) continue;
                        if (rule == NSDeleteRule::Cascade) {
                            toDelete.push_back(m);
                        } else if (inverse) {
                            const auto* mp = m->entity_->propertyNamed(inverse->name());
                            fire(*m);
                            // A member whose slot is already nil has nothing to give up and is not
                            // marked changed.
                            if (!mp || !m->values_[mp->slot]) continue;
                            prepareChange(*m);
                            id before = m->values_[mp->slot];
                            m->values_[mp->slot] = nullptr;
                            updatePending(*m, *mp, before, nullptr);
                            markUpdated(*m);
                        }
                    }
                } else {
                    if (!o->values_ || !o->values_[p.slot]) continue;
                    auto d = resolve(o->values_[p.slot]);
                    if (!d || d->isDeleted()) continue;
                    if (rule == NSDeleteRule::Cascade) {
                        toDelete.push_back(d);
                    } else if (inverse) {
                        if (inverse->isToMany()) {
                            // The collection on the other side already leaves o out, since it is
                            // flagged deleted; its owner only has to be announced as changed.
                            markUpdated(*d);
                        } else {
                            fire(*d);
                            const auto* dp = d->entity_->propertyNamed(inverse->name());
                            // Cleared only if the partner still points back at o, so a newer
                            // pairing survives.
                            if (dp && sameValue(d->values_[dp->slot], id(o->reference()))) {
                                prepareChange(*d);
                                d->values_[dp->slot] = nullptr;
                                markUpdated(*d);
                            }
                        }
                    }
                }
            }
        }
        for (auto& d : toDelete) owner->deleteObject(d);
    }
}

// Applies to the held records what the delete rules did in the store, starting from the keys known
// to be gone. Loss spreads in passes: if A is gone and B cascades from A, B is forgotten, and the
// next pass finds C that cascades from B. It stops after a pass that forgets nothing. The
// forgotten records are returned so that callers can announce them.
std::vector<std::shared_ptr<NSManagedObject>> State::forgetDeletedInStore(std::unordered_set<uint64_t> gone) {
    std::vector<std::shared_ptr<NSManagedObject>> forgotten;
    if (gone.empty()) return forgotten;
    bool more = true;
    while (more) {
        more = false;
        // Collected first, because detach erases from the registry that is being walked.
        std::vector<std::shared_ptr<NSManagedObject>> doomed;
        for (auto& [key, raw] : registry) {
            if (gone.count(key)) continue;
            auto o = std::static_pointer_cast<NSManagedObject>(raw->weak_from_this().lock());
            // The targets of a fault are unknown and it is not read just for this; records already
            // deleted or detached are settled.
            if (!o || !o->values_ || (o->flags_ & (NSManagedObject::kFault | NSManagedObject::kDetached | NSManagedObject::kDeleted))) continue;
            for (const auto& p : o->entity_->properties()) {
                if (!p.isToOne() || !o->values_[p.slot]) continue;
                auto ref = static_cast<const ManagedObjectReference*>(o->values_[p.slot].get());
                if (ref->pk <= 0 || !gone.count(keyOf(ref->entity, ref->pk))) continue;
                // What the rule on the other side did in the store.
                NSRelationshipDescription* other = p.relationship->inverseRelationship();
                // The rule sits on the relationship that leads from the vanished record to this
                // one, which is the inverse of the slot being looked at.
                NSDeleteRule rule = other ? other->deleteRule() : NSDeleteRule::NoAction;
                if (rule == NSDeleteRule::Cascade) {
                    doomed.push_back(o);
                    break;
                }
                if (rule == NSDeleteRule::Nullify) {
                    // The snapshot is cleared along with the slot, so the store's change does not
                    // look like an unsaved one of this context.
                    o->values_[p.slot] = nullptr;
                    if (o->extra_ && o->extra_->committed) o->extra_->committed[p.slot] = nullptr;
                }
            }
        }
        while (!doomed.empty()) {
            auto o = std::move(doomed.back());
            doomed.pop_back();
            // A record can be listed twice, for example as the target of a cascade and through its
            // own reference.
            if (o->flags_ & NSManagedObject::kDetached) continue;
            // A to-one the forgotten record cascades to went with it (held or not).
            if (o->values_)
                for (const auto& p : o->entity_->properties())
                    if (p.isToOne() && p.relationship->deleteRule() == NSDeleteRule::Cascade && o->values_[p.slot]) {
                        auto ref = static_cast<const ManagedObjectReference*>(o->values_[p.slot].get());
                        // The key is noted even if no record for it is held, so that the next pass
                        // finds held records pointing at it. A key already present is skipped,
                        // which also ends cycles.
                        if (ref->pk <= 0 || !gone.insert(keyOf(ref->entity, ref->pk)).second) continue;
                        if (auto d = registered(ref->entity, ref->pk)) doomed.push_back(d);
                    }
            gone.insert(keyOf(*o));
            more = true;
            detach(*o);
            // Set after detach, which leaves this flag alone; isDeleted() then tells holders of
            // the record what happened.
            o->flags_ |= NSManagedObject::kDeleted;
            forgotten.push_back(o);
        }
    }
    return forgotten;
}

// Controllers are held weakly and entered once; expired entries are swept out whenever a new one
// is added.
void State::addController(const std::shared_ptr<NSFetchedResultsController>& controller) {
    for (auto& weak : controllers)
        if (weak.lock() == controller) return;
    controllers.erase(std::remove_if(controllers.begin(), controllers.end(), [](auto& w) { return w.expired(); }), controllers.end());
    controllers.push_back(controller);
}

void State::notifyControllers(const ContextChange& change) {
    // Strong pointers are gathered first, so a controller that is released or added during the
    // calls does not disturb the loop.
    std::vector<std::shared_ptr<NSFetchedResultsController>> live;
    for (auto& weak : controllers)
        if (auto c = weak.lock()) live.push_back(std::move(c));
    for (auto& c : live) c->contextDidChange(change);
}

// An entity set on the request wins over its name. Nothing here keeps the returned pointer alive;
// it is good as long as the request or the model holds the entity.
NSEntityDescription* State::entityFor(const std::shared_ptr<NSFetchRequest>& request) {
    if (!request) NSException::raise(NSInvalidArgumentException, "executeFetchRequest: without a request");
    std::shared_ptr<NSEntityDescription> entity = request->entity();
    if (!entity && coordinator && coordinator->managedObjectModel())
        entity = coordinator->managedObjectModel()->entityForName(request->entityName());
    if (!entity)
        NSException::raise(NSInvalidArgumentException,
                           "executeFetchRequest: the entity \"" + request->entityName() + "\" is not in the model");
    return entity.get();
}

// Merges two sorted streams: the store's rows and this context's new and changed records. With B
// and D pending and the rows A, C, E the visitor sees A, B, C, D, E. On failure it returns false,
// and the visitor may already have been given some records.
bool State::enumerate(const std::shared_ptr<NSFetchRequest>& request,
                      const std::function<void(const std::shared_ptr<NSManagedObject>&)>& visit, std::shared_ptr<NSError>* error) {
    NSEntityDescription* entity = entityFor(request);
    SQLiteStore& s = requireStore();
    // Runs first so that records lost to a cascade, or cleared by a nullify, are seen in that
    // state by the predicate below.
    applyDeleteRules();
    bool subentities = request->includesSubentities();
    auto inFamily = [&](const NSEntityDescription* e) { return subentities ? e->isKindOfEntity(entity) : e == entity; };
    const auto& sort = request->sortDescriptors();
    // Must agree with the order of the store's query, since the merge relies on both streams being
    // sorted alike.
    auto precedes = [&](const std::shared_ptr<NSManagedObject>& a, const std::shared_ptr<NSManagedObject>& b) {
        for (const auto& d : sort) {
            int r = d->compareObjectToObject(a, b);
            if (r) return r < 0;
        }
        return tieKey(a->pk_) < tieKey(b->pk_);
    };
    // The context's own changed and new records, as they are now.
    std::vector<std::shared_ptr<NSManagedObject>> own;
    // The predicate is evaluated on the current values in memory; a changed record can match here
    // though its row does not, and the reverse.
    auto consider = [&](const std::shared_ptr<NSManagedObject>& o) {
        if (o->flags_ & (NSManagedObject::kDeleted | NSManagedObject::kDetached)) return;
        if (!inFamily(o->entity_)) return;
        if (request->predicate() && !request->predicate()->evaluateWithObject(o)) return;
        own.push_back(o);
    };
    bool pending = request->includesPendingChanges();
    if (pending) {
        inserted.forEach(consider);
        updated.forEach(consider);
    }
    std::stable_sort(own.begin(), own.end(), precedes);

    // A limit of 0 means no limit, which is why it is tested before each comparison with given.
    size_t limit = request->fetchLimit();
    size_t given = 0, next = 0;
    auto stored = [&](const std::shared_ptr<NSManagedObject>& o) {
        if (limit && given >= limit) return;
        // Pending records that sort before the row go out first; they use up the limit like rows
        // do, so it is tested again afterwards.
        while (next < own.size() && precedes(own[next], o) && (!limit || given < limit)) {
            visit(own[next++]);
            ++given;
        }
        if (limit && given >= limit) return;
        visit(o);
        ++given;
    };
    // The row of a changed record shows outdated values, so it is skipped: the record comes from
    // own if it still matches, and a deleted one does not come at all.
    auto changedHere = [&](const NSEntityDescription* e, long long pk) {
        if (!pending) return false;
        auto o = registered(e, pk);
        return o && (o->flags_ & (NSManagedObject::kUpdated | NSManagedObject::kDeleted | NSManagedObject::kDetached));
    };
    // Rows come one at a time from the store's sorted query; a record is kept only as long as
    // the visitor keeps it.
    bool ok = s.select(entity, subentities, request->predicate(), sort, limit ? limit + own.size() : 0,
                       [&](SQLiteStore::Row& row) {
                           if (!changedHere(row.entity, row.pk)) stored(objectFromRow(row));
                       },
                       error);
    if (!ok) return false;
    // Pending records that sort behind the last row are still due.
    while (next < own.size() && (!limit || given < limit)) {
        visit(own[next++]);
        ++given;
    }
    return true;
}

// ---- the context ----

NSManagedObjectContext::NSManagedObjectContext() : NSManagedObjectContext(NSManagedObjectContextConcurrencyType::Confinement) {}

// The state points back at its context with a plain pointer, which holds because the context owns
// the state.
NSManagedObjectContext::NSManagedObjectContext(NSManagedObjectContextConcurrencyType type) : type_(type), state_(std::make_unique<State>()) {
    state_->owner = this;
}

NSManagedObjectContext::~NSManagedObjectContext() {
    // Records that outlive the context keep their values and read nothing more.
    for (auto& [key, o] : state_->registry) o->flags_ |= NSManagedObject::kDetached;
    state_->registry.clear();
}

void NSManagedObjectContext::setPersistentStoreCoordinator(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator) {
    // The cached store belongs to the former coordinator and is dropped, so the next access asks
    // the new one.
    state_->coordinator = coordinator;
    state_->store.reset();
}

std::shared_ptr<NSPersistentStoreCoordinator> NSManagedObjectContext::persistentStoreCoordinator() const { return state_->coordinator; }

// Creates a record that exists only in this context until it is saved, under a negative number.
// Raises if the entity is unknown or abstract.
std::shared_ptr<NSManagedObject> NSManagedObjectContext::insertNewObjectForEntityForName(const std::string& entityName) {
    auto model = state_->coordinator ? state_->coordinator->managedObjectModel() : nullptr;
    auto entity = model ? model->entityForName(entityName) : nullptr;
    if (!entity)
        NSException::raise(NSInvalidArgumentException, "+entityForName: could not locate an entity named '" + entityName +
                                                            "' in this model.");
    if (entity->isAbstract())
        NSException::raise(NSInvalidArgumentException, "Cannot create a record of the abstract entity " + entityName + ".");
    state_->storeOrNull();
    auto o = state_->makeObject(entity.get(), --nextTemporary, false);
    // Defaults go straight into the slots: a new record has no committed values, so there is no
    // change to track.
    for (const auto& p : entity->properties())
        if (p.attribute && p.attribute->defaultValue()) o->values_[p.slot] = p.attribute->defaultValue();
    o->flags_ |= NSManagedObject::kInserted;
    state_->inserted.add(o);
    state_->recentInserted.add(o);
    state_->scheduleProcessing();
    return o;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::executeFetchRequest(const std::shared_ptr<NSFetchRequest>& request,
                                                                                          std::shared_ptr<NSError>* error) {
    std::vector<std::shared_ptr<NSManagedObject>> out;
    // Records visited before a failure are thrown away, so the caller gets the full result or an
    // empty vector.
    if (!state_->enumerate(request, [&](const std::shared_ptr<NSManagedObject>& o) { out.push_back(o); }, error)) return {};
    return out;
}

// Lets the store count unless unsaved changes could alter the answer. A failure gives 0, the same
// as no match, so the error has to be looked at to tell them apart.
size_t NSManagedObjectContext::countForFetchRequest(const std::shared_ptr<NSFetchRequest>& request, std::shared_ptr<NSError>* error) {
    NSEntityDescription* entity = state_->entityFor(request);
    bool pending = false;
    // One unsaved record of the entity or its subentities is enough to require counting through
    // enumerate.
    auto check = [&](const std::shared_ptr<NSManagedObject>& o) { pending = pending || o->entity_->isKindOfEntity(entity); };
    state_->inserted.forEach(check);
    state_->updated.forEach(check);
    state_->deleted.forEach(check);
    // Queued deletions count as pending too, because their rules may yet change records of this
    // entity that are in none of the sets.
    if (!request->includesPendingChanges() || (!pending && state_->deletesToProcess.empty())) {
        long long count = 0;
        if (!state_->requireStore().count(entity, request->includesSubentities(), request->predicate(), &count, error)) return 0;
        return static_cast<size_t>(count);
    }
    size_t count = 0;
    if (!state_->enumerate(request, [&](const std::shared_ptr<NSManagedObject>&) { ++count; }, error)) return 0;
    return count;
}

// Flags the record and queues its delete rules, which run later in applyDeleteRules. A second call
// for the same record does nothing. Records of other contexts and detached ones raise.
void NSManagedObjectContext::deleteObject(const std::shared_ptr<NSManagedObject>& object) {
    if (!object) return;
    if (object->context_.lock().get() != this || (object->flags_ & NSManagedObject::kDetached))
        NSException::raise(NSInvalidArgumentException, "An NSManagedObjectContext cannot delete objects in other contexts.");
    if (object->flags_ & NSManagedObject::kDeleted) return;
    // Read now because the slots are needed for the indexes below and later for the rules.
    state_->fire(*object);
    // A new record has no row, so it just leaves the inserted set; a stored one goes to deleted
    // for the save and must no longer be written as an update.
    if (object->flags_ & NSManagedObject::kInserted) {
        state_->inserted.remove(object.get());
        state_->recentInserted.remove(object.get());
    } else {
        state_->deleted.add(object);
        state_->updated.remove(object.get());
        state_->recentUpdated.remove(object.get());
    }
    // The flag has to be set before updatePending, which reads it to decide that the record leaves
    // its committed target.
    object->flags_ |= NSManagedObject::kDeleted;
    object->flags_ &= static_cast<uint32_t>(~NSManagedObject::kUpdated);
    for (const auto& p : object->entity_->properties())
        if (p.isToOne()) state_->updatePending(*object, p, object->values_[p.slot], nullptr);
    state_->deletesToProcess.push_back(object);
    state_->recentDeleted.add(object);
    state_->scheduleProcessing();
}

// Gives the held record or a new fault, without asking whether the row exists;
// existingObjectWithID does ask. An ID from another store gives nil.
std::shared_ptr<NSManagedObject> NSManagedObjectContext::objectWithID(const std::shared_ptr<NSManagedObjectID>& objectID) {
    if (!objectID || !objectID->entity()) return nullptr;
    SQLiteStore* s = state_->storeOrNull();
    if (!s || objectID->storeKey() != s->key()) return nullptr;
    if (auto o = state_->registered(objectID->entity(), objectID->primaryKey())) return o;
    // A temporary ID has no row behind it, so it can be resolved only while its record is
    // registered here.
    if (objectID->isTemporaryID()) return nullptr;
    return state_->makeObject(objectID->entity(), objectID->primaryKey(), true);
}

std::shared_ptr<NSManagedObject> NSManagedObjectContext::existingObjectWithID(const std::shared_ptr<NSManagedObjectID>& objectID,
                                                                              std::shared_ptr<NSError>* error) {
    auto o = objectWithID(objectID);
    // A record that is no fault is taken as existing. For a fault the row is read, and
    // objectFromRow fills this same object, since it is registered.
    if (o && o->pk_ > 0 && (o->flags_ & NSManagedObject::kFault)) {
        bool found = false;
        state_->requireStore().selectByKeys(o->entity_, {o->pk_}, [&](SQLiteStore::Row& row) {
            state_->objectFromRow(row);
            found = true;
        }, nullptr);
        if (!found) o.reset();
    }
    if (!o && error)
        *error = NSError::make(NSCocoaErrorDomain, 133000, "The record " + (objectID ? objectID->description() : "(nil)") + " does not exist.");
    return o;
}

// Applies outstanding delete rules and passes the changes since the last call on to the
// controllers as one batch. The sets that drive the save are not emptied here.
void NSManagedObjectContext::processPendingChanges() {
    state_->applyDeleteRules();
    if (state_->recentInserted.empty() && state_->recentUpdated.empty() && state_->recentDeleted.empty()) return;
    bool listening = false;
    for (auto& weak : state_->controllers) listening = listening || !weak.expired();
    // With no controller alive the collected records are released, so they do not pile up.
    if (!listening) {
        state_->recentInserted.clear();
        state_->recentUpdated.clear();
        state_->recentDeleted.clear();
        return;
    }
    ContextChange change;
    change.inserted = state_->recentInserted.objects();
    change.updated = state_->recentUpdated.objects();
    change.deleted = state_->recentDeleted.objects();
    // Emptied before the controllers are told, so that changes they make in response are kept for
    // the next batch.
    state_->recentInserted.clear();
    state_->recentUpdated.clear();
    state_->recentDeleted.clear();
    state_->notifyControllers(change);
}

// Goes by the sets, so a record inserted and deleted again before a save leaves nothing to save.
bool NSManagedObjectContext::hasChanges() const {
    return !state_->inserted.empty() || !state_->updated.empty() || !state_->deleted.empty();
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::insertedObjects() const { return state_->inserted.objects(); }
std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::updatedObjects() const { return state_->updated.objects(); }
std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::deletedObjects() const { return state_->deleted.objects(); }

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::registeredObjects() const {
    std::vector<std::shared_ptr<NSManagedObject>> out;
    for (auto& [key, o] : state_->registry)
        if (auto live = std::static_pointer_cast<NSManagedObject>(o->weak_from_this().lock())) out.push_back(live);
    return out;
}

// Writes the unsaved changes in one store request, then brings the context into line: new numbers,
// counts, indexes and sets. Controllers and the notification come last, when the state is settled.
// With nothing to save it returns true and posts nothing.
bool NSManagedObjectContext::save(std::shared_ptr<NSError>* error) {
    processPendingChanges();
    if (!hasChanges()) return true;
    SQLiteStore* store = state_->storeOrNull();
    if (!store) {
        if (error) *error = NSError::make(NSCocoaErrorDomain, NSPersistentStoreSaveError, "This context's coordinator has no store.");
        return false;
    }
    // These copies keep the records alive and in order after the sets have been cleared further
    // down.
    auto inserts = state_->inserted.objects();
    auto updates = state_->updated.objects();
    auto deletes = state_->deleted.objects();
    SQLiteStore::SaveRequest request;
    request.inserts.reserve(inserts.size());
    for (auto& o : inserts) request.inserts.push_back({o->entity_, o->pk_, o->values_.get(), nullptr, ~0ULL});
    for (auto& o : updates) {
        // One bit per property that differs from the snapshot: changes to properties 0 and 3 give
        // 1 + 8 = 9. To-many slots hold counts and are left out, so a record marked only because
        // of its members has mask 0.
        uint64_t changed = 0;
        const id* committed = (o->extra_ && o->extra_->committed) ? o->extra_->committed.get() : nullptr;
        if (committed && o->values_) {
            const auto& props = o->entity_->properties();
            for (size_t i = 0; i < props.size(); ++i)
                if (!props[i].isToMany() && !sameValue(o->values_[i], committed[i])) changed |= 1ULL << i;
        }
        request.updates.push_back({o->entity_, o->pk_, o->values_.get(), committed, changed});
    }
    for (auto& o : deletes) request.deletes.push_back({o->entity_, o->pk_, o->values_.get(), nullptr, 0});
    request.cascades = state_->storeCascades;

    SQLiteStore::SaveResult result;
    // Nothing has been marked as saved yet, so after a failure the unsaved changes are still in
    // place and save() can be called again.
    if (!store->save(request, result, error)) return false;

    // The new records get their numbers (one id each, shared by the relationships to them and
    // the notification); relationships to them follow.
    // (Re-keyed in place: the registry keeps its size and needs no more room.)
    auto& registry = state_->registry;
    std::vector<std::shared_ptr<NSManagedObjectID>> newIDs;
    newIDs.reserve(inserts.size());
    for (size_t i = 0; i < inserts.size(); ++i) {
        auto& o = inserts[i];
        // Extracted under the temporary number, before pk_ changes, because the key is computed
        // from it. A record going from -3 to 42 would otherwise be searched under 42 and its old
        // entry would remain. Results are matched to the inserts by position.
        auto node = registry.extract(State::keyOf(*o));
        o->pk_ = result.permanentKeys[i];
        if (node && node.mapped() == o.get()) {
            node.key() = State::keyOf(*o);
            registry.insert(std::move(node));
        } else {
            registry[State::keyOf(*o)] = o.get();
        }
        o->flags_ &= static_cast<uint32_t>(~NSManagedObject::kInserted);
        // The reference is shared by the slots that point at this record, so this one write gives
        // them the permanent number.
        if (o->reference_) o->reference_->pk = o->pk_;
        newIDs.push_back(std::make_shared<NSManagedObjectID>(o->entity_, o->storeKey_, o->pk_));
    }
    for (auto& o : updates) {
        o->flags_ &= static_cast<uint32_t>(~NSManagedObject::kUpdated);
        // The current values are now the stored ones; the next change takes a new snapshot.
        if (o->extra_) o->extra_->committed.reset();
    }
    // The store reports the new sizes of to-many collections, and loaded owners get them in their
    // slots. Faults will read them when fired.
    for (auto& c : result.counts)
        if (auto o = state_->registered(c.entity, c.pk))
            if (o->values_ && !(o->flags_ & NSManagedObject::kFault)) o->values_[c.slot] = StoreValues::integer(c.count);
    // The counts already include these changes. Had a collection grown from 5 to 6 and joining
    // were kept, memberCount() would answer 7.
    state_->joining.clear();
    state_->leaving.clear();
    state_->dropCaches();
    state_->inserted.clear();
    state_->updated.clear();
    for (auto& o : deletes) state_->detach(*o);
    state_->deleted.clear();
    std::vector<std::shared_ptr<NSManagedObject>> goneInStore;
    // Cascades left to the store may have removed rows whose records are still held here; these
    // are found and announced separately.
    if (!state_->storeCascades.empty()) {
        std::unordered_set<uint64_t> gone;
        for (auto& o : deletes) gone.insert(State::keyOf(*o));
        goneInStore = state_->forgetDeletedInStore(std::move(gone));
        state_->storeCascades.clear();
        if (!goneInStore.empty()) {
            ContextChange change;
            change.deleted = goneInStore;
            state_->notifyControllers(change);
        }
    }

    ContextChange saved;
    saved.saved = true;
    state_->notifyControllers(saved);

    // The notification carries IDs and not records, because records are bound to this context and
    // its thread.
    auto ids = [](const std::vector<std::shared_ptr<NSManagedObject>>& objects) {
        std::vector<id> list;
        list.reserve(objects.size());
        for (auto& o : objects) list.push_back(o->objectID());
        return NSArray::make(std::move(list));
    };
    auto info = NSDictionary::make();
    info->setObject(NSArray::make(std::vector<id>(newIDs.begin(), newIDs.end())), NSInsertedObjectsKey);
    info->setObject(ids(updates), NSUpdatedObjectsKey);
    // Records that went with a store cascade are reported as deleted too, so a merging context
    // learns of them.
    deletes.insert(deletes.end(), goneInStore.begin(), goneInStore.end());
    info->setObject(ids(deletes), NSDeletedObjectsKey);
    NSNotificationCenter::defaultCenter()->postNotificationName(NSManagedObjectContextDidSaveNotification, shared_from_this(), info);
    return true;
}

// Brings another context's save into this one. Deletions come first, then updated and inserted
// rows are read in batches by table, and controllers get a single change at the end. This
// context's own notification is ignored.
void NSManagedObjectContext::mergeChangesFromContextDidSaveNotification(const std::shared_ptr<NSNotification>& notification) {
    if (!notification || notification->object().get() == this || !notification->userInfo()) return;
    SQLiteStore* store = state_->storeOrNull();
    if (!store) return;
    auto idsFor = [&](const char* key) {
        std::vector<std::shared_ptr<NSManagedObjectID>> out;
        if (auto list = cast<NSArray>(notification->userInfo()->objectForKey(key)))
            for (auto& item : *list) {
                std::shared_ptr<NSManagedObjectID> oid = cast<NSManagedObjectID>(item);
                if (auto o = cast<NSManagedObject>(item)) oid = o->objectID();
                // IDs of other stores mean nothing here, and temporary ones have no row to read.
                if (oid && oid->entity() && oid->storeKey() == store->key() && !oid->isTemporaryID()) out.push_back(oid);
            }
        return out;
    };
    auto insertedIDs = idsFor(NSInsertedObjectsKey);
    auto updatedIDs = idsFor(NSUpdatedObjectsKey);
    auto deletedIDs = idsFor(NSDeletedObjectsKey);

    // The entities the lists of this context show.
    std::vector<NSEntityDescription*> watched;
    for (auto& weak : state_->controllers)
        if (auto c = weak.lock())
            if (c->fetchRequest()) watched.push_back(state_->entityFor(c->fetchRequest()));
    // A record not held here matters only if a controller lists its entity, so other rows are not
    // read.
    auto isWatched = [&](const NSEntityDescription* e) {
        for (auto* w : watched)
            if (e->isKindOfEntity(w)) return true;
        return false;
    };

    ContextChange change;
    std::unordered_set<uint64_t> gone;
    for (auto& oid : deletedIDs) {
        gone.insert(State::keyOf(oid->entity(), oid->primaryKey()));
        if (auto o = state_->registered(oid->entity(), oid->primaryKey())) {
            state_->detach(*o);
            o->flags_ |= NSManagedObject::kDeleted;
            change.deleted.push_back(o);
        } else if (isWatched(oid->entity())) {
            // There is no record to hand over, so the controllers get its entity and number.
            change.deletedKeys.push_back({oid->entity(), oid->primaryKey()});
        }
    }
    // Records the saving context's delete rules took with them in the store.
    for (auto& o : state_->forgetDeletedInStore(std::move(gone))) change.deleted.push_back(o);
    std::map<size_t, std::vector<long long>> toLoad;
    std::map<size_t, NSEntityDescription*> tables;
    std::unordered_set<uint64_t> refreshed;
    for (auto* list : {&updatedIDs, &insertedIDs})
        for (auto& oid : *list) {
            auto o = state_->registered(oid->entity(), oid->primaryKey());
            // A held fault needs no refresh; it reads the new values when it fires.
            bool wanted = (o && !(o->flags_ & NSManagedObject::kFault)) || isWatched(oid->entity());
            if (!wanted) continue;
            toLoad[oid->entity()->tableIndex()].push_back(oid->primaryKey());
            tables[oid->entity()->tableIndex()] = oid->entity();
        }
    for (auto& [t, keys] : toLoad) {
        store->selectByKeys(tables[t], keys, [&](SQLiteStore::Row& row) {
            auto o = state_->registered(row.entity, row.pk);
            // Merges slot by slot against the snapshot. With "A" committed, "B" here and "C" in
            // the store, "B" stays and the snapshot becomes "C"; had it still been "A" here, it
            // would become "C". The new snapshot keeps later comparisons in step with the store.
            if (o && !(o->flags_ & NSManagedObject::kFault) && o->hasChanges()) {
                // Keep this context's unsaved values; take the others.
                const id* committed = (o->extra_ && o->extra_->committed) ? o->extra_->committed.get() : nullptr;
                const auto& props = o->entity_->properties();
                for (size_t i = 0; i < props.size(); ++i) {
                    bool local = committed && !sameValue(o->values_[i], committed[i]);
                    if (!local) o->values_[i] = row.values[i];
                    if (committed) o->extra_->committed[i] = row.values[i];
                }
            } else {
                o = state_->objectFromRow(row);
            }
            change.updated.push_back(o);
        }, nullptr);
    }
    // Member lists loaded before the merge may be outdated, so they go before the controllers look
    // at the records.
    state_->dropCaches();
    if (change.updated.empty() && change.deleted.empty() && change.deletedKeys.empty()) return;
    state_->notifyControllers(change);
}

// Without mergeChanges the unsaved updates are given up. A record left without changes becomes a
// fault again and is read anew on next use; one that still has changes keeps its values. New
// records are ignored, as they have no row to return to.
void NSManagedObjectContext::refreshObject(const std::shared_ptr<NSManagedObject>& object, bool mergeChanges) {
    if (!object || object->context_.lock().get() != this || object->pk_ < 0) return;
    if (!mergeChanges && object->hasChanges()) {
        // Comes before the snapshot is dropped, because forgetPending needs the committed target
        // to find the entry in leaving.
        state_->forgetPending(*object);
        state_->updated.remove(object.get());
        object->flags_ &= static_cast<uint32_t>(~NSManagedObject::kUpdated);
        if (object->extra_) object->extra_->committed.reset();
    }
    if (object->extra_) object->extra_->members.clear();
    if (!object->hasChanges()) {
        object->flags_ |= NSManagedObject::kFault;
        object->values_.reset();
    }
}

// Returns to the last saved state. New records are detached but stay readable; changed and deleted
// ones get their snapshot back in the same objects, so pointers held by callers remain good.
void NSManagedObjectContext::rollback() {
    for (auto& o : state_->inserted.objects()) state_->detach(*o);
    for (auto* set : {&state_->updated, &state_->deleted})
        for (auto& o : set->objects()) {
            // A deleted record without a snapshot had no slot changed and only loses its flag.
            if (o->extra_ && o->extra_->committed) {
                size_t n = o->entity_->properties().size();
                for (size_t i = 0; i < n; ++i) o->values_[i] = o->extra_->committed[i];
                o->extra_->committed.reset();
            }
            o->flags_ &= static_cast<uint32_t>(~(NSManagedObject::kUpdated | NSManagedObject::kDeleted));
        }
    state_->inserted.clear();
    state_->updated.clear();
    state_->deleted.clear();
    state_->recentInserted.clear();
    state_->recentUpdated.clear();
    state_->recentDeleted.clear();
    // Queued rules and store cascades are dropped as well; otherwise the next save would still
    // delete members of records that have been restored.
    state_->deletesToProcess.clear();
    state_->storeCascades.clear();
    state_->joining.clear();
    state_->leaving.clear();
    state_->dropCaches();
    ContextChange change;
    // The controllers are told to refetch instead of being given single changes, since any part of
    // their lists may have changed.
    change.refetch = true;
    state_->notifyControllers(change);
}

// Like rollback, but the context also lets go of the remaining records. Those still held elsewhere
// keep their present values and read nothing more; the next fetch makes new objects.
void NSManagedObjectContext::reset() {
    rollback();
    for (auto& [key, o] : state_->registry) o->flags_ |= NSManagedObject::kDetached;
    state_->registry.clear();
    // A second notice is needed, because lists renewed during the rollback hold records that have
    // just been detached.
    ContextChange change;
    change.refetch = true;
    state_->notifyControllers(change);
}
