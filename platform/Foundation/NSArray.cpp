/*
 * Implements the lookups, removal, text and equality of the object list, with element comparison
 * left to each element's isEqual.
 */
#include "NSArray.h"

#include "NSString.h"
#include "PropertyList.h"

std::shared_ptr<NSArray> NSArray::arrayWithContentsOfFile(const std::string& devicePath) {
    try {
        return cast<NSArray>(PropertyList::readFile(devicePath));
    } catch (const NSException&) {
        return nullptr;
    }
}

const id& NSArray::objectAtIndex(size_t index) const {
    // The size is made signed before subtracting, so an empty array reports [0 .. -1] rather than
    // a huge wrapped number.
    if (index >= items_.size())
        NSException::raise(NSRangeException, "index " + std::to_string(index) + " beyond bounds [0 .. " +
                                                  std::to_string(static_cast<long long>(items_.size()) - 1) + "]");
    return items_[index];
}

bool NSArray::containsObject(const id& object) const {
    // Comparing pointers first lets nil match nil and spares isEqual for the same object.
    for (const auto& item : items_)
        if (item == object || (item && item->isEqual(object.get()))) return true;
    return false;
}

void NSArray::removeObjectAtIndex(size_t index) {
    // Called only for its range check, which raises before erase could get an invalid iterator.
    objectAtIndex(index);
    items_.erase(items_.begin() + static_cast<long>(index));
}

std::string NSArray::description() const {
    std::string out = "(";
    for (size_t i = 0; i < items_.size(); ++i) out += (i ? ", " : "") + NSString::textOf(items_[i]);
    return out + ")";
}

bool NSArray::isEqual(const NSObject* other) const {
    auto a = dynamic_cast<const NSArray*>(other);
    // A null or non-array argument fails the cast and compares unequal.
    if (!a || a->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i) {
        const id& x = items_[i];
        const id& y = a->items_[i];
        if (x != y && !(x && x->isEqual(y.get()))) return false;
    }
    return true;
}
