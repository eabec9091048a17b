#pragma once
// URLs: file URLs of device paths ("file://localhost/var/mobile/x.mp3" or "file:///..."),
// other schemes as text, and texts relative to a base URL.
#include <string>

#include "NSObject.h"

class NSURL : public NSObject {
public:
    // A URL of scheme, host and path, the path percent-escaped (initWithScheme:host:path:).
    static std::shared_ptr<NSURL> URLWithSchemeHostPath(const std::string& scheme, const std::string& host,
                                                        const std::string& path);
    // "file://" and the escaped path; a path that names a folder of the device, or ends in "/",
    // gets a trailing "/".
    static std::shared_ptr<NSURL> fileURLWithPath(const std::string& path);
    // The same when the caller knows whether the path names a folder: the device is not asked.
    static std::shared_ptr<NSURL> fileURLWithPathIsDirectory(const std::string& path, bool isDirectory);
    // Parses a URL text: absolute ("scheme:..."), or relative (no scheme). Nil when the text
    // holds characters a URL cannot hold (blanks, controls, non-ASCII) or is empty.
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);
    // A URL text resolved against a base (URLWithString:relativeToURL:), as links in a page are:
    // a base path that does not end in "/" has its last component replaced, "." and ".."
    // segments are worked out. Characters a URL cannot hold are escaped.
    static std::shared_ptr<NSURL> URLWithStringRelativeToURL(const std::string& text, const std::shared_ptr<NSURL>& base);
    // This URL with a path component added ("/" between, the component escaped); for a file URL
    // naming a folder of the device the result ends in "/".
    std::shared_ptr<NSURL> URLByAppendingPathComponent(const std::string& component) const;

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::string path() const;            // unescaped, without a trailing "/" (except "/")
    const std::string& query() const { return query_; }
    const std::string& fragment() const { return fragment_; }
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
    bool hasQuery_ = false, hasFragment_ = false;
};
