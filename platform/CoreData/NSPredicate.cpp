/*
 * Parses a format string with its arguments into a list of comparisons and tests objects against
 * that list. The parser reads from left to right with one shared position, taking a key path, an
 * operator and a value in turn, and draws arguments in the order their specifiers appear.
 * Comparisons are joined by AND alone, so evaluation stops at the first that fails. A format it
 * cannot read raises NSInvalidArgumentException instead of giving a null predicate.
 */
#include "NSPredicate.h"

#include <cctype>
#include <cstring>

#include "NSArray.h"
#include "NSDate.h"
#include "NSManagedObject.h"
#include "NSManagedObjectID.h"
#include "NSNumber.h"

namespace {
// Keeps references to the format and the arguments, so both must outlive it. The symbol and
// keyword tests move the position past the match only when they succeed, apart from leading
// spaces, which lets callers try alternatives one after another.
class Parser {
public:
    Parser(const std::string& format, const std::vector<FormatArg>& args) : f_(format), args_(args) {}

    std::vector<NSPredicate::Comparison> parse() {
        std::vector<NSPredicate::Comparison> out;
        skip();
        if (at_ >= f_.size()) fail("the format is empty");
        // An AND must be followed by another comparison: a format that ends in AND raises because
        // a key path is expected.
        for (;;) {
            out.push_back(comparison());
            skip();
            if (at_ >= f_.size()) break;
            if (!keyword("AND") && !symbol("&&")) fail("AND expected");
        }
        if (next_ < args_.size()) {
            // Surplus arguments are left unused, as the platform does.
        }
        return out;
    }

private:
    [[noreturn]] void fail(const std::string& why) {
        // The position counts from zero and is where reading stood, which can be after the word
        // complained of: a format that starts with OR is reported at position 2.
        NSException::raise(NSInvalidArgumentException,
                           "Unable to parse the format string \"" + f_ + "\" at position " + std::to_string(at_) + ": " + why);
        throw;   // not reached
    }
    void skip() {
        while (at_ < f_.size() && std::isspace(static_cast<unsigned char>(f_[at_]))) ++at_;
    }
    bool symbol(const char* s) {
        skip();
        size_t n = std::strlen(s);
        // compare looks at no more than what is left of the text, so a short tail simply does not
        // match.
        if (f_.compare(at_, n, s) == 0) {
            at_ += n;
            return true;
        }
        return false;
    }
    bool keyword(const char* word) {
        skip();
        size_t n = std::strlen(word);
        if (at_ + n > f_.size()) return false;
        // Only the format's letters are raised, so the word passed in must already be in upper
        // case.
        for (size_t i = 0; i < n; ++i)
            if (std::toupper(static_cast<unsigned char>(f_[at_ + i])) != word[i]) return false;
        // The word must end here; otherwise NOTE would be read as NO with TE left over.
        if (at_ + n < f_.size() && (std::isalnum(static_cast<unsigned char>(f_[at_ + n])) || f_[at_ + n] == '_')) return false;
        at_ += n;
        return true;
    }
    static bool identChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::vector<std::string> keyPath() {
        skip();
        std::vector<std::string> path;
        for (;;) {
            size_t start = at_;
            // An @ may only open a part of the path, and a bare @ is refused below.
            if (at_ < f_.size() && f_[at_] == '@') ++at_;
            while (at_ < f_.size() && identChar(f_[at_])) ++at_;
            if (at_ == start || (f_[start] == '@' && at_ == start + 1)) fail("a key path expected");
            if (std::isdigit(static_cast<unsigned char>(f_[start]))) fail("a key path expected");
            path.push_back(f_.substr(start, at_ - start));
            if (at_ < f_.size() && f_[at_] == '.') {
                ++at_;
                continue;
            }
            break;
        }
        // The parts are tags and @count for tags.@count. evaluateWithObject relies on @count being
        // last with a key before it, since it reads the second part from the end.
        for (size_t i = 0; i < path.size(); ++i)
            if (path[i][0] == '@' && (path[i] != "@count" || i + 1 != path.size() || i == 0))
                fail("only a final @count is supported in a key path");
        std::string upper;
        for (char c : path[0]) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A lone SELF in any case becomes self, the spelling evaluateWithObject tests for.
        if (path.size() == 1 && upper == "SELF") path[0] = "self";
        // Without this check, the first word of NOT done == 1 would pass for a key. Only the first
        // part is tested, so these words may stand later in a path.
        if (upper == "AND" || upper == "OR" || upper == "NOT" || upper == "ANY" || upper == "ALL" || upper == "NONE" ||
            upper == "SOME")
            fail("the operator " + path[0] + " is not supported");
        return path;
    }

    // Longer symbols are tried before their own beginnings. If < came before <=, the = would be
    // left over and fail as a value.
    NSPredicate::Op op() {
        skip();
        if (symbol("==")) return NSPredicate::Op::Equal;
        if (symbol("!=")) return NSPredicate::Op::NotEqual;
        if (symbol("<>")) return NSPredicate::Op::NotEqual;
        if (symbol("<=") || symbol("=<")) return NSPredicate::Op::LessOrEqual;
        if (symbol(">=") || symbol("=>")) return NSPredicate::Op::GreaterOrEqual;
        if (symbol("<")) return NSPredicate::Op::Less;
        if (symbol(">")) return NSPredicate::Op::Greater;
        if (symbol("=")) return NSPredicate::Op::Equal;
        fail("a comparison (==, !=, <, <=, >, >=) expected");
    }

    // Takes the next unused argument. The argument's own type decides the number made, not the
    // specifier: a double given for %d stays a double. A null object is accepted for a number
    // specifier too.
    id argument(char kind) {
        if (next_ >= args_.size()) fail("too few arguments for the format");
        const FormatArg& a = args_[next_++];
        return std::visit(
            [&](auto&& v) -> id {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, id>) {
                    if (kind != '@' && v && !cast<NSNumber>(v)) fail("an integer or a real argument expected");
                    return v;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    if (kind != '@') fail("a number argument expected, not a text");
                    return NSStr(v);
                } else if constexpr (std::is_same_v<T, const char*>) {
                    if (kind != '@') fail("a number argument expected, not a text");
                    return v ? NSStr(v) : nullptr;
                } else if constexpr (std::is_same_v<T, double>) {
                    return NSNumber::make(v);
                } else if constexpr (std::is_same_v<T, unsigned long long>) {
                    // Has its own branch so that a large unsigned value is not cast to a signed
                    // one below.
                    return NSNumber::make(v);
                } else {
                    return NSNumber::make(static_cast<long long>(v));
                }
            },
            a.value);
    }

    id value() {
        skip();
        if (at_ >= f_.size()) fail("a value expected");
        char c = f_[at_];
        if (c == '%') {
            ++at_;
            static const char* const specifiers[] = {"@", "lld", "llu", "ld", "lu", "li", "i", "d", "u", "f", "g"};
            for (const char* s : specifiers)
                if (f_.compare(at_, std::strlen(s), s) == 0) {
                    at_ += std::strlen(s);
                    // Both number kinds, i and f, make the same demand in argument: anything but a
                    // text or a non-number object.
                    char kind = s[0] == '@' ? '@' : (s[std::strlen(s) - 1] == 'f' || s[0] == 'g' ? 'f' : 'i');
                    return argument(kind);
                }
            fail("an argument specifier (%@, %i, %d, %ld, %lu, %f) expected");
        }
        if (c == '"' || c == '\'') {
            ++at_;
            std::string text;
            while (at_ < f_.size() && f_[at_] != c) {
                // A backslash makes the next character literal, so a quote can stand inside the
                // text; a backslash and n give the letter n, not a line break.
                if (f_[at_] == '\\' && at_ + 1 < f_.size()) ++at_;
                text += f_[at_++];
            }
            if (at_ >= f_.size()) fail("the quoted text does not end");
            ++at_;
            return NSStr(text);
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+') {
            size_t start = at_;
            ++at_;
            bool real = false;
            // Exponents are not read: 1e5 stops after 1, and the e5 then fails because AND is
            // expected.
            while (at_ < f_.size() && (std::isdigit(static_cast<unsigned char>(f_[at_])) || f_[at_] == '.')) {
                real = real || f_[at_] == '.';
                ++at_;
            }
            std::string number = f_.substr(start, at_ - start);
            if (number == "-" || number == "+") fail("a number expected");
            // A dot makes the number real: 3 is an integer and 3.0 a double.
            if (real) return NSNumber::make(std::stod(number));
            return NSNumber::make(std::stoll(number));
        }
        // Other bare words raise, so one key path cannot be compared with another.
        if (keyword("YES") || keyword("TRUE")) return NSNumber::make(true);
        if (keyword("NO") || keyword("FALSE")) return NSNumber::make(false);
        if (keyword("NIL") || keyword("NULL")) return nullptr;
        fail("a value (an argument, YES, NO, NIL, a number or a quoted text) expected");
    }

    NSPredicate::Comparison comparison() {
        NSPredicate::Comparison c;
        c.keyPath = keyPath();
        c.op = op();
        c.value = value();
        return c;
    }

    const std::string& f_;
    const std::vector<FormatArg>& args_;
    // Moves forward only and never passes the end of the text.
    size_t at_ = 0;
    // Index of the next argument, shared by all comparisons of the format.
    size_t next_ = 0;
};

const char* opText(NSPredicate::Op op) {
    switch (op) {
    case NSPredicate::Op::Equal: return "==";
    case NSPredicate::Op::NotEqual: return "!=";
    case NSPredicate::Op::Less: return "<";
    case NSPredicate::Op::LessOrEqual: return "<=";
    case NSPredicate::Op::Greater: return ">";
    case NSPredicate::Op::GreaterOrEqual: return ">=";
    }
    return "==";
}

// Lets a record stand for its id, so a record and an id can be compared in either order. Null when
// the value is neither.
std::shared_ptr<NSManagedObjectID> idOf(const id& value) {
    if (auto object = cast<NSManagedObject>(value)) return object->objectID();
    return cast<NSManagedObjectID>(value);
}
}  // namespace

std::shared_ptr<NSPredicate> NSPredicate::predicateWithFormatArguments(const std::string& format,
                                                                       const std::vector<FormatArg>& arguments) {
    auto predicate = std::make_shared<NSPredicate>();
    // Parsing is done once here; evaluation does not change the predicate, so it can be used for
    // many objects.
    predicate->comparisons_ = Parser(format, arguments).parse();
    return predicate;
}

// Writes the parsed form, not the text it came from: done = YES && title != 'a' comes out as done
// == 1 AND title != "a".
std::string NSPredicate::predicateFormat() const {
    std::string out;
    for (const auto& c : comparisons_) {
        if (!out.empty()) out += " AND ";
        for (size_t i = 0; i < c.keyPath.size(); ++i) out += (i ? "." : "") + c.keyPath[i];
        out += " ";
        out += opText(c.op);
        out += " ";
        if (!c.value) {
            out += "nil";
        } else if (auto text = cast<NSString>(c.value)) {
            out += "\"" + text->string() + "\"";
        } else if (auto number = cast<NSNumber>(c.value); number && number->kind() == NSNumber::Kind::Bool) {
            out += number->boolValue() ? "1" : "0";
        } else {
            out += c.value->description();
        }
    }
    return out;
}

bool NSPredicate::compareValues(const id& left, Op op, const id& right) {
    // Being the plain negation of Equal, this holds between nil and a value, and between values of
    // unlike types that are not equal.
    if (op == Op::NotEqual) return !compareValues(left, Op::Equal, right);
    // With nil on either side only Equal can hold, and only when both are nil; nil <= nil is
    // false.
    if (!left || !right) return op == Op::Equal && !left && !right;
    int order = 0;
    bool ordered = false;
    if (auto a = cast<NSNumber>(left)) {
        if (auto b = cast<NSNumber>(right)) {
            order = a->compare(*b);
            ordered = true;
        }
    } else if (auto a = cast<NSString>(left)) {
        if (auto b = cast<NSString>(right)) {
            // Compares bytes, with regard to neither case nor locale: Z comes before a.
            int r = a->string().compare(b->string());
            order = r < 0 ? -1 : (r > 0 ? 1 : 0);
            ordered = true;
        }
    } else if (auto a = cast<NSDate>(left)) {
        if (auto b = cast<NSDate>(right)) {
            double d = a->timeIntervalSinceReferenceDate() - b->timeIntervalSinceReferenceDate();
            order = d < 0 ? -1 : (d > 0 ? 1 : 0);
            ordered = true;
        }
    }
    // Reached when the two are not both numbers, both texts or both dates. They have no order, so
    // <, <=, > and >= are false, and equality goes by record id where both sides have one.
    if (!ordered) {
        if (op != Op::Equal) return false;
        auto a = idOf(left), b = idOf(right);
        if (a && b) return a->isEqual(b.get());
        return left->isEqual(right.get());
    }
    switch (op) {
    case Op::Equal: return order == 0;
    case Op::Less: return order < 0;
    case Op::LessOrEqual: return order <= 0;
    case Op::Greater: return order > 0;
    case Op::GreaterOrEqual: return order >= 0;
    // Already answered at the top; listed so that the switch names each operator.
    case Op::NotEqual: break;
    }
    return false;
}

bool NSPredicate::evaluateWithObject(const id& object) const {
    // A null object never matches, whereas an object tested against an empty list of comparisons
    // does.
    if (!object) return false;
    for (const auto& c : comparisons_) {
        id left;
        if (c.keyPath.size() == 1 && c.keyPath[0] == "self") {
            left = object;
        } else if (c.keyPath.back() == "@count") {
            id holder = object;
            // Walks all but the last two parts: for owner.tags.@count it follows owner, and the
            // next line takes tags as the key to count.
            for (size_t i = 0; i + 2 < c.keyPath.size() && holder; ++i) holder = holder->valueForKey(c.keyPath[i]);
            const std::string& key = c.keyPath[c.keyPath.size() - 2];
            // A record counts its own to-many, and another object's value must be an array.
            // Anything else, a nil met on the way included, counts as 0, so owner.tags.@count == 0
            // holds when owner is nil.
            if (auto record = cast<NSManagedObject>(holder))
                left = NSNumber::make(static_cast<unsigned long long>(record->countForToManyKey(key)));
            else if (auto list = holder ? cast<NSArray>(holder->valueForKey(key)) : nullptr)
                left = NSNumber::make(static_cast<unsigned long long>(list->count()));
            else
                left = NSNumber::make(0);
        } else {
            std::string path;
            // Joins the parts again with dots, since valueForKeyPath takes a single text.
            for (size_t i = 0; i < c.keyPath.size(); ++i) path += (i ? "." : "") + c.keyPath[i];
            left = object->valueForKeyPath(path);
        }
        if (!compareValues(left, c.op, c.value)) return false;
    }
    return true;
}
