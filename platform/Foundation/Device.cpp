#include "Device.h"

#include <limits.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include "NSDictionary.h"
#include "NSObject.h"
#include "NSString.h"
#include "PropertyList.h"

Device& Device::shared() {
    static Device device;
    return device;
}

void Device::setRoot(const std::string& hostRoot) {
    struct stat st;
    if (hostRoot.empty() || ::stat(hostRoot.c_str(), &st) != 0)
        throw DeviceError("device folder not found: " + (hostRoot.empty() ? std::string("(none given)") : hostRoot));
    if (!S_ISDIR(st.st_mode)) throw DeviceError("device folder is not a folder: " + hostRoot);
    char real[PATH_MAX];
    if (!::realpath(hostRoot.c_str(), real)) throw DeviceError("device folder not readable: " + hostRoot);
    root_ = real;
    int fd = std::string(real) == "/" ? -1 : ::open(real, O_PATH | O_DIRECTORY | O_CLOEXEC);
    int old = rootFd_.exchange(fd);
    if (old >= 0) ::close(old);
}

namespace {
std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}
}  // namespace

// Walks the components of a device path, resolving links against the root. Returns the
// resolved device path.
std::string Device::resolve(const std::string& devicePath, bool followFinal) const {
    std::deque<std::string> pending;
    for (auto& part : split(devicePath)) pending.push_back(part);
    std::vector<std::string> done;
    int links = 0;
    auto hostOf = [&](const std::vector<std::string>& parts) {
        std::string p = root_ == "/" ? "" : root_;
        for (const auto& part : parts) p += "/" + part;
        return p.empty() ? std::string("/") : p;
    };
    while (!pending.empty()) {
        std::string part = pending.front();
        pending.pop_front();
        if (part == ".") continue;
        if (part == "..") {
            if (!done.empty()) done.pop_back();
            continue;
        }
        done.push_back(part);
        bool last = pending.empty();
        if (last && !followFinal) break;
        std::string host = hostOf(done);
        struct stat st;
        if (::lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        if (++links > 40) {
            // A loop. Handing the rest to the host unresolved would let it follow an absolute
            // link outside the root, so the path resolves to nothing instead.
            return kUnresolvable;
        }
        char target[PATH_MAX];
        ssize_t n = ::readlink(host.c_str(), target, sizeof target - 1);
        if (n < 0) continue;
        target[n] = 0;
        done.pop_back();
        if (target[0] == '/') done.clear();
        auto parts = split(target);
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) pending.push_front(*it);
    }
    std::string out;
    for (const auto& part : done) out += "/" + part;
    return out.empty() ? "/" : out;
}

void Device::mount(const std::string& devicePath, const std::string& hostFolder) {
    char real[PATH_MAX];
    std::string host = ::realpath(hostFolder.c_str(), real) ? std::string(real) : hostFolder;
    // Mounting again at the same point replaces the folder mounted there.
    for (auto& mount : mounts_)
        if (mount.first == devicePath) {
            mount.second = host;
            return;
        }
    mounts_.emplace_back(devicePath, host);
}

// The kernel resolves a folder that exists the way the device root asks (absolute links against
// the root, ".." stopping at it) in one call. The last component is added by name, so the
// answer never depends on which file is at that name at the moment (another thread may be
// replacing it); a last component that is a link to follow, and a folder that does not exist
// yet, go through resolve().
bool Device::kernelResolve(const std::string& devicePath, bool followFinal, std::string& host) const {
    int root = rootFd_.load();
    if (root < 0) return false;
    size_t slash = devicePath.find_last_of('/');
    std::string name = devicePath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return false;
    std::string folder = devicePath.substr(0, slash);
    size_t start = folder.find_first_not_of('/');
    std::string relative = start == std::string::npos ? "." : folder.substr(start);
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how));
    if (fd < 0) {
        if (errno != ELOOP) return false;
        host = root_ + kUnresolvable;
        return true;
    }
    if (followFinal) {
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            ::close(fd);
            return false;
        }
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    ::close(fd);
    if (n <= 0) return false;
    std::string parent(target, static_cast<size_t>(n));
    // Only a folder inside the root is an answer (the kernel guarantees it; this keeps it so).
    if (parent != root_ && !(parent.size() > root_.size() && parent.compare(0, root_.size(), root_) == 0 &&
                             parent[root_.size()] == '/'))
        return false;
    host = parent + "/" + name;
    return true;
}

std::string Device::hostPath(const std::string& devicePath, bool followFinal) const {
    for (const auto& [point, folder] : mounts_) {
        if (devicePath == point) return folder;
        if (devicePath.size() > point.size() && devicePath.compare(0, point.size(), point) == 0 &&
            devicePath[point.size()] == '/')
            return folder + devicePath.substr(point.size());
    }
    if (root_ == "/") return devicePath;
    std::string absolute = devicePath.empty() || devicePath[0] != '/' ? "/" + devicePath : devicePath;
    if (std::string host; kernelResolve(absolute, followFinal, host)) return host;
    std::string resolved = resolve(absolute, followFinal);
    return resolved == "/" ? root_ : root_ + resolved;
}

std::string Device::devicePath(const std::string& hostPath) const {
    for (const auto& [point, folder] : mounts_) {
        if (hostPath == folder) return point;
        if (hostPath.size() > folder.size() && hostPath.compare(0, folder.size(), folder) == 0 &&
            hostPath[folder.size()] == '/')
            return point + hostPath.substr(folder.size());
    }
    if (root_ == "/") return hostPath;
    if (hostPath == root_) return "/";
    if (hostPath.size() > root_.size() && hostPath.compare(0, root_.size(), root_) == 0 && hostPath[root_.size()] == '/')
        return hostPath.substr(root_.size());
    return hostPath;
}

std::string Device::resolveDevicePath(const std::string& devicePath) const {
    std::string resolved = resolve(devicePath, true);
    return resolved == kUnresolvable ? devicePath : resolved;
}

void Device::loadSystemVersion() {
    const std::string path = kSystemVersionPath;
    struct stat st;
    if (::stat(hostPath(path).c_str(), &st) != 0)
        throw DeviceError(path + ": missing from the device " + root_);
    std::shared_ptr<NSDictionary> plist;
    try {
        plist = cast<NSDictionary>(PropertyList::readFile(path));   // its errors name the file
    } catch (const NSException& e) {
        throw DeviceError(e.reason());
    }
    if (!plist) throw DeviceError(path + ": not a dictionary");
    auto version = cast<NSString>(plist->objectForKey("ProductVersion"));
    if (!version || version->string().empty()) throw DeviceError(path + ": no ProductVersion");
    systemVersion_ = version->string();
}

float Device::systemVersionFloat() const { return NSString::floatValue(systemVersion_); }
