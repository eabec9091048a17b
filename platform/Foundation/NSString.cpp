/*
 * Works on UTF-8 text in plain std::string values, mostly through static functions that return a
 * new string. formatv walks a printf-like format, takes its arguments in order and converts each
 * to the type its conversion needs. The path functions rework text only, except that expanding "~"
 * and resolving symlinks ask Device and NSFileManager. Case changes, ordering and UTF-16 lengths
 * go through ICU, while searching, splitting, trimming and escaping work on bytes.
 */
#include "NSString.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <memory>
#include <sstream>

#include "Device.h"
#include "NSCharacterSet.h"
#include "NSFileManager.h"
#include "NSNumber.h"

// Equality is byte for byte, so "é" as one code point differs from "e" with a combining accent.
// Null or an object of another class is never equal.
bool NSString::isEqual(const NSObject* other) const {
    auto s = dynamic_cast<const NSString*>(other);
    return s && s->text_ == text_;
}

std::string NSString::textOf(const id& object) { return textOf(object.get()); }

std::string NSString::textOf(const NSObject* object) {
    // Null gives an empty text here, whereas describe below turns a null object into "(null)" for
    // formatted output.
    if (!object) return "";
    if (auto s = dynamic_cast<const NSString*>(object)) return s->text_;
    return object->description();
}

namespace {

std::string describe(const FormatArg& arg) {
    struct V {
        std::string operator()(const id& o) const { return o ? NSString::textOf(o) : "(null)"; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(long long v) const { return std::to_string(v); }
        std::string operator()(unsigned long long v) const { return std::to_string(v); }
        // Goes through NSNumber so that "%@" shows a plain double just as it shows a boxed one.
        std::string operator()(double v) const { return NSNumber::make(v)->description(); }
        std::string operator()(const char* s) const { return s ? s : "(null)"; }
    };
    return std::visit(V{}, arg.value);
}

long long integerOf(const FormatArg& arg) {
    struct V {
        long long operator()(const id& o) const {
            // An object that is not an NSNumber counts as 0, while a std::string argument is
            // parsed for its leading digits.
            if (auto n = cast<NSNumber>(o)) return n->longLongValue();
            return 0;
        }
        long long operator()(const std::string& s) const { return NSString::longLongValue(s); }
        long long operator()(long long v) const { return v; }
        // A value above INT64_MAX turns negative here; the cast back to unsigned in formatv
        // restores it for "%u" and "%x".
        long long operator()(unsigned long long v) const { return static_cast<long long>(v); }
        long long operator()(double v) const { return static_cast<long long>(v); }
        long long operator()(const char*) const { return 0; }
    };
    return std::visit(V{}, arg.value);
}

double doubleOf(const FormatArg& arg) {
    struct V {
        double operator()(const id& o) const {
            if (auto n = cast<NSNumber>(o)) return n->doubleValue();
            return 0;
        }
        double operator()(const std::string& s) const { return NSString::doubleValue(s); }
        double operator()(long long v) const { return static_cast<double>(v); }
        double operator()(unsigned long long v) const { return static_cast<double>(v); }
        double operator()(double v) const { return v; }
        double operator()(const char*) const { return 0; }
    };
    return std::visit(V{}, arg.value);
}

// One printf conversion, at any length.
template <class T> std::string printed(const std::string& directive, T value) {
    char buffer[256];
    // snprintf returns the full length even when the buffer cuts the text. "%f" of 1e300 needs 308
    // characters, so it is printed a second time into a string of the right size.
    int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0) return "";
    if (static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
    // One character more than the text, for the terminating zero that snprintf writes; the resize
    // below drops it again.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string cStringOf(const FormatArg& arg) {
    if (auto p = std::get_if<const char*>(&arg.value)) return *p ? *p : "(null)";
    return describe(arg);
}

}  // namespace

std::string NSString::formatv(const std::string& format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    size_t next = 0;
    // Gives null once the arguments run out. The conversions then print "(null)" or use zero
    // instead of reading past the end of the list.
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // start remembers where the "%" stands, so an unfinished or unknown conversion can be
        // copied out as it was written.
        size_t start = i++;
        if (i >= format.size()) break;
        if (format[i] == '%') {
            out += '%';
            continue;
        }
        // Rebuilt for snprintf from the flags, width and precision, without the length modifier:
        // "%-5hd" ends up as "%-5lld".
        std::string directive = "%";
        while (i < format.size() && std::strchr("-+ #0", format[i])) directive += format[i++];
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) directive += format[i++];
        if (i < format.size() && format[i] == '.') {
            directive += format[i++];
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) directive += format[i++];
        }
        while (i < format.size() && std::strchr("hlqLzjt", format[i])) ++i;   // length modifiers: we widen
        if (i >= format.size()) {
            out += format.substr(start);
            break;
        }
        char conv = format[i];
        if (conv == '\0' || !std::strchr("@diuxXoDUOfFeEgGcsSp", conv)) {
            // Not a conversion: the text stays as it is and takes no argument.
            out += format.substr(start, i - start + 1);
            continue;
        }
        const FormatArg* arg = take();
        switch (conv) {
            // The directive is not used here, so a width or precision given with "%@" has no
            // effect and the text goes in whole.
            case '@': {
                std::string text = arg ? describe(*arg) : "(null)";
                out += text;
                break;
            }
            case 'd': case 'i': case 'D': {
                // The "ll" must match the long long handed to printed, since snprintf trusts the
                // directive for the size of its argument.
                directive += "lld";
                out += printed(directive, arg ? integerOf(*arg) : 0LL);
                break;
            }
            case 'u': case 'x': case 'X': case 'o': case 'U': case 'O': {
                directive += "ll";
                // "%U" and "%O" are older spellings that snprintf does not know, so they are
                // passed on as "u" and "o".
                directive += static_cast<char>(conv == 'U' ? 'u' : conv == 'O' ? 'o' : conv);
                out += printed(directive, static_cast<unsigned long long>(arg ? integerOf(*arg) : 0LL));
                break;
            }
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
                directive += conv;
                out += printed(directive, arg ? doubleOf(*arg) : 0.0);
                break;
            }
            case 'c': {
                out += static_cast<char>(arg ? integerOf(*arg) : 0);
                break;
            }
            case 's': case 'S': {
                std::string text = arg ? cStringOf(*arg) : "(null)";
                directive += 's';
                // A plain "%s" appends the text directly. With a width or precision snprintf has
                // to do it: "%.3s" makes "abc" of "abcdef".
                if (directive == "%s") out += text;
                else out += printed(directive, text.c_str());
                break;
            }
            case 'p': {
                out += printed("0x%llx", static_cast<unsigned long long>(arg ? integerOf(*arg) : 0));
                break;
            }
        }
    }
    return out;
}

// ---- paths ----

std::string NSString::lastPathComponent(const std::string& path) {
    if (path.empty()) return "";
    // For "/a/b/" end drops from 5 to 4, the slash before it is at 2, and the result is "b".
    // Stopping at 1 keeps the root "/" from being trimmed away.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    if (end == 1 && path[0] == '/') return "/";
    size_t slash = path.rfind('/', end - 1);
    return slash == std::string::npos ? path.substr(0, end) : path.substr(slash + 1, end - slash - 1);
}

std::string NSString::pathExtension(const std::string& path) {
    std::string last = lastPathComponent(path);
    size_t dot = last.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" gives "", while "a.tar.gz"
    // gives "gz".
    if (dot == std::string::npos || dot == 0) return "";
    std::string ext = last.substr(dot + 1);
    // Text with a space after the last dot is taken as part of the name, so "Mr. Smith" has no
    // extension.
    if (ext.find(' ') != std::string::npos) return "";
    return ext;
}

std::string NSString::stringByDeletingLastPathComponent(const std::string& path) {
    if (path.empty()) return "";
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    if (end == 1 && path[0] == '/') return "/";
    size_t slash = path.rfind('/', end - 1);
    // A single relative name has no parent, so "b" gives an empty text, while "/b" gives "/".
    if (slash == std::string::npos) return "";
    // Steps back over repeated separators, so "a//b" gives "a" and not "a/".
    size_t keep = slash;
    while (keep > 0 && path[keep - 1] == '/') --keep;
    return keep == 0 ? "/" : path.substr(0, keep);
}

std::string NSString::stringByDeletingPathExtension(const std::string& path) {
    // Trailing slashes must go first, because the extension's length is counted back from the end:
    // "a.txt/" becomes "a.txt", and 5 - 3 - 1 leaves the one character "a".
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::string ext = pathExtension(trimmed);
    if (ext.empty()) return trimmed;
    return trimmed.substr(0, trimmed.size() - ext.size() - 1);
}

std::string NSString::stringByAppendingPathComponent(const std::string& path, const std::string& component) {
    std::string joined;
    if (path.empty()) joined = component;
    else if (component.empty()) joined = path;
    else joined = path + "/" + component;
    // The platform normalises repeated and trailing separators.
    std::string out;
    for (char c : joined) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::vector<std::string> NSString::pathComponents(const std::string& path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    // The root is a component of its own, and empty stretches between slashes are skipped:
    // "/a//b/" gives "/", "a" and "b".
    if (path[0] == '/') parts.push_back("/");
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string NSString::stringByStandardizingPath(const std::string& path) {
    std::string expanded = stringByExpandingTildeInPath(path);
    // Noted before splitting, because the loop below drops the "/" component and the result must
    // get it back.
    bool absolute = !expanded.empty() && expanded[0] == '/';
    std::vector<std::string> out;
    for (const auto& part : pathComponents(expanded)) {
        if (part == "/" || part == ".") continue;
        if (part == "..") {
            // A ".." removes the folder before it. With none left, an absolute path stays at the
            // root and a relative one keeps the "..": "/a/../../b" gives "/b", but "a/../../b"
            // gives "../b".
            if (!out.empty() && out.back() != "..") out.pop_back();
            else if (!absolute) out.push_back(part);
            continue;
        }
        out.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < out.size(); ++i) result += (i ? "/" : "") + out[i];
    return result.empty() ? (absolute ? "/" : "") : result;
}

std::string NSString::stringByResolvingSymlinksInPath(const std::string& path) {
    std::string expanded = stringByExpandingTildeInPath(path);
    // Relative paths are only tidied as text; no symlink in them is followed.
    if (expanded.empty() || expanded[0] != '/') return stringByStandardizingPath(expanded);
    std::string resolved = Device::shared().resolveDevicePath(expanded);
    if (hasPrefix(resolved, "/private/")) {
        // Cuts the 8 characters of "/private" and keeps the slash after it, so "/private/var/x"
        // becomes "/var/x". The short form is returned only if it exists too.
        std::string rest = resolved.substr(8);
        if (NSFileManager::defaultManager()->fileExistsAtPath(rest)) return rest;
    }
    return resolved;
}

std::string NSString::stringByExpandingTildeInPath(const std::string& path) {
    if (path.empty() || path[0] != '~') return path;
    // Only the current user's "~" is expanded. A form such as "~name/x" falls through and comes
    // back unchanged.
    if (path.size() == 1 || path[1] == '/') return Device::shared().homeDirectory() + path.substr(1);
    return path;
}

// ---- numbers ----

double NSString::doubleValue(const std::string& text) {
    // Leading blanks, a sign, decimal digits with one point, an exponent: the rest is ignored.
    // Hexadecimal, "inf" and "nan" are not numbers here, and the point is always ".".
    size_t i = 0, n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    // One digit on either side of the point is enough: ".5" and "5." are numbers, while "-" or "."
    // alone gives 0.
    bool digits = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) number += text[i++], digits = true;
    if (i < n && text[i] == '.') {
        number += text[i++];
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) number += text[i++], digits = true;
    }
    if (!digits) return 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is read aside and joined on only if it has a digit. "2em" therefore gives
        // 2, where a dangling "e" would make the stream reject the whole number.
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
        if (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) exponent += text[j++];
            number += exponent;
        }
    }
    std::istringstream in(number);
    // The stream would otherwise take the global locale, which may expect a comma as the decimal
    // point.
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    return v;
}

float NSString::floatValue(const std::string& text) { return static_cast<float>(doubleValue(text)); }

long long NSString::longLongValue(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    bool any = false;
    while (*p >= '0' && *p <= '9') {
        any = true;
        // Tested before multiplying, so v * 10 plus a digit cannot overflow. Text with too many
        // digits gives the limit on the side of its sign.
        if (v > (INT64_MAX - 9) / 10) return negative ? INT64_MIN : INT64_MAX;
        v = v * 10 + (*p++ - '0');
    }
    if (!any) return 0;
    return negative ? -v : v;
}

int NSString::intValue(const std::string& text) {
    long long v = longLongValue(text);
    // Clamps instead of cutting off high bits: "3000000000" gives 2147483647, not a negative
    // number.
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int>(v);
}

bool NSString::boolValue(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '+' || *p == '-') ++p;
    while (*p == '0') ++p;
    // Blanks, one sign and leading zeros are already skipped, so "007", "yes" and "True" are true,
    // while "0", "no" and "" are false. Only this one character decides.
    return *p == 'Y' || *p == 'y' || *p == 'T' || *p == 't' || (*p >= '1' && *p <= '9');
}

// ---- case and comparison ----

namespace {
icu::UnicodeString unicode(const std::string& s) { return icu::UnicodeString::fromUTF8(s); }
std::string utf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

icu::Collator& collator() {
    // Each thread makes its own collator on first use and keeps it, so the locale rules are not
    // loaded for each comparison and no collator is shared between threads.
    thread_local std::unique_ptr<icu::Collator> c;
    if (!c) {
        UErrorCode status = U_ZERO_ERROR;
        // A process without a locale of its own ("C", which ICU reads as en_US_POSIX) would sort
        // by character codes, capitals first; the device's users have a real locale, so such a
        // process compares by the common rules.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::strcmp(locale.getVariant(), "POSIX") == 0 || std::strlen(locale.getLanguage()) == 0)
            locale = icu::Locale::getRoot();
        c.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) {
            status = U_ZERO_ERROR;
            c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        // At this strength letters and accents count but case does not: "a" equals "A", while "e"
        // and "é" differ.
        c->setStrength(icu::Collator::SECONDARY);
    }
    return *c;
}
}  // namespace

bool NSString::hasPrefix(const std::string& text, const std::string& prefix) {
    // An empty prefix never matches, although every text starts with one; hasSuffix keeps the same
    // rule.
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

bool NSString::hasSuffix(const std::string& text, const std::string& suffix) {
    // The size test comes first because the subtraction below is unsigned and would wrap round for
    // a suffix longer than the text.
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string NSString::uppercaseString(const std::string& text) {
    icu::UnicodeString u = unicode(text);
    // The root locale gives the same result whatever the language set; Turkish rules, for one,
    // would turn "i" into a dotted capital.
    u.toUpper(icu::Locale::getRoot());
    return utf8(u);
}

std::string NSString::lowercaseString(const std::string& text) {
    icu::UnicodeString u = unicode(text);
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

// Orders by UTF-16 code units, not by language, so "B" comes before "a". The result is always -1,
// 0 or 1.
int NSString::compare(const std::string& a, const std::string& b) { return sign(unicode(a).compare(unicode(b))); }

int NSString::caseInsensitiveCompare(const std::string& a, const std::string& b) {
    return sign(unicode(a).caseCompare(unicode(b), U_FOLD_CASE_DEFAULT));
}

int NSString::localizedCaseInsensitiveCompare(const std::string& a, const std::string& b) {
    UErrorCode status = U_ZERO_ERROR;
    int r = collator().compareUTF8(a, b, status);
    // If ICU reports an error, plain case folding still gives a usable order, though without the
    // locale's rules.
    if (U_FAILURE(status)) return caseInsensitiveCompare(a, b);
    return sign(r);
}

// Counts UTF-16 units, not bytes or visible characters: an emoji outside the basic plane is 4
// bytes in UTF-8 and counts as 2 here.
size_t NSString::utf16Length(const std::string& text) { return static_cast<size_t>(unicode(text).length()); }

std::string NSString::firstCodePoint(const std::string& text) {
    if (text.empty()) return "";
    icu::UnicodeString u = unicode(text);
    // Moves by a whole code point, so a surrogate pair is not split. A combining accent is a code
    // point of its own and stays behind.
    int32_t end = u.moveIndex32(0, 1);
    return utf8(u.tempSubString(0, end));
}

std::string NSString::stringByReplacingOccurrences(const std::string& text, const std::string& target,
                                                   const std::string& replacement) {
    // An empty target would be found at every start without moving it forward, and the loop would
    // not end.
    if (target.empty()) return text;
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(target, start);
        if (at == std::string::npos) break;
        out.append(text, start, at - start);
        out += replacement;
        // Goes on after the match in the source text, so the replacement is not searched again:
        // replacing "aa" by "b" in "aaa" gives "ba".
        start = at + target.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

std::vector<std::string> NSString::componentsSeparatedByString(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    // As with replacing, an empty separator would keep the loop from moving on; the text comes
    // back as the only part.
    if (separator.empty()) return {text};
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // What follows the last separator is a part even when empty: "a,,b," gives "a", "", "b" and
    // "". There is thus at least one part, even for empty text.
    parts.push_back(text.substr(start));
    return parts;
}

std::string NSString::stringByAddingPercentEscapes(const std::string& text) {
    // As the platform's escaping of a whole URL text: the characters a URL may hold stay as
    // they are (the reserved ones and "%" too); blanks, controls, the unsafe ASCII characters
    // and every byte of a non-ASCII character become %XX.
    static const char* allowed = "-._~!*'();:@&=+$,/?%#[]";
    std::string out;
    char buffer[4];
    for (unsigned char c : text) {
        // The test for zero is needed because strchr also finds the string's terminator. As "%" is
        // kept, text already escaped is not escaped twice: "a b%20" gives "a%20b%20".
        if (c < 0x80 && (std::isalnum(c) || (c != 0 && std::strchr(allowed, c)))) out += static_cast<char>(c);
        else {
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

std::string NSString::stringByAddingPercentEncodingWithAllowedCharacters(const std::string& text,
                                                                        const NSCharacterSet& allowed) {
    std::string out;
    // Holds "%", two hexadecimal digits and the terminating zero.
    char buffer[4];
    for (unsigned char c : text) {
        if (allowed.characterIsMember(c)) out += static_cast<char>(c);
        else {
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

std::string NSString::stringByRemovingPercentEncoding(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Two hexadecimal digits must follow, or the "%" is copied as it stands: "%41" gives "A",
        // while "%4" and "%zz" stay unchanged.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Each escape yields one byte, not one character, so "%C3%A9" becomes the two bytes
            // that make up "é" in UTF-8.
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            // Together with the loop's own step this passes all three characters of the escape.
            // The decoded byte is not looked at again, so "%2541" gives "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string NSString::trim(const std::string& text, const std::string& characters) {
    // characters is a set, not a word: trimming with "xy" takes any mix of both from either end.
    // Text made up only of them, or empty, gives "".
    size_t start = text.find_first_not_of(characters);
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(characters);
    return text.substr(start, end - start + 1);
}
