#include "StringsFile.h"

#include "NSDictionary.h"
#include "NSString.h"
#include "PropertyList.h"

namespace {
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
    while (r.quoted(key)) {
        if (!r.expect('=') || !r.quoted(value) || !r.expect(';')) break;
        table[key] = value;
    }
    return table;
}
