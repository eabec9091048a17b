#include "NSDirectoryEnumerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Device.h"
#include "NSLog.h"

NSDirectoryEnumerator::NSDirectoryEnumerator(std::string rootDevicePath)
    : rootHost_(Device::shared().hostPath(rootDevicePath, true)) {}

NSDirectoryEnumerator::~NSDirectoryEnumerator() {
    for (auto& level : stack_) closedir(level.dir);
}

void NSDirectoryEnumerator::skipDescendants() { pendingFolder_.clear(); }

bool NSDirectoryEnumerator::nextObject(std::string& relativePath) {
    if (!started_) {
        started_ = true;
        DIR* dir = opendir(rootHost_.c_str());
        if (!dir) return false;
        stack_.push_back({dir, ""});
    }
    if (!pendingFolder_.empty()) {
        std::string folder = pendingFolder_;
        pendingFolder_.clear();
        std::string host = rootHost_ + "/" + folder;
        DIR* dir = opendir(host.c_str());
        if (dir) stack_.push_back({dir, folder + "/"});
        else NSLog("Cannot read folder %@: %s", Device::shared().devicePath(host), std::strerror(errno));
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
            std::string host = rootHost_ + "/" + relativePath;
            folder = ::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder) pendingFolder_ = relativePath;
        return true;
    }
    return false;
}
