#include "JOCastleLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "ClassRegistry.h"
#include "Device.h"
#include "JODebox.h"
#include "NSLog.h"
#include "NSString.h"

namespace {
std::mutex loadMutex;
void* loadedHandle = nullptr;
// The class the library registered: a library opened again (the same file) registers nothing
// new, and libraries stay open once opened.
std::shared_ptr<Class> loadedClass;

bool trustedOwner(uid_t uid) {
    if (uid == 0) return true;
    auto& device = Device::shared();
    if (!device.isMapped()) return false;
    struct stat info {};
    return ::stat(device.root().c_str(), &info) == 0 && info.st_uid == uid;
}
}  // namespace

std::string JOCastleLoader::refusalReason(int fileDescriptor, int folderDescriptor) {
    struct stat file {}, folder {};
    if (::fstat(fileDescriptor, &file) != 0 || ::fstat(folderDescriptor, &folder) != 0) return "cannot be examined";
    if (!S_ISREG(file.st_mode)) return "not a regular file";
    if (!trustedOwner(file.st_uid)) return NSString::stringWithFormat("owned by uid %i, not root", static_cast<int>(file.st_uid));
    if (file.st_mode & (S_IWGRP | S_IWOTH)) return "writable by others";
    if (!trustedOwner(folder.st_uid))
        return NSString::stringWithFormat("its folder is owned by uid %i, not root", static_cast<int>(folder.st_uid));
    if (folder.st_mode & (S_IWGRP | S_IWOTH)) return "its folder is writable by others";
    return "";
}

bool JOCastleLoader::loadIfPresent() {
    std::lock_guard<std::mutex> lock(loadMutex);
    if (loadedHandle) return true;
    const std::string path = JODebox::kLibraryPath;
    std::string folderHost = Device::shared().hostPath(NSString::stringByDeletingLastPathComponent(path));
    int folder = ::open(folderHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;   // weakly linked: a device without JODebox
    int fd = ::openat(folder, NSString::lastPathComponent(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        bool missing = errno == ENOENT;
        ::close(folder);
        if (!missing) NSLog("JOCastle not loaded: %@: %@", path, std::string("cannot be opened (a link or unreadable)"));
        return false;
    }
    std::string reason = refusalReason(fd, folder);
    ::close(folder);
    if (reason.empty()) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        loadedHandle = ::dlopen(self.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!loadedHandle) {
            const char* error = ::dlerror();
            reason = error ? error : "cannot be loaded";
        } else if (auto registered = ClassRegistry::lookup("JOCastle")) {
            loadedClass = registered;
        } else if (loadedClass) {
            ClassRegistry::registerClass(loadedClass);
        }
    }
    ::close(fd);
    if (!reason.empty()) NSLog("JOCastle not loaded: %@: %@", path, reason);
    return loadedHandle != nullptr;
}

void JOCastleLoader::unload() {
    std::lock_guard<std::mutex> lock(loadMutex);
    if (loadedHandle) ClassRegistry::unregisterClass("JOCastle");
    loadedHandle = nullptr;
}
