/*
 * Fixes an ordering at construction, from a key path, a direction and a selector name, and then
 * applies it to values in memory. compareObjectToObject reads both values at the key path and
 * hands them to compareValues, which chooses the comparison by the left value's class and turns
 * the sign for descending order last. Texts go through compareTexts, which needs no descriptor.
 */
#include "NSSortDescriptor.h"

#include "NSDate.h"
#include "NSNumber.h"
#include "NSString.h"

NSSortDescriptor::NSSortDescriptor(std::string keyPath, bool ascending, std::string selector)
    : key_(std::move(keyPath)), ascending_(ascending), selector_(std::move(selector)) {
    if (selector_ == "compare:")
        comparison_ = Comparison::Compare;
    else if (selector_ == "caseInsensitiveCompare:")
        comparison_ = Comparison::CaseInsensitive;
    else if (selector_ == "localizedCaseInsensitiveCompare:")
        comparison_ = Comparison::LocalizedCaseInsensitive;
    else
        NSException::raise(NSInvalidArgumentException, "NSSortDescriptor: the comparison selector \"" + selector_ +
                                                            "\" is not one of compare:, caseInsensitiveCompare:, "
                                                            "localizedCaseInsensitiveCompare:");
    if (key_.empty()) NSException::raise(NSInvalidArgumentException, "NSSortDescriptor: an empty key path");
    components_ = NSString::componentsSeparatedByString(key_, ".");
}

int NSSortDescriptor::compareTexts(Comparison comparison, const std::string& a, const std::string& b) {
    switch (comparison) {
    case Comparison::Compare: return NSString::compare(a, b);
    case Comparison::CaseInsensitive: return NSString::caseInsensitiveCompare(a, b);
    case Comparison::LocalizedCaseInsensitive: return NSString::localizedCaseInsensitiveCompare(a, b);
    }
    return 0;
}

int NSSortDescriptor::compareValues(const id& a, const id& b) const {
    int r = 0;
    // Missing values are settled before any class test: nil against 5 gives -1 ascending and 1
    // descending, and two nils tie.
    if (!a || !b) {
        r = (!a && !b) ? 0 : (!a ? -1 : 1);
    } else if (auto x = cast<NSString>(a)) {
        // A text against a value of another class leaves r at 0, so the two count as equal.
        if (auto y = cast<NSString>(b)) r = compareTexts(comparison_, x->string(), y->string());
    } else if (auto x = cast<NSNumber>(a)) {
        if (auto y = cast<NSNumber>(b)) r = x->compare(*y);
    } else if (auto x = cast<NSDate>(a)) {
        if (auto y = cast<NSDate>(b)) {
            // Reduced to its sign, because a difference of half a second cast to int would be 0.
            double d = x->timeIntervalSinceReferenceDate() - y->timeIntervalSinceReferenceDate();
            r = d < 0 ? -1 : (d > 0 ? 1 : 0);
        }
    } else if (a->respondsToSelector(selector_)) {
        // An answer that is not a number counts as equal.
        auto result = cast<NSNumber>(a->performSelector(selector_, b));
        r = result ? (result->intValue() < 0 ? -1 : (result->intValue() > 0 ? 1 : 0)) : 0;
    }
    return ascending_ ? r : -r;
}

int NSSortDescriptor::compareObjectToObject(const id& a, const id& b) const {
    id x = a ? a->valueForKeyPath(key_) : nullptr;
    id y = b ? b->valueForKeyPath(key_) : nullptr;
    return compareValues(x, y);
}

std::string NSSortDescriptor::description() const {
    return "(" + key_ + ", " + (ascending_ ? "ascending" : "descending") + ", " + selector_ + ")";
}
