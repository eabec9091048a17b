#pragma once
// Writes a zip archive (through minizip): create it, add files under names of their own, close
// it. Paths are device paths. Entry names are UTF-8 and flagged as such, so receivers show
// "Été.m4a" as it is; large files get Zip64 entries.
#include <memory>
#include <string>

#include "NSObject.h"

class ZipArchive : public NSObject {
public:
    ~ZipArchive() override;
    // A new archive at the path; an earlier file there is removed first, so that a failure
    // never leaves an older archive behind. NO when the archive cannot be made.
    bool CreateZipFile2(const std::string& zipFile);
    // Adds the file (links followed) as an entry of that name; NO when no archive is open or
    // the file cannot be read whole.
    bool addFileToZipNewname(const std::string& file, const std::string& newname);
    // Writes the archive's directory and closes it; NO when none is open or the write fails.
    bool CloseZipFile2();

    std::string className() const override { return "ZipArchive"; }

private:
    void* zip_ = nullptr;
};
