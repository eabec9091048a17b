#pragma once
#include <vector>

#include "NSObject.h"

// An ordered list of objects (mutable; the code uses it as NSArray and NSMutableArray).
class NSArray : public NSObject {
public:
    NSArray() = default;
    explicit NSArray(std::vector<id> items) : items_(std::move(items)) {}
    static std::shared_ptr<NSArray> make(std::vector<id> items = {}) { return std::make_shared<NSArray>(std::move(items)); }
    // Reads a plist file of the device whose root is an array; nil when it cannot be read.
    static std::shared_ptr<NSArray> arrayWithContentsOfFile(const std::string& devicePath);

    size_t count() const { return items_.size(); }
    const id& objectAtIndex(size_t index) const;
    id firstObject() const { return items_.empty() ? nullptr : items_.front(); }
    id lastObject() const { return items_.empty() ? nullptr : items_.back(); }
    bool containsObject(const id& object) const;
    void addObject(id object) { items_.push_back(std::move(object)); }
    void removeObjectAtIndex(size_t index);
    void removeAllObjects() { items_.clear(); }
    const std::vector<id>& items() const { return items_; }
    std::vector<id>& items() { return items_; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    std::string className() const override { return "NSArray"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

private:
    std::vector<id> items_;
};
