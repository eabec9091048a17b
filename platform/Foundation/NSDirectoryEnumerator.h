#pragma once
// Deep listing of a folder: every entry below the root as a path relative to it, in the file
// system's order, folders before their contents. Links are listed, never followed. A folder
// that cannot be read is passed over with one log line.
#include <dirent.h>

#include <string>
#include <vector>

#include "NSObject.h"

class NSDirectoryEnumerator : public NSObject {
public:
    explicit NSDirectoryEnumerator(std::string rootDevicePath);
    ~NSDirectoryEnumerator() override;
    // The next relative path; false at the end.
    bool nextObject(std::string& relativePath);
    void skipDescendants();   // do not enter the folder just returned
    std::string className() const override { return "NSDirectoryEnumerator"; }

private:
    std::string hostOf(const std::string& relativePath) const;
    struct Level {
        DIR* dir;
        std::string prefix;   // relative path of this folder, with a trailing "/" (empty at the root)
    };
    std::string rootHost_;
    std::vector<Level> stack_;
    std::string pendingFolder_;   // relative path of a folder to enter on the next call
    bool started_ = false;
};
