#pragma once
// A row in a section of a table.
#include <string>

#include "NSObject.h"

class NSIndexPath : public NSObject {
public:
    NSIndexPath(long section, long row) : section_(section), row_(row) {}
    static std::shared_ptr<NSIndexPath> indexPathForRowInSection(long row, long section) {
        return std::make_shared<NSIndexPath>(section, row);
    }
    long section() const { return section_; }
    long row() const { return row_; }
    int compare(const NSIndexPath& other) const {
        if (section_ != other.section_) return section_ < other.section_ ? -1 : 1;
        return row_ < other.row_ ? -1 : (row_ > other.row_ ? 1 : 0);
    }
    std::string className() const override { return "NSIndexPath"; }
    std::string description() const override {
        return "<NSIndexPath: {" + std::to_string(section_) + ", " + std::to_string(row_) + "}>";
    }
    bool isEqual(const NSObject* other) const override {
        auto p = dynamic_cast<const NSIndexPath*>(other);
        return p && p->section_ == section_ && p->row_ == row_;
    }
    size_t hash() const override { return std::hash<long>()(section_ * 1000003 + row_); }

private:
    long section_;
    long row_;
};
