#pragma once
// A sorted, sectioned list of the records a fetch request finds in a context, for a table.
//
// Sections: records with the same value at the section key path (derived keys such as
// "uppercaseFirstLetterOfName" included) form one section; sections come in the order of
// their first record in the sort order, and the records of a section keep the sort order,
// even when the sort mixes two sections. fetchedObjects() gives the records section after
// section, as the table shows them. Without a section key path there is one section named "".
//
// The list keeps record ids with their section, and reads the records themselves from the
// store in batches of the request's batch size as they are asked for; records of the context
// with unsaved changes are the context's own. After performFetch it follows its context: the
// context's inserts, changes and deletions (saved or not) and merges of other contexts' saves
// update the list, and then the delegate hears controllerDidChangeContent on the context's
// thread.
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "NSError.h"
#include "NSFetchedResultsControllerDelegate.h"
#include "NSFetchedResultsSectionInfo.h"
#include "NSIndexPath.h"

#include "NSManagedObjectContext.h"

class NSEntityDescription;
class NSFetchRequest;
class NSManagedObject;
struct ContextChange;

class NSFetchedResultsController : public NSObject {
public:
    // initWithFetchRequest:managedObjectContext:sectionNameKeyPath:cacheName: (an empty key
    // path: no sections; the cache name is kept, nothing is cached between runs).
    NSFetchedResultsController(std::shared_ptr<NSFetchRequest> request, std::shared_ptr<NSManagedObjectContext> context,
                               std::string sectionNameKeyPath, std::string cacheName);
    static std::shared_ptr<NSFetchedResultsController> make(std::shared_ptr<NSFetchRequest> request,
                                                            std::shared_ptr<NSManagedObjectContext> context,
                                                            std::string sectionNameKeyPath = "", std::string cacheName = "");
    ~NSFetchedResultsController() override;

    const std::shared_ptr<NSFetchRequest>& fetchRequest() const { return request_; }
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const { return context_.lock(); }
    const std::string& sectionNameKeyPath() const { return sectionKeyPath_; }
    const std::string& cacheName() const { return cacheName_; }
    // The delegate is held weakly.
    void setDelegate(const std::shared_ptr<NSFetchedResultsControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<NSFetchedResultsControllerDelegate> delegate() const { return delegate_.lock(); }

    // Fetches; on failure false with the error, and the list is empty.
    bool performFetch(std::shared_ptr<NSError>* error);
    // Every record of the list, section after section (all of them are read).
    std::vector<std::shared_ptr<NSManagedObject>> fetchedObjects();
    size_t numberOfFetchedObjects() const { return entries_.size(); }
    std::vector<std::shared_ptr<NSFetchedResultsSectionInfo>> sections();
    // The record at a section and row; raises NSRangeException outside the list.
    std::shared_ptr<NSManagedObject> objectAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // Nil when the record is not in the list.
    std::shared_ptr<NSIndexPath> indexPathForObject(const std::shared_ptr<NSManagedObject>& object);
    // The index titles: each section's title (sectionIndexTitleForSectionName), once each,
    // in section order; empty titles are left out.
    std::vector<std::string> sectionIndexTitles();
    // The section of the first section whose index title is title; -1 when there is none.
    long sectionForSectionIndexTitleAtIndex(const std::string& title, long index);
    // The index title of a section name: its first character, upper-cased.
    virtual std::string sectionIndexTitleForSectionName(const std::string& sectionName);

    // The records of one section, in order (used by the section infos).
    std::vector<std::shared_ptr<NSManagedObject>> objectsInSection(size_t section);

    std::string className() const override { return "NSFetchedResultsController"; }

private:
    struct Entry {
        long long key;            // the record's number in the store; negative: a record not yet saved
        NSEntityDescription* entity;
        uint32_t section;         // into sectionNames_
    };
    friend struct NSManagedObjectContext::State;
    void contextDidChange(const ContextChange& change);
    bool refetch(std::shared_ptr<NSError>* error);
    void rebuildSections();
    std::shared_ptr<NSManagedObject> objectForEntry(size_t position);
    std::string sectionNameOf(NSManagedObject& object);
    uint32_t sectionIndexFor(const std::string& name);
    int compareObjectWithEntry(NSManagedObject& object, size_t position);
    void keepBatch(size_t batch, std::vector<std::shared_ptr<NSManagedObject>> objects);

    std::shared_ptr<NSFetchRequest> request_;
    std::weak_ptr<NSManagedObjectContext> context_;
    std::string sectionKeyPath_;
    std::string cacheName_;
    std::weak_ptr<NSFetchedResultsControllerDelegate> delegate_;
    bool fetched_ = false;

    std::deque<Entry> entries_;                  // in sort order (in blocks: no copy of the whole list as it grows)
    std::vector<std::string> sectionNames_;      // every section name met
    std::unordered_map<std::string, uint32_t> sectionByName_;
    struct Section {
        uint32_t name;
        std::vector<uint32_t> rows;              // positions in entries_
    };
    std::vector<Section> sections_;
    std::vector<uint32_t> flatToEntry_;          // section order -> position in entries_
    // Records of the list not yet saved, by their temporary number (re-keyed once saved).
    std::unordered_map<long long, std::shared_ptr<NSManagedObject>> unsaved_;
    // The batches of records read last (a few, most recent first).
    std::vector<std::pair<size_t, std::vector<std::shared_ptr<NSManagedObject>>>> batches_;
};
