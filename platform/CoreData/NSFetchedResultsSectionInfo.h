#pragma once
// One section of a fetched results controller: its name (the value of the section key path,
// as text; "" for no value), its index title and its records.
#include <memory>
#include <string>
#include <vector>

#include "NSObject.h"

class NSFetchedResultsController;
class NSManagedObject;

class NSFetchedResultsSectionInfo : public NSObject {
public:
    NSFetchedResultsSectionInfo(std::weak_ptr<NSFetchedResultsController> controller, size_t section, std::string name,
                                std::string indexTitle, size_t count)
        : controller_(std::move(controller)), section_(section), name_(std::move(name)), indexTitle_(std::move(indexTitle)),
          count_(count) {}

    const std::string& name() const { return name_; }
    const std::string& indexTitle() const { return indexTitle_; }
    size_t numberOfObjects() const { return count_; }
    // The section's records (read from the store as needed).
    std::vector<std::shared_ptr<NSManagedObject>> objects() const;

    std::string className() const override { return "NSFetchedResultsSectionInfo"; }

private:
    std::weak_ptr<NSFetchedResultsController> controller_;
    size_t section_;
    std::string name_, indexTitle_;
    size_t count_;
};
