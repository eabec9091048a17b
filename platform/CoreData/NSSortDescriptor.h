#pragma once
// A sort key of a fetch: a key path (it may cross a to-one relationship, "id3tag.album"),
// ascending or descending, and the comparison by selector name: "compare:" (texts by code
// point, numbers by value), "caseInsensitiveCompare:", "localizedCaseInsensitiveCompare:"
// (ICU). No value sorts before every value. Another selector raises
// NSInvalidArgumentException when the descriptor is made.
#include <string>
#include <vector>

#include "NSObject.h"

class NSSortDescriptor : public NSObject {
public:
    enum class Comparison { Compare, CaseInsensitive, LocalizedCaseInsensitive };

    NSSortDescriptor(std::string keyPath, bool ascending, std::string selector);
    static std::shared_ptr<NSSortDescriptor> sortDescriptorWithKeyAscendingSelector(const std::string& keyPath, bool ascending,
                                                                                   const std::string& selector = "compare:") {
        return std::make_shared<NSSortDescriptor>(keyPath, ascending, selector);
    }

    const std::string& key() const { return key_; }
    const std::vector<std::string>& keyPathComponents() const { return components_; }
    bool ascending() const { return ascending_; }
    const std::string& selector() const { return selector_; }
    Comparison comparison() const { return comparison_; }

    // -1, 0, 1 on two values (ascending taken into account).
    int compareValues(const id& a, const id& b) const;
    // The same on two records (their values at the key path).
    int compareObjectToObject(const id& a, const id& b) const;
    // The comparison of two texts this descriptor's selector makes (ascending order).
    static int compareTexts(Comparison comparison, const std::string& a, const std::string& b);

    std::string className() const override { return "NSSortDescriptor"; }
    std::string description() const override;

private:
    std::string key_;
    std::vector<std::string> components_;
    bool ascending_;
    std::string selector_;
    Comparison comparison_;
};
