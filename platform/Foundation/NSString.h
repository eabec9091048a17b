#pragma once
// Texts are UTF-8 std::string. NSString boxes one where an object is needed (collections,
// key-value coding) and gathers the platform's text operations as static helpers.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "NSObject.h"

class NSCharacterSet;

// One argument of a format: %@ takes an object (or a text), %i/%d/%lu/%ld/%lld/%u/%x integers,
// %f/%g doubles, %s a C string, %c a character.
struct FormatArg {
    std::variant<id, std::string, long long, unsigned long long, double, const char*> value;
    FormatArg(id v) : value(std::move(v)) {}
    template <class T> FormatArg(const std::shared_ptr<T>& v) : value(std::static_pointer_cast<NSObject>(v)) {}
    FormatArg(std::nullptr_t) : value(id()) {}
    FormatArg(std::string v) : value(std::move(v)) {}
    FormatArg(const char* v) : value(v) {}
    FormatArg(int v) : value(static_cast<long long>(v)) {}
    FormatArg(long v) : value(static_cast<long long>(v)) {}
    FormatArg(long long v) : value(v) {}
    FormatArg(unsigned v) : value(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned long v) : value(static_cast<unsigned long long>(v)) {}
    FormatArg(unsigned long long v) : value(v) {}
    FormatArg(bool v) : value(static_cast<long long>(v)) {}
    FormatArg(double v) : value(v) {}
    FormatArg(float v) : value(static_cast<double>(v)) {}
};

class NSString : public NSObject {
public:
    explicit NSString(std::string text) : text_(std::move(text)) {}
    static std::shared_ptr<NSString> make(std::string text) { return std::make_shared<NSString>(std::move(text)); }

    const std::string& string() const { return text_; }
    std::string className() const override { return "NSString"; }
    std::string description() const override { return text_; }
    bool isEqual(const NSObject* other) const override;
    size_t hash() const override { return std::hash<std::string>()(text_); }

    // The text of an object: a string's own text, otherwise its description; nil gives "".
    static std::string textOf(const id& object);
    static std::string textOf(const NSObject* object);

    // Formatting with the platform's specifiers; "%@" of nil prints "(null)".
    static std::string formatv(const std::string& format, const std::vector<FormatArg>& args);
    template <class... A> static std::string stringWithFormat(const std::string& format, A&&... args) {
        return formatv(format, std::vector<FormatArg>{FormatArg(std::forward<A>(args))...});
    }

    // Paths (device paths; "/" separated).
    static std::string lastPathComponent(const std::string& path);
    static std::string pathExtension(const std::string& path);
    static std::string stringByDeletingLastPathComponent(const std::string& path);
    static std::string stringByDeletingPathExtension(const std::string& path);
    static std::string stringByAppendingPathComponent(const std::string& path, const std::string& component);
    static std::string stringByStandardizingPath(const std::string& path);
    static std::vector<std::string> pathComponents(const std::string& path);
    // Resolves symbolic links inside the device root; drops a leading "/private" when what
    // remains exists, as the platform does.
    static std::string stringByResolvingSymlinksInPath(const std::string& path);
    static std::string stringByExpandingTildeInPath(const std::string& path);

    // Numbers, scanned as the platform's NSString readers do (leading blanks, a sign, digits;
    // 0 when there is no number).
    static float floatValue(const std::string& text);
    static double doubleValue(const std::string& text);
    static int intValue(const std::string& text);
    static long long longLongValue(const std::string& text);
    static bool boolValue(const std::string& text);

    // Comparisons and case, by Unicode rules (ICU).
    static bool hasPrefix(const std::string& text, const std::string& prefix);
    static bool hasSuffix(const std::string& text, const std::string& suffix);
    static std::string uppercaseString(const std::string& text);
    static std::string lowercaseString(const std::string& text);
    static int compare(const std::string& a, const std::string& b);                           // -1, 0, 1
    static int caseInsensitiveCompare(const std::string& a, const std::string& b);            // -1, 0, 1
    static int localizedCaseInsensitiveCompare(const std::string& a, const std::string& b);   // -1, 0, 1
    static size_t utf16Length(const std::string& text);
    static std::string firstCodePoint(const std::string& text);   // "" for an empty text
    static std::string stringByReplacingOccurrences(const std::string& text, const std::string& target,
                                                    const std::string& replacement);
    static std::vector<std::string> componentsSeparatedByString(const std::string& text, const std::string& separator);
    // Escapes a text for use as a URL text (stringByAddingPercentEscapesUsingEncoding: with
    // UTF-8): non-ASCII bytes, blanks, controls and "\"<>\\^`{|}" become %XX; the rest stays.
    static std::string stringByAddingPercentEscapes(const std::string& text);
    // Escapes, as UTF-8 bytes, every byte that is not in the set
    // (stringByAddingPercentEncodingWithAllowedCharacters:).
    static std::string stringByAddingPercentEncodingWithAllowedCharacters(const std::string& text,
                                                                          const NSCharacterSet& allowed);
    static std::string stringByRemovingPercentEncoding(const std::string& text);
    static std::string trim(const std::string& text, const std::string& characters);

private:
    std::string text_;
};

// Short forms for boxing a text.
inline std::shared_ptr<NSString> NSStr(std::string text) { return NSString::make(std::move(text)); }
