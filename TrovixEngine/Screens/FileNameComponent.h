#pragma once
// File names built from outside texts (tags, bundle identifiers, URL queries) that must stay
// one path component: the filling texts are escaped, and an over-long name is cut.
#include <string>

class FileNameComponent {
public:
    // "%" becomes "%25", "/" "%2F" and NUL "%00"; nothing else changes.
    static std::string escape(const std::string& text);
    // The name itself when it fits a file system's 255 bytes; else its start, cut on a character
    // boundary, then "~" and a short digest of the whole name, then its extension.
    static std::string fitted(const std::string& name);

    static constexpr size_t kMaxBytes = 255;
};
