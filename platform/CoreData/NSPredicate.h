#pragma once
// Predicates of fetch requests. predicateWithFormat reads comparisons joined by AND:
//     KEYPATH OP VALUE [AND KEYPATH OP VALUE ...]
// KEYPATH is a key of the entity, "self", or a to-many key followed by ".@count"; OP is one of
// == = != <> < <= > >=; VALUE is an argument (%@ for an object or a text, %i %d %ld %lu for
// integers, %f for a real), YES, NO, TRUE, FALSE, NIL, NULL, a number or a quoted text. That
// covers the system's predicates ("trovixFiles.@count > 0", "foundInSearch == NO",
// "bundleID == %@", "fileName == %@ AND filePath == %@ AND queueType == %i",
// "self == %@"); any other format raises NSInvalidArgumentException naming the format and
// the place it could not be read.
#include <string>
#include <vector>

#include "NSString.h"

class NSPredicate : public NSObject {
public:
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    struct Comparison {
        std::vector<std::string> keyPath;   // {"self"}, {"bundleID"}, {"trovixFiles", "@count"}
        Op op;
        id value;                            // nil for NIL
    };

    template <class... A> static std::shared_ptr<NSPredicate> predicateWithFormat(const std::string& format, A&&... args) {
        return predicateWithFormatArguments(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
    }
    static std::shared_ptr<NSPredicate> predicateWithFormatArguments(const std::string& format,
                                                                     const std::vector<FormatArg>& arguments);

    // All comparisons must hold.
    const std::vector<Comparison>& comparisons() const { return comparisons_; }
    // The format with its arguments filled in.
    std::string predicateFormat() const;
    // Evaluates in memory on a record (or any object answering valueForKey).
    bool evaluateWithObject(const id& object) const;
    static bool compareValues(const id& left, Op op, const id& right);

    std::string className() const override { return "NSPredicate"; }
    std::string description() const override { return predicateFormat(); }

private:
    std::vector<Comparison> comparisons_;
};
