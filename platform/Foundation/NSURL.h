#pragma once
// URLs: file URLs of device paths ("file://localhost/var/mobile/x.mp3" or "file:///..."),
// and other schemes as text.
#include <string>

#include "NSObject.h"

class NSURL : public NSObject {
public:
    // A URL of scheme, host and path, the path percent-escaped (initWithScheme:host:path:).
    static std::shared_ptr<NSURL> URLWithSchemeHostPath(const std::string& scheme, const std::string& host,
                                                        const std::string& path);
    static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);
    // Parses an absolute URL text; nil when it is not one.
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);
    // A URL relative to a base (URLWithString:relativeToURL:): a base path that does not end in
    // "/" has its last component replaced.
    static std::shared_ptr<NSURL> URLWithStringRelativeToURL(const std::string& text, const std::shared_ptr<NSURL>& base);

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::string path() const;            // unescaped, without a trailing "/" (except "/")
    const std::string& query() const { return query_; }
    std::string absoluteString() const;
    bool isFileURL() const { return scheme_ == "file"; }
    std::string lastPathComponent() const;
    std::string pathExtension() const;

    std::string className() const override { return "NSURL"; }
    std::string description() const override { return absoluteString(); }
    bool isEqual(const NSObject* other) const override;
    size_t hash() const override { return std::hash<std::string>()(absoluteString()); }

private:
    std::string scheme_, host_, escapedPath_, query_, fragment_;
    bool hasAuthority_ = false;
};
