#include "NSURL.h"

#include <cctype>

#include "NSString.h"

std::shared_ptr<NSURL> NSURL::URLWithSchemeHostPath(const std::string& scheme, const std::string& host,
                                                    const std::string& path) {
    auto url = std::make_shared<NSURL>();
    url->scheme_ = scheme;
    url->host_ = host;
    url->hasAuthority_ = true;
    std::string escaped = NSString::stringByAddingPercentEscapes(path);
    // '?' and '#' in a path are part of the path, not a query.
    escaped = NSString::stringByReplacingOccurrences(escaped, "?", "%3F");
    escaped = NSString::stringByReplacingOccurrences(escaped, "#", "%23");
    url->escapedPath_ = escaped.empty() || escaped[0] == '/' ? escaped : "/" + escaped;
    return url;
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(const std::string& path) { return URLWithSchemeHostPath("file", "", path); }

std::shared_ptr<NSURL> NSURL::URLWithString(const std::string& text) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) return nullptr;
    for (size_t i = 0; i < colon; ++i) {
        char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return nullptr;
    }
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7f) return nullptr;
    auto url = std::make_shared<NSURL>();
    url->scheme_ = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        url->fragment_ = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string::npos) {
        url->query_ = rest.substr(question + 1);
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
    if (!base) return URLWithString(text);
    if (auto absolute = URLWithString(text); absolute && text.find("://") != std::string::npos) return absolute;
    auto url = std::make_shared<NSURL>();
    url->scheme_ = base->scheme_;
    url->host_ = base->host_;
    url->hasAuthority_ = base->hasAuthority_;
    std::string escaped = NSString::stringByAddingPercentEscapes(text);
    if (!escaped.empty() && escaped[0] == '/') url->escapedPath_ = escaped;
    else {
        std::string dir = base->escapedPath_;
        size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? "/" : dir.substr(0, slash + 1);
        url->escapedPath_ = dir + escaped;
    }
    return url;
}

std::string NSURL::path() const {
    std::string p = NSString::stringByRemovingPercentEncoding(escapedPath_);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string NSURL::absoluteString() const {
    std::string out = scheme_ + ":";
    if (hasAuthority_) out += "//" + host_;
    out += escapedPath_;
    if (!query_.empty()) out += "?" + query_;
    if (!fragment_.empty()) out += "#" + fragment_;
    return out;
}

std::string NSURL::lastPathComponent() const { return NSString::lastPathComponent(path()); }
std::string NSURL::pathExtension() const { return NSString::pathExtension(path()); }

bool NSURL::isEqual(const NSObject* other) const {
    auto u = dynamic_cast<const NSURL*>(other);
    return u && u->absoluteString() == absoluteString();
}
