/*
 * Builds, parses, joins and prints URLs held as separate parts: scheme, host, still-escaped path,
 * query and fragment. The factories that take plain paths escape them on the way in, parsing keeps
 * the escapes it finds, and path() alone undoes them, so code here that joins paths works on
 * escaped text. Three flags record whether "//", "?" and "#" were present, because an empty part
 * is not the same as an absent one. Printing puts the parts back in order, and equality rests on
 * that printed text. File URLs may also ask the file manager whether a path is a folder, to decide
 * on a trailing "/".
 */
#include "NSURL.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "NSFileManager.h"
#include "NSString.h"

namespace {
// Escapes every byte outside the allowed ASCII set (and every non-ASCII byte) as %XX.
std::string escape(const std::string& text, const char* allowed) {
    std::string out;
    char buffer[4];
    for (unsigned char c : text) {
        // strchr also matches the terminating zero of the allowed set, so a zero byte has to be
        // ruled out first or it would pass unescaped. The test against 0x80 keeps isalnum from
        // accepting non-ASCII letters in some locales.
        if (c < 0x80 && (std::isalnum(c) || (c != 0 && std::strchr(allowed, c)))) {
            out += static_cast<char>(c);
        } else {
            // c is unsigned, so a UTF-8 byte prints as two digits: "é" becomes "%C3%A9". The four
            // bytes of the buffer hold "%", two digits and the terminator.
            std::snprintf(buffer, sizeof buffer, "%%%02X", c);
            out += buffer;
        }
    }
    return out;
}

// The characters a path keeps as they are.
constexpr const char* kPathAllowed = "!$&'()*+,-./:=@_~";
// Everything a URL text may hold: what escaping a whole URL text leaves alone.
constexpr const char* kURLTextAllowed = "!#$%&'()*+,-./:;=?@[]_~";

// "%" passes whatever follows it, and an empty text passes too; callers that need some text test
// for that themselves.
bool holdsOnlyURLCharacters(const std::string& text) {
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7f || std::strchr("\"<>\\^`{|}", c)) return false;
    return true;
}

// RFC 3986, 5.2.4: works out "." and ".." segments.
std::string removeDotSegments(const std::string& path) {
    // For "/a/b/../c" the list grows to a, b, loses b at "..", then takes c, giving "/a/c". The
    // leading "/" is kept apart from the segments, so ".." can never remove it.
    std::vector<std::string> out;
    bool absolute = !path.empty() && path[0] == '/';
    size_t start = absolute ? 1 : 0;
    bool trailing = false;
    // The bound includes path.size() so that the empty segment after a final "/" is read too; it
    // is pushed like any other, and "/a/" keeps its slash.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        bool last = slash == std::string::npos;
        if (segment == ".") {
            trailing = last;
        } else if (segment == "..") {
            // A ".." with nothing left to remove is dropped: "/../x" gives "/x".
            if (!out.empty()) out.pop_back();
            trailing = last;
        } else {
            out.push_back(segment);
            trailing = false;
        }
        if (last) break;
        start = slash + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < out.size(); ++i) {
        if (i) result += "/";
        result += out[i];
    }
    // A path ending in "." or ".." names a folder, so "/a/b/.." becomes "/a/" and not "/a". An
    // empty relative result stays empty, since a "/" would make it absolute.
    if (trailing && !result.empty() && result.back() != '/') result += "/";
    return result;
}

// Needs a plain path, not an escaped one. A path that exists but is a file gives false.
bool isDeviceFolder(const std::string& path) {
    bool folder = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &folder) && folder;
}
}  // namespace

std::shared_ptr<NSURL> NSURL::URLWithSchemeHostPath(const std::string& scheme, const std::string& host,
                                                    const std::string& path) {
    auto url = std::make_shared<NSURL>();
    url->scheme_ = scheme;
    url->host_ = host;
    url->hasAuthority_ = true;
    // '?', '#' and '%' in a path are part of the path: they are escaped like any other.
    std::string escaped = escape(path, kPathAllowed);
    // After a host the path must start with "/", or the two would run together when printed; an
    // empty path stays empty.
    url->escapedPath_ = escaped.empty() || escaped[0] == '/' ? escaped : "/" + escaped;
    return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path) {
    // The device is asked only when the answer matters: an empty path, or one already ending in
    // "/", skips the lookup.
    return fileURLWithPathIsDirectory(path, !path.empty() && path.back() != '/' && isDeviceFolder(path));
}

std::shared_ptr<NSURL> NSURL::fileURLWithPathIsDirectory(const std::string& path, bool isDirectory) {
    std::string full = path;
    if (isDirectory && !full.empty() && full.back() != '/') full += "/";
    return URLWithSchemeHostPath("file", "", full);
}

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text) {
    if (text.empty() || !holdsOnlyURLCharacters(text)) return nullptr;
    auto url = std::make_shared<NSURL>();
    std::string rest = text;
    // A scheme: letters first, then letters, digits, "+", "-", "." up to a ":".
    size_t colon = text.find(':');
    // Every character before the first ":" must fit a scheme. "a/b:c" fails at the "/" and stays
    // whole as a relative path.
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(text[0]))) {
        bool scheme = true;
        for (size_t i = 0; i < colon && scheme; ++i) {
            char c = text[i];
            scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        if (scheme) {
            url->scheme_ = text.substr(0, colon);
            rest = text.substr(colon + 1);
        }
    }
    // The fragment is cut off before the query, so a "?" after "#" belongs to the fragment:
    // "a?b#c?d" gives path "a", query "b" and fragment "c?d". Both are gone before the host is
    // looked for, so a "/" inside them cannot be taken for the start of the path.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        url->fragment_ = rest.substr(hash + 1);
        url->hasFragment_ = true;
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string::npos) {
        url->query_ = rest.substr(question + 1);
        url->hasQuery_ = true;
        rest = rest.substr(0, question);
    }
    if (rest.rfind("//", 0) == 0) {
        url->hasAuthority_ = true;
        size_t slash = rest.find('/', 2);
        url->host_ = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        url->escapedPath_ = slash == std::string::npos ? "" : rest.substr(slash);
    } else {
        url->escapedPath_ = rest;
    }
    return url;
}

std::shared_ptr<NSURL> NSURL::URLWithStringRelativeToURL(const std::string& text, const std::shared_ptr<NSURL>& base) {
    // Escaping leaves "%", "?" and "#" alone, so escapes already in the text are not doubled and
    // its parts can still be told apart.
    auto reference = URLWithString(holdsOnlyURLCharacters(text) ? text : escape(text, kURLTextAllowed));
    // A text with its own scheme ignores the base and is returned as parsed, its dot segments
    // untouched. Without a base a relative URL comes back still relative; an empty text gives nil.
    if (!reference || !base || !reference->scheme_.empty()) return reference;
    auto url = std::make_shared<NSURL>();
    url->scheme_ = base->scheme_;
    if (reference->hasAuthority_) {
        url->hasAuthority_ = true;
        url->host_ = reference->host_;
        url->escapedPath_ = removeDotSegments(reference->escapedPath_);
        url->query_ = reference->query_;
        url->hasQuery_ = reference->hasQuery_;
    } else {
        url->hasAuthority_ = base->hasAuthority_;
        url->host_ = base->host_;
        // With no path of its own the reference stays on the base's page: "?y" replaces only the
        // query, while "#z" keeps the base's query as well.
        if (reference->escapedPath_.empty()) {
            url->escapedPath_ = base->escapedPath_;
            url->query_ = reference->hasQuery_ ? reference->query_ : base->query_;
            url->hasQuery_ = reference->hasQuery_ || base->hasQuery_;
        } else {
            if (reference->escapedPath_[0] == '/') {
                url->escapedPath_ = removeDotSegments(reference->escapedPath_);
            } else {
                // Merge: the base path up to its last "/", then the reference.
                size_t slash = base->escapedPath_.rfind('/');
                std::string dir;
                // With base path "/a/b" and reference "g", dir is "/a/" and the result "/a/g". A
                // base that has a host but no path merges from "/".
                if (slash != std::string::npos) dir = base->escapedPath_.substr(0, slash + 1);
                else if (base->hasAuthority_) dir.push_back('/');
                url->escapedPath_ = removeDotSegments(dir + reference->escapedPath_);
            }
            url->query_ = reference->query_;
            url->hasQuery_ = reference->hasQuery_;
        }
    }
    // The base's fragment is never carried over, even when its path and query are.
    url->fragment_ = reference->fragment_;
    url->hasFragment_ = reference->hasFragment_;
    return url;
}

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(const std::string& component) const {
    auto url = std::make_shared<NSURL>();
    url->scheme_ = scheme_;
    url->host_ = host_;
    url->hasAuthority_ = hasAuthority_;
    url->query_ = query_;
    url->hasQuery_ = hasQuery_;
    url->fragment_ = fragment_;
    url->hasFragment_ = hasFragment_;
    std::string path = escapedPath_;
    std::string added = escape(component, kPathAllowed);
    // Slashes at the joint collapse to one: "/a/" with "//b c" gives "/a/b%20c". Slashes inside
    // the component stay, so it may add several levels.
    if (!added.empty()) {
        if (path.empty() || path.back() != '/') path += "/";
        size_t skip = 0;
        while (skip < added.size() && added[skip] == '/') ++skip;
        path += added.substr(skip);
    }
    url->escapedPath_ = path;
    // The folder lookup goes through url->path(), so the new path has to be stored in url before
    // this line.
    if (isFileURL() && !path.empty() && path.back() != '/' && isDeviceFolder(url->path())) url->escapedPath_ += "/";
    return url;
}

std::string NSURL::path() const {
    // Unescaping comes before the trimming, and the loop stops at one character so that the root
    // stays "/".
    std::string p = NSString::stringByRemovingPercentEncoding(escapedPath_);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string NSURL::absoluteString() const {
    std::string out;
    if (!scheme_.empty()) {
        out += scheme_;
        out += ":";
    }
    if (hasAuthority_) {
        out += "//";
        out += host_;
    }
    out += escapedPath_;
    // The flag is tested and not the text, so "a?" prints back with its "?".
    if (hasQuery_) {
        out += "?";
        out += query_;
    }
    if (hasFragment_) {
        out += "#";
        out += fragment_;
    }
    return out;
}

std::string NSURL::lastPathComponent() const { return NSString::lastPathComponent(path()); }
std::string NSURL::pathExtension() const { return NSString::pathExtension(path()); }

bool NSURL::isEqual(const NSObject* other) const {
    auto u = dynamic_cast<const NSURL*>(other);
    return u && u->absoluteString() == absoluteString();
}
