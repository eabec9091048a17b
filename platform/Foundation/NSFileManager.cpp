#include "NSFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Device.h"
#include "NSDate.h"
#include "NSDirectoryEnumerator.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSURL.h"

namespace {
std::string host(const std::string& path, bool followFinal = true) { return Device::shared().hostPath(path, followFinal); }

void setError(std::shared_ptr<NSError>* error, int code, const std::string& path) {
    if (error) *error = NSFileManager::posixError(code, path);
}

bool removeHost(const std::string& h) {
    struct stat st;
    if (::lstat(h.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return ::unlink(h.c_str()) == 0;
    DIR* dir = opendir(h.c_str());
    if (!dir) return false;
    bool ok = true;
    while (struct dirent* entry = readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        ok = removeHost(h + "/" + entry->d_name) && ok;
    }
    closedir(dir);
    return ::rmdir(h.c_str()) == 0 && ok;
}

bool copyFileHost(const std::string& from, const std::string& to, mode_t mode) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) { ok = false; break; }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w <= 0) { ok = false; break; }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

bool copyHost(const std::string& from, const std::string& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = ::readlink(from.c_str(), target, sizeof target - 1);
        if (n < 0) return false;
        target[n] = 0;
        return ::symlink(target, to.c_str()) == 0;
    }
    if (S_ISDIR(st.st_mode)) {
        if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) return false;
        DIR* dir = opendir(from.c_str());
        if (!dir) return false;
        bool ok = true;
        while (struct dirent* entry = readdir(dir)) {
            if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
            ok = copyHost(from + "/" + entry->d_name, to + "/" + entry->d_name) && ok;
        }
        closedir(dir);
        return ok;
    }
    return copyFileHost(from, to, st.st_mode);
}
}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
    static auto manager = std::make_shared<NSFileManager>();
    return manager;
}

std::shared_ptr<NSError> NSFileManager::posixError(int code, const std::string& path) {
    auto info = NSDictionary::make({{NSLocalizedDescriptionKey, NSStr(std::strerror(code))},
                                    {NSFilePathErrorKey, NSStr(path)}});
    return std::make_shared<NSError>(NSPOSIXErrorDomain, code, info);
}

bool NSFileManager::fileExistsAtPath(const std::string& path) { return fileExistsAtPath(path, nullptr); }

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) {
    if (path.empty()) return false;
    struct stat st;
    if (::stat(host(path).c_str(), &st) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool NSFileManager::isRegularFileAtPath(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(host(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool NSFileManager::isReadableFileAtPath(const std::string& path) {
    return !path.empty() && ::access(host(path).c_str(), R_OK) == 0;
}

std::shared_ptr<NSDictionary> NSFileManager::attributesOfItemAtPath(const std::string& path, std::shared_ptr<NSError>* error) {
    struct stat st;
    if (path.empty() || ::lstat(host(path, false).c_str(), &st) != 0) {
        setError(error, path.empty() ? ENOENT : errno, path);
        return nullptr;
    }
    const char* type = NSFileTypeUnknown;
    if (S_ISREG(st.st_mode)) type = NSFileTypeRegular;
    else if (S_ISDIR(st.st_mode)) type = NSFileTypeDirectory;
    else if (S_ISLNK(st.st_mode)) type = NSFileTypeSymbolicLink;
    else if (S_ISCHR(st.st_mode)) type = NSFileTypeCharacterSpecial;
    else if (S_ISBLK(st.st_mode)) type = NSFileTypeBlockSpecial;
    else if (S_ISSOCK(st.st_mode)) type = NSFileTypeSocket;
    return NSDictionary::make({
        {NSFileType, NSStr(type)},
        {NSFileSize, NSNumber::make(static_cast<unsigned long long>(st.st_size))},
        {NSFilePosixPermissions, NSNumber::make(static_cast<long long>(st.st_mode & 07777))},
        {NSFileModificationDate, NSDate::dateWithTimeIntervalSince1970(st.st_mtim.tv_sec + st.st_mtim.tv_nsec / 1e9)},
    });
}

std::string NSFileManager::destinationOfSymbolicLinkAtPath(const std::string& path, std::shared_ptr<NSError>* error) {
    char target[4096];
    ssize_t n = ::readlink(host(path, false).c_str(), target, sizeof target - 1);
    if (n < 0) {
        setError(error, errno, path);
        return "";
    }
    return std::string(target, static_cast<size_t>(n));
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path, std::shared_ptr<NSError>* error,
                                                                  bool* ok) {
    std::vector<std::string> names;
    DIR* dir = opendir(host(path).c_str());
    if (!dir) {
        setError(error, errno, path);
        if (ok) *ok = false;
        return names;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    if (ok) *ok = true;
    return names;
}

std::shared_ptr<NSDirectoryEnumerator> NSFileManager::enumeratorAtPath(const std::string& path) {
    return std::make_shared<NSDirectoryEnumerator>(path);
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool intermediates, int mode,
                                          std::shared_ptr<NSError>* error) {
    if (path.empty()) {
        setError(error, ENOENT, path);
        return false;
    }
    if (intermediates) {
        bool folder = false;
        if (fileExistsAtPath(path, &folder)) {
            if (folder) return true;
            setError(error, EEXIST, path);
            return false;
        }
        std::string parent = NSString::stringByDeletingLastPathComponent(path);
        if (!parent.empty() && parent != path && !createDirectoryAtPath(parent, true, mode, error)) return false;
    }
    if (::mkdir(host(path, false).c_str(), static_cast<mode_t>(mode)) != 0) {
        if (intermediates && errno == EEXIST) return true;
        setError(error, errno, path);
        return false;
    }
    return true;
}

bool NSFileManager::createFileAtPath(const std::string& path, const std::vector<uint8_t>* contents) {
    std::string h = host(path);
    int fd = ::open(h.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    if (contents && !contents->empty()) ok = ::write(fd, contents->data(), contents->size()) == static_cast<ssize_t>(contents->size());
    return ::close(fd) == 0 && ok;
}

bool NSFileManager::removeItemAtPath(const std::string& path, std::shared_ptr<NSError>* error) {
    std::string h = host(path, false);
    struct stat st;
    if (path.empty() || ::lstat(h.c_str(), &st) != 0) {
        setError(error, path.empty() ? ENOENT : errno, path);
        return false;
    }
    if (!removeHost(h)) {
        setError(error, errno ? errno : EIO, path);
        return false;
    }
    return true;
}

bool NSFileManager::removeItemAtURL(const std::shared_ptr<NSURL>& url, std::shared_ptr<NSError>* error) {
    if (!url || !url->isFileURL()) {
        setError(error, EINVAL, url ? url->absoluteString() : "");
        return false;
    }
    return removeItemAtPath(url->path(), error);
}

bool NSFileManager::removeFileAtPath(const std::string& path, std::shared_ptr<NSError>* error) {
    if (path.empty()) {
        setError(error, ENOENT, path);
        return false;
    }
    // unlink refuses a folder itself, so no folder is ever emptied on the way.
    if (::unlink(host(path, false).c_str()) != 0) {
        setError(error, errno == EPERM ? EISDIR : errno, path);
        return false;
    }
    return true;
}

bool NSFileManager::copyItemAtPath(const std::string& from, const std::string& to, std::shared_ptr<NSError>* error) {
    std::string src = host(from, false);
    std::string dst = host(to, false);
    struct stat st;
    if (::lstat(src.c_str(), &st) != 0) {
        setError(error, errno, from);
        return false;
    }
    if (::lstat(dst.c_str(), &st) == 0) {
        setError(error, EEXIST, to);
        return false;
    }
    if (!copyHost(src, dst)) {
        setError(error, errno ? errno : EIO, to);
        return false;
    }
    return true;
}

bool NSFileManager::moveItemAtPath(const std::string& from, const std::string& to, std::shared_ptr<NSError>* error) {
    std::string src = host(from, false);
    std::string dst = host(to, false);
    struct stat st;
    if (::lstat(dst.c_str(), &st) == 0) {
        setError(error, EEXIST, to);
        return false;
    }
    if (::rename(src.c_str(), dst.c_str()) == 0) return true;
    if (errno != EXDEV) {
        setError(error, errno, from);
        return false;
    }
    if (!copyHost(src, dst) || !removeHost(src)) {
        setError(error, errno ? errno : EIO, to);
        return false;
    }
    return true;
}

bool NSFileManager::createSymbolicLinkAtPath(const std::string& path, const std::string& destination,
                                             std::shared_ptr<NSError>* error) {
    if (::symlink(destination.c_str(), host(path, false).c_str()) != 0) {
        setError(error, errno, path);
        return false;
    }
    return true;
}
