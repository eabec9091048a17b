/*
 * Keeps a fetch's result as light entries in sort order, groups their positions into sections, and
 * reads the records on demand. performFetch fills the entries through refetch; contextDidChange
 * then patches them, or fetches again when the change is large. Whatever adds or removes entries
 * must end in rebuildSections, because sections store positions. The context is held weakly, and
 * the object must be owned by a shared_ptr, since it hands itself to the context.
 */
#include "NSFetchedResultsController.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "NSFetchRequest.h"
#include "NSManagedObject.h"
#include "NSManagedObjectContextState.h"
#include "NSManagedObjectID.h"
#include "NSNumber.h"
#include "NSPredicate.h"
#include "NSSortDescriptor.h"

namespace {
// Orders records that the sort descriptors leave equal: saved ones by number, then unsaved ones as
// their temporary numbers count down. For -1 and -2 the keys are 2^62 + 1 and 2^62 + 2.
long long tieKey(long long pk) { return pk > 0 ? pk : (1LL << 62) - pk; }
constexpr size_t kDefaultBatch = 20;
constexpr size_t kBatchesKept = 4;
}  // namespace

using State = NSManagedObjectContext::State;

// Nothing is fetched here: refetch calls shared_from_this, which works only once a shared_ptr owns
// the object.
NSFetchedResultsController::NSFetchedResultsController(std::shared_ptr<NSFetchRequest> request,
                                                       std::shared_ptr<NSManagedObjectContext> context, std::string sectionNameKeyPath,
                                                       std::string cacheName)
    : request_(std::move(request)), context_(context), sectionKeyPath_(std::move(sectionNameKeyPath)), cacheName_(std::move(cacheName)) {
    if (!request_) NSException::raise(NSInvalidArgumentException, "NSFetchedResultsController needs a fetch request");
    if (!context) NSException::raise(NSInvalidArgumentException, "NSFetchedResultsController needs a context");
    rebuildSections();
}

std::shared_ptr<NSFetchedResultsController> NSFetchedResultsController::make(std::shared_ptr<NSFetchRequest> request,
                                                                             std::shared_ptr<NSManagedObjectContext> context,
                                                                             std::string sectionNameKeyPath, std::string cacheName) {
    return std::make_shared<NSFetchedResultsController>(std::move(request), std::move(context), std::move(sectionNameKeyPath),
                                                        std::move(cacheName));
}

NSFetchedResultsController::~NSFetchedResultsController() = default;

std::string NSFetchedResultsController::sectionNameOf(NSManagedObject& object) {
    if (sectionKeyPath_.empty()) return "";
    id value;
    try {
        value = object.valueForKeyPath(sectionKeyPath_);
    } catch (const NSException&) {
        // A record without the key goes to the section without a name.
        return "";
    }
    if (!value) return "";
    if (auto text = cast<NSString>(value)) return text->string();
    return value->description();
}

// Gives each distinct name a fixed number. Numbers are not dropped, even by refetch, so the
// section number in an existing entry stays valid.
uint32_t NSFetchedResultsController::sectionIndexFor(const std::string& name) {
    auto it = sectionByName_.find(name);
    if (it != sectionByName_.end()) return it->second;
    uint32_t index = static_cast<uint32_t>(sectionNames_.size());
    sectionNames_.push_back(name);
    sectionByName_.emplace(name, index);
    return index;
}

void NSFetchedResultsController::rebuildSections() {
    sections_.clear();
    flatToEntry_.clear();
    flatToEntry_.reserve(entries_.size());
    if (sectionKeyPath_.empty()) {
        Section only{sectionIndexFor(""), {}};
        only.rows.reserve(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) only.rows.push_back(static_cast<uint32_t>(i));
        sections_.push_back(std::move(only));
    } else {
        // Maps a name's number to its place in sections_, -1 until an entry uses it. Entries with
        // section numbers 1, 0, 1 give where[1] = 0 and where[0] = 1: the first section has rows 0
        // and 2, the second row 1.
        std::vector<int> where(sectionNames_.size(), -1);
        for (size_t i = 0; i < entries_.size(); ++i) {
            uint32_t s = entries_[i].section;
            if (where[s] < 0) {
                where[s] = static_cast<int>(sections_.size());
                sections_.push_back(Section{s, {}});
            }
            sections_[static_cast<size_t>(where[s])].rows.push_back(static_cast<uint32_t>(i));
        }
    }
    for (auto& s : sections_) flatToEntry_.insert(flatToEntry_.end(), s.rows.begin(), s.rows.end());
}

// Replaces the whole list. A failure, or an NSException raised while enumerating, leaves no
// entries but still a valid section layout.
bool NSFetchedResultsController::refetch(std::shared_ptr<NSError>* error) {
    entries_.clear();
    unsaved_.clear();
    batches_.clear();
    auto context = context_.lock();
    bool ok = false;
    if (!context) {
        if (error) *error = NSError::make(NSCocoaErrorDomain, 134060, "The list's context is gone.");
    } else {
        auto& state = context->state();
        state.addController(std::static_pointer_cast<NSFetchedResultsController>(shared_from_this()));
        try {
            ok = state.enumerate(request_, [&](const std::shared_ptr<NSManagedObject>& o) {
                entries_.push_back(Entry{o->pk_, o->entity_, sectionIndexFor(sectionNameOf(*o))});
                // The store cannot supply an unsaved record later, so the list itself keeps it
                // alive.
                if (o->pk_ < 0) unsaved_[o->pk_] = o;
            }, error);
        } catch (const NSException& e) {
            if (error) *error = NSError::make(NSCocoaErrorDomain, 134060, e.reason());
            ok = false;
        }
        if (!ok) {
            entries_.clear();
            unsaved_.clear();
        }
    }
    rebuildSections();
    return ok;
}

bool NSFetchedResultsController::performFetch(std::shared_ptr<NSError>* error) {
    fetched_ = refetch(error);
    return fetched_;
}

// Keeps the records of recent batches alive, because the context's registry points at records
// without owning them. A fifth batch pushes out the oldest.
void NSFetchedResultsController::keepBatch(size_t batch, std::vector<std::shared_ptr<NSManagedObject>> objects) {
    batches_.insert(batches_.begin(), {batch, std::move(objects)});
    if (batches_.size() > kBatchesKept) batches_.pop_back();
}

// Tries the cheapest source first: the list's own unsaved records, then records live in the
// context, then the store. The position is not checked and must be below entries_.size(). A saved
// record gives null once the context is gone.
std::shared_ptr<NSManagedObject> NSFetchedResultsController::objectForEntry(size_t position) {
    const Entry& e = entries_[position];
    if (e.key < 0) {
        auto it = unsaved_.find(e.key);
        return it == unsaved_.end() ? nullptr : it->second;
    }
    auto context = context_.lock();
    if (!context) return nullptr;
    auto& state = context->state();
    if (auto o = state.registered(e.entity, e.key)) return o;
    // Read the batch around it in one go.
    size_t size = request_->fetchBatchSize() ? request_->fetchBatchSize() : kDefaultBatch;
    // With size 20, position 47 falls in batch 2, which covers positions 40 to 59, or fewer at the
    // end of the list.
    size_t batch = position / size;
    size_t from = batch * size, to = std::min(entries_.size(), from + size);
    std::vector<long long> keys;
    for (size_t i = from; i < to; ++i)
        if (entries_[i].key > 0 && !state.registered(entries_[i].entity, entries_[i].key)) keys.push_back(entries_[i].key);
    // The loaded records need an owner before the lookup below, or they could be destroyed and
    // leave the registry again.
    keepBatch(batch, state.load(e.entity, keys));
    if (auto o = state.registered(e.entity, e.key)) return o;
    // Gone from the store since the fetch: a record without values.
    return context->objectWithID(std::make_shared<NSManagedObjectID>(e.entity, state.storeOrNull() ? state.storeOrNull()->key() : nullptr, e.key));
}

std::vector<std::shared_ptr<NSManagedObject>> NSFetchedResultsController::objectsInSection(size_t section) {
    std::vector<std::shared_ptr<NSManagedObject>> out;
    if (section >= sections_.size()) return out;
    auto context = context_.lock();
    if (!context) return out;
    auto& state = context->state();
    // Rows not yet live are gathered by entity table, so the section is read with one load per
    // table instead of batch by batch.
    std::map<size_t, std::pair<NSEntityDescription*, std::vector<long long>>> missing;
    for (uint32_t row : sections_[section].rows) {
        const Entry& e = entries_[row];
        if (e.key > 0 && !state.registered(e.entity, e.key)) {
            auto& slot = missing[e.entity->tableIndex()];
            slot.first = e.entity;
            slot.second.push_back(e.key);
        }
    }
    // Keeps the loaded records alive until out refers to them, so that objectForEntry finds them
    // registered.
    std::vector<std::shared_ptr<NSManagedObject>> held;
    for (auto& [t, pair] : missing) {
        auto loaded = state.load(pair.first, pair.second);
        held.insert(held.end(), loaded.begin(), loaded.end());
    }
    out.reserve(sections_[section].rows.size());
    for (uint32_t row : sections_[section].rows)
        if (auto o = objectForEntry(row)) out.push_back(std::move(o));
    return out;
}

std::vector<std::shared_ptr<NSManagedObject>> NSFetchedResultsController::fetchedObjects() {
    std::vector<std::shared_ptr<NSManagedObject>> out;
    out.reserve(entries_.size());
    for (size_t s = 0; s < sections_.size(); ++s) {
        auto part = objectsInSection(s);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::vector<std::shared_ptr<NSFetchedResultsSectionInfo>> NSFetchedResultsController::sections() {
    std::vector<std::shared_ptr<NSFetchedResultsSectionInfo>> out;
    auto self = std::static_pointer_cast<NSFetchedResultsController>(shared_from_this());
    for (size_t i = 0; i < sections_.size(); ++i) {
        const std::string& name = sectionNames_[sections_[i].name];
        // The row count is fixed now, while the records are read later by section index, so an
        // info belongs to the section layout of this moment.
        out.push_back(std::make_shared<NSFetchedResultsSectionInfo>(self, i, name, sectionIndexTitleForSectionName(name),
                                                                    sections_[i].rows.size()));
    }
    return out;
}

std::shared_ptr<NSManagedObject> NSFetchedResultsController::objectAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || indexPath->section() < 0 || static_cast<size_t>(indexPath->section()) >= sections_.size())
        NSException::raise(NSRangeException, "no section at index " + (indexPath ? std::to_string(indexPath->section()) : "nil"));
    const auto& rows = sections_[static_cast<size_t>(indexPath->section())].rows;
    if (indexPath->row() < 0 || static_cast<size_t>(indexPath->row()) >= rows.size())
        NSException::raise(NSRangeException, "no object at index " + std::to_string(indexPath->row()) + " in section at index " +
                                                 std::to_string(indexPath->section()));
    return objectForEntry(rows[static_cast<size_t>(indexPath->row())]);
}

// Searches the whole list in turn. Comparing root entities lets a sub-entity's record match, and
// keeps apart unrelated entities that use the same number.
std::shared_ptr<NSIndexPath> NSFetchedResultsController::indexPathForObject(const std::shared_ptr<NSManagedObject>& object) {
    if (!object) return nullptr;
    for (size_t s = 0; s < sections_.size(); ++s) {
        const auto& rows = sections_[s].rows;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Entry& e = entries_[rows[r]];
            if (e.key == object->pk_ && e.entity->rootEntity() == object->entity_->rootEntity())
                return NSIndexPath::indexPathForRowInSection(static_cast<long>(r), static_cast<long>(s));
        }
    }
    return nullptr;
}

std::string NSFetchedResultsController::sectionIndexTitleForSectionName(const std::string& sectionName) {
    return NSString::uppercaseString(NSString::firstCodePoint(sectionName));
}

std::vector<std::string> NSFetchedResultsController::sectionIndexTitles() {
    std::vector<std::string> titles;
    std::unordered_set<std::string> seen;
    for (auto& s : sections_) {
        std::string title = sectionIndexTitleForSectionName(sectionNames_[s.name]);
        if (!title.empty() && seen.insert(title).second) titles.push_back(title);
    }
    return titles;
}

// Sections can share a title, so a title's position is not a section index. Sections Apple,
// Avocado and Bean have the titles A and B: B is title 1 but section 2, and A leads to section 0.
long NSFetchedResultsController::sectionForSectionIndexTitleAtIndex(const std::string& title, long) {
    for (size_t i = 0; i < sections_.size(); ++i)
        if (sectionIndexTitleForSectionName(sectionNames_[sections_[i].name]) == title) return static_cast<long>(i);
    return -1;
}

// The first descriptor that finds a difference decides. The result is never 0: a tie, or an entry
// whose record cannot be had, is settled by tieKey, so a record has one definite place. This may
// read a batch from the store.
int NSFetchedResultsController::compareObjectWithEntry(NSManagedObject& object, size_t position) {
    auto other = objectForEntry(position);
    if (other) {
        auto self = std::static_pointer_cast<NSManagedObject>(object.shared_from_this());
        for (const auto& d : request_->sortDescriptors()) {
            int r = d->compareObjectToObject(self, other);
            if (r) return r;
        }
    }
    return tieKey(object.pk_) < tieKey(entries_[position].key) ? -1 : 1;
}

void NSFetchedResultsController::contextDidChange(const ContextChange& change) {
    if (!fetched_) return;
    auto delegate = delegate_.lock();
    if (change.refetch) {
        if (delegate) delegate->controllerWillChangeContent(this);
        // If this fetch fails, fetched_ becomes false and further changes are ignored until
        // performFetch succeeds.
        fetched_ = refetch(nullptr);
        if (delegate) delegate->controllerDidChangeContent(this);
        return;
    }
    if (change.saved) {
        // The list's unsaved records have their numbers now.
        if (unsaved_.empty()) return;
        // Entries are re-keyed while unsaved_ still knows the temporary numbers, and only then is
        // the map cleaned. An entry keyed -3 whose record is now number 41 gets key 41 and keeps
        // its position.
        for (auto& e : entries_) {
            if (e.key >= 0) continue;
            auto it = unsaved_.find(e.key);
            if (it != unsaved_.end() && it->second->pk_ > 0) e.key = it->second->pk_;
        }
        for (auto it = unsaved_.begin(); it != unsaved_.end();)
            it = it->second->pk_ > 0 ? unsaved_.erase(it) : std::next(it);
        return;
    }
    auto context = context_.lock();
    if (!context) return;
    NSEntityDescription* entity = context->state().entityFor(request_);
    bool subentities = request_->includesSubentities();
    auto relevant = [&](const NSEntityDescription* e) { return subentities ? e->isKindOfEntity(entity) : e == entity; };

    std::unordered_set<uint64_t> removed;
    for (auto& o : change.deleted)
        if (relevant(o->entity_)) removed.insert(State::keyOf(o->entity_, o->pk_));
    for (auto& [e, pk] : change.deletedKeys)
        if (relevant(e)) removed.insert(State::keyOf(e, pk));
    std::vector<std::shared_ptr<NSManagedObject>> changed;
    std::unordered_set<const NSManagedObject*> seen;
    for (auto* list : {&change.inserted, &change.updated})
        for (auto& o : *list) {
            if (!relevant(o->entity_) || (o->flags_ & (NSManagedObject::kDeleted | NSManagedObject::kDetached))) continue;
            if (seen.insert(o.get()).second) changed.push_back(o);
        }
    if (removed.empty() && changed.empty()) return;

    // Placing a record takes a binary search that may read from the store, so a large change is
    // fetched afresh. With 800 entries, 100 changed records are still placed singly and 101 cause
    // a fetch; 64 or fewer never do.
    if (changed.size() > 64 && changed.size() > entries_.size() / 8) {
        if (delegate) delegate->controllerWillChangeContent(this);
        fetched_ = refetch(nullptr);
        if (delegate) delegate->controllerDidChangeContent(this);
        return;
    }

    // All changed records leave the list before one is put back: the binary search needs the
    // remaining entries in order, and an edited record at its old place could break that.
    std::unordered_set<uint64_t> replaced = removed;
    for (auto& o : changed) replaced.insert(State::keyOf(o->entity_, o->pk_));
    size_t before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return replaced.count(State::keyOf(e.entity, e.key)) != 0; }),
                   entries_.end());
    bool touched = entries_.size() != before;
    for (auto& e : change.deleted)
        if (e->pk_ < 0) unsaved_.erase(e->pk_);
    batches_.clear();
    for (auto& o : changed) {
        // A record that does not match was already taken out above, so it is simply not put back.
        // If it was not in the list before, it leaves touched as it was.
        if (request_->predicate() && !request_->predicate()->evaluateWithObject(o)) {
            if (o->pk_ < 0) unsaved_.erase(o->pk_);
            continue;
        }
        // Finds the first entry that sorts after the record. With keys 2, 5, 9 that tie in the
        // sort and a new 7, mid 1 moves lo to 2, mid 2 moves hi to 2, and 7 goes in between 5 and
        // 9.
        size_t lo = 0, hi = entries_.size();
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (compareObjectWithEntry(*o, mid) > 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        entries_.insert(entries_.begin() + static_cast<long>(lo), Entry{o->pk_, o->entity_, sectionIndexFor(sectionNameOf(*o))});
        if (o->pk_ < 0) unsaved_[o->pk_] = o;
        touched = true;
    }
    // Done before the delegate is called, so that it finds sections matching the entries.
    rebuildSections();
    if (!touched) return;
    if (delegate) delegate->controllerWillChangeContent(this);
    if (delegate) delegate->controllerDidChangeContent(this);
}
