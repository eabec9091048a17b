/*
 * Reads a table of texts from either the quoted "key" = "value"; form or a property list. The
 * input is first brought to UTF-8 without a byte-order mark, then its content decides which way it
 * goes. The quoted form is read by a small cursor-based reader whose methods skip blanks and
 * comments before each token. Bad input does not raise: a broken property list gives what was read
 * of it, and a broken entry ends the table there.
 */
#include "StringsFile.h"

#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cctype>

#include "NSDictionary.h"
#include "NSString.h"
#include "PropertyList.h"

namespace {
// s is a reference, so the text must outlive the reader. i never goes past s.size(), which keeps
// the compare calls from throwing.
struct Reader {
    const std::string& s;
    size_t i = 0;
    void skip() {
        for (;;) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (s.compare(i, 2, "//") == 0) {
                while (i < s.size() && s[i] != '\n') ++i;
            } else if (s.compare(i, 2, "/*") == 0) {
                size_t end = s.find("*/", i + 2);
                i = end == std::string::npos ? s.size() : end + 2;
            } else {
                return;
            }
        }
    }
    // Returns false when no quote comes next or the text ends before the closing one; in the
    // second case out holds a partial text.
    bool quoted(std::string& out) {
        skip();
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        out.clear();
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c == '\\' && i < s.size()) {
                char e = s[i++];
                switch (e) {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case 'U': case 'u': {
                        // \UXXXX: one UTF-16 unit (a pair of them for characters beyond it).
                        unsigned unit = 0;
                        // Without four hex digits the letter itself is kept and what follows is
                        // read as ordinary text.
                        if (!hex4(unit)) {
                            out += e;
                            break;
                        }
                        UChar32 c = static_cast<UChar32>(unit);
                        // A lead unit is joined with a trail unit right after it: \UD83D\UDE00
                        // gives the single character U+1F600. If the next escape is not a trail, i
                        // goes back so that it is read on its own.
                        if (U16_IS_LEAD(unit) && s.compare(i, 2, "\\U") == 0) {
                            size_t back = i;
                            i += 2;
                            unsigned trail = 0;
                            if (hex4(trail) && U16_IS_TRAIL(trail)) c = U16_GET_SUPPLEMENTARY(unit, trail);
                            else i = back;
                        }
                        icu::UnicodeString(c).toUTF8String(out);
                        break;
                    }
                    // The backslash is dropped and the character kept, which covers \" and \\.
                    default: out += e; break;
                }
            } else {
                out += c;
            }
        }
        if (i >= s.size()) return false;
        ++i;
        return true;
    }
    // Moves i only on success, so a caller can carry on from the same place after a failure.
    // "00e9" gives 14 * 16 + 9 = 233.
    bool hex4(unsigned& value) {
        if (i + 4 > s.size()) return false;
        value = 0;
        for (size_t k = 0; k < 4; ++k) {
            char c = s[i + k];
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
            value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10));
        }
        i += 4;
        return true;
    }
    // A character that does not match is left unread, though blanks and comments before it are
    // consumed.
    bool expect(char c) {
        skip();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
};
}  // namespace

std::map<std::string, std::string> StringsFile::parse(const std::string& text) {
    std::map<std::string, std::string> table;
    std::string body = text;
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body = body.substr(3);
    // Tables are often kept in UTF-16 with a byte-order mark.
    bool little = body.rfind("\xFF\xFE", 0) == 0, big = body.rfind("\xFE\xFF", 0) == 0;
    if (little || big) {
        icu::UnicodeString u;
        // Bytes are taken in pairs, and an odd last byte is ignored. In little-endian order 41 00
        // gives 0x0041, "A".
        for (size_t k = 2; k + 1 < body.size(); k += 2) {
            auto a = static_cast<unsigned char>(body[k]), b = static_cast<unsigned char>(body[k + 1]);
            u.append(static_cast<UChar>(little ? (b << 8 | a) : (a << 8 | b)));
        }
        // toUTF8String appends, so the UTF-16 bytes must be cleared first.
        body.clear();
        u.toUTF8String(body);
    }
    if (body.rfind("bplist", 0) == 0 || body.find("<plist") != std::string::npos) {
        try {
            if (auto dict = cast<NSDictionary>(PropertyList::parse(body, "strings")))
                for (const auto& key : dict->allKeys()) table[key] = dict->stringForKey(key);
        } catch (const NSException&) {
        }
        return table;
    }
    Reader r{body};
    std::string key, value;
    // Stops at the first entry that does not fit and keeps those before it. When a key occurs
    // twice, the later value wins.
    while (r.quoted(key)) {
        if (!r.expect('=') || !r.quoted(value) || !r.expect(';')) break;
        table[key] = value;
    }
    return table;
}
