#pragma once
// The file manager on device paths. Existence follows links; attributes do not; the
// enumerator lists relative paths at every depth in the file system's order and never follows
// a link into a folder.
#include <cstdint>
#include <string>
#include <vector>

#include "NSDictionary.h"
#include "NSError.h"

class NSDirectoryEnumerator;
class NSURL;

inline const char* const NSFileType = "NSFileType";
inline const char* const NSFileSize = "NSFileSize";
inline const char* const NSFilePosixPermissions = "NSFilePosixPermissions";
inline const char* const NSFileModificationDate = "NSFileModificationDate";
inline const char* const NSFileTypeDirectory = "NSFileTypeDirectory";
inline const char* const NSFileTypeRegular = "NSFileTypeRegular";
inline const char* const NSFileTypeSymbolicLink = "NSFileTypeSymbolicLink";
inline const char* const NSFileTypeCharacterSpecial = "NSFileTypeCharacterSpecial";
inline const char* const NSFileTypeBlockSpecial = "NSFileTypeBlockSpecial";
inline const char* const NSFileTypeSocket = "NSFileTypeSocket";
inline const char* const NSFileTypeUnknown = "NSFileTypeUnknown";

class NSFileManager : public NSObject {
public:
    static std::shared_ptr<NSFileManager> defaultManager();

    bool fileExistsAtPath(const std::string& path);
    bool fileExistsAtPath(const std::string& path, bool* isDirectory);
    // A regular file (after following links): what the search keeps.
    bool isRegularFileAtPath(const std::string& path);
    bool isReadableFileAtPath(const std::string& path);

    // The entry's own attributes (links not followed): NSFileType, NSFileSize,
    // NSFilePosixPermissions, NSFileModificationDate. Nil with an error when it does not exist.
    std::shared_ptr<NSDictionary> attributesOfItemAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr);
    // The stored destination of a link, possibly relative; "" with an error when not a link.
    std::string destinationOfSymbolicLinkAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr);

    // Names in a folder (dot names included, "." and ".." excluded), in the file system's
    // order; nullopt-like: an empty list and an error when it cannot be read.
    std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr,
                                                       bool* ok = nullptr);
    // Never nil: a path that is not a folder gives an enumerator that lists nothing.
    std::shared_ptr<NSDirectoryEnumerator> enumeratorAtPath(const std::string& path);

    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, int mode = 0755,
                               std::shared_ptr<NSError>* error = nullptr);
    // Writes a new file (replacing one that is there); nil contents make it empty.
    bool createFileAtPath(const std::string& path, const std::vector<uint8_t>* contents = nullptr);
    // Removes a file, a link (itself, never what it points to) or a folder with everything in it.
    bool removeItemAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr);
    bool removeItemAtURL(const std::shared_ptr<NSURL>& url, std::shared_ptr<NSError>* error = nullptr);
    // Removes one file or link (itself), in one step: a folder found there is left as it is
    // (EISDIR), as is nothing at all (ENOENT).
    bool removeFileAtPath(const std::string& path, std::shared_ptr<NSError>* error = nullptr);
    // Copies a file or folder; fails when the destination exists.
    bool copyItemAtPath(const std::string& from, const std::string& to, std::shared_ptr<NSError>* error = nullptr);
    // Moves; fails when the destination exists.
    bool moveItemAtPath(const std::string& from, const std::string& to, std::shared_ptr<NSError>* error = nullptr);
    bool createSymbolicLinkAtPath(const std::string& path, const std::string& destination,
                                  std::shared_ptr<NSError>* error = nullptr);

    std::string className() const override { return "NSFileManager"; }

    static std::shared_ptr<NSError> posixError(int code, const std::string& path);
};
