#include "NSDirectoryEnumerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Device.h"
#include "NSLog.h"

NSDirectoryEnumerator::NSDirectoryEnumerator(std::string rootDevicePath)
    : rootHost_(Device::shared().hostPath(rootDevicePath, true)) {
    while (rootHost_.size() > 1 && rootHost_.back() == '/') rootHost_.pop_back();
}

namespace {
void logUnreadable(const std::string& host, int error) {
    NSLog("Cannot read folder %@: %s", Device::shared().devicePath(host), std::strerror(error));
}
}  // namespace

NSDirectoryEnumerator::~NSDirectoryEnumerator() {
    for (auto& level : stack_) closedir(level.dir);
}

std::string NSDirectoryEnumerator::hostOf(const std::string& relativePath) const {
    return rootHost_ == "/" ? "/" + relativePath : rootHost_ + "/" + relativePath;
}

void NSDirectoryEnumerator::skipDescendants() { pendingFolder_.clear(); }

bool NSDirectoryEnumerator::nextObject(std::string& relativePath) {
    if (!started_) {
        started_ = true;
        DIR* dir = opendir(rootHost_.c_str());
        if (!dir) {
            // A root that is missing or not a folder lists nothing; one that cannot be read says so.
            if (errno != ENOENT && errno != ENOTDIR) logUnreadable(rootHost_, errno);
            return false;
        }
        stack_.push_back({dir, ""});
    }
    if (!pendingFolder_.empty()) {
        std::string folder = pendingFolder_;
        pendingFolder_.clear();
        std::string host = hostOf(folder);
        DIR* dir = opendir(host.c_str());
        if (dir) stack_.push_back({dir, folder + "/"});
        else logUnreadable(host, errno);
    }
    while (!stack_.empty()) {
        Level& level = stack_.back();
        errno = 0;
        struct dirent* entry = readdir(level.dir);
        if (!entry) {
            closedir(level.dir);
            stack_.pop_back();
            continue;
        }
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        relativePath = level.prefix + entry->d_name;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::lstat(hostOf(relativePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder) pendingFolder_ = relativePath;
        return true;
    }
    return false;
}
