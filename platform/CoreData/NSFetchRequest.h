#pragma once
// What to fetch: an entity (its sub-entities included unless told otherwise), a predicate,
// sort descriptors and a batch size (records are then read from the store in batches of that
// many as they are used).
#include <memory>
#include <string>
#include <vector>

#include "NSObject.h"

class NSEntityDescription;
class NSPredicate;
class NSSortDescriptor;

class NSFetchRequest : public NSObject {
public:
    NSFetchRequest() = default;
    explicit NSFetchRequest(std::string entityName) : entityName_(std::move(entityName)) {}
    static std::shared_ptr<NSFetchRequest> make() { return std::make_shared<NSFetchRequest>(); }
    static std::shared_ptr<NSFetchRequest> fetchRequestWithEntityName(const std::string& entityName) {
        return std::make_shared<NSFetchRequest>(entityName);
    }

    void setEntity(const std::shared_ptr<NSEntityDescription>& entity);
    std::shared_ptr<NSEntityDescription> entity() const { return entity_; }
    const std::string& entityName() const { return entityName_; }
    void setPredicate(std::shared_ptr<NSPredicate> predicate) { predicate_ = std::move(predicate); }
    const std::shared_ptr<NSPredicate>& predicate() const { return predicate_; }
    void setSortDescriptors(std::vector<std::shared_ptr<NSSortDescriptor>> descriptors) { sort_ = std::move(descriptors); }
    const std::vector<std::shared_ptr<NSSortDescriptor>>& sortDescriptors() const { return sort_; }
    void setFetchBatchSize(size_t size) { batchSize_ = size; }
    size_t fetchBatchSize() const { return batchSize_; }
    void setFetchLimit(size_t limit) { limit_ = limit; }
    size_t fetchLimit() const { return limit_; }   // 0: no limit
    void setIncludesSubentities(bool include) { subentities_ = include; }
    bool includesSubentities() const { return subentities_; }
    // NO: only what the store holds matches, as it was last saved; the context's unsaved
    // inserts, changes and deletions are not looked at.
    void setIncludesPendingChanges(bool include) { pendingChanges_ = include; }
    bool includesPendingChanges() const { return pendingChanges_; }

    std::string className() const override { return "NSFetchRequest"; }
    std::string description() const override;

private:
    std::string entityName_;
    std::shared_ptr<NSEntityDescription> entity_;
    std::shared_ptr<NSPredicate> predicate_;
    std::vector<std::shared_ptr<NSSortDescriptor>> sort_;
    size_t batchSize_ = 0;
    size_t limit_ = 0;
    bool subentities_ = true;
    bool pendingChanges_ = true;
};
