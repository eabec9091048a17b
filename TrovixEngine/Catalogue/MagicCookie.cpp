#include "MagicCookie.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Device.h"
#include "DynamicLibrary.h"
#include "NSString.h"

namespace {
// libmagic's interface, looked up by name in the library of the device.
using MagicOpen = void* (*)(int);
using MagicLoad = int (*)(void*, const char*);
using MagicFile = const char* (*)(void*, const char*);
using MagicError = const char* (*)(void*);
using MagicClose = void (*)(void*);

template <class F> F lookUp(void* library, const char* name) { return reinterpret_cast<F>(DynamicLibrary::symbol(library, name)); }

std::atomic<int> openCookies{0};
thread_local std::unique_ptr<MagicCookie> threadCookie;

// The default database libmagic loads: the one MAGIC names, else its built-in one.
std::string databaseSetting() {
    const char* setting = std::getenv("MAGIC");
    return setting ? setting : "";
}
}  // namespace

bool MagicCookie::Identity::operator==(const Identity& other) const {
    return hostPath == other.hostPath && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           flags == other.flags && database == other.database;
}

MagicCookie* MagicCookie::forCurrentThread(const std::string& libraryDevicePath, int flags, Status* status,
                                           std::string* failure) {
    auto answer = [&](Status s, MagicCookie* cookie) {
        if (status) *status = s;
        return cookie;
    };
    Identity identity;
    identity.hostPath = Device::shared().hostPath(libraryDevicePath);
    identity.flags = flags;
    identity.database = databaseSetting();
    struct stat st;
    if (::stat(identity.hostPath.c_str(), &st) != 0) {
        threadCookie.reset();
        return answer(Status::Missing, nullptr);
    }
    identity.device = st.st_dev;
    identity.inode = st.st_ino;
    identity.size = st.st_size;
    identity.modified = st.st_mtim;
    if (threadCookie && threadCookie->identity_ == identity) return answer(Status::Ready, threadCookie.get());

    threadCookie.reset();
    std::unique_ptr<MagicCookie> fresh(new MagicCookie);
    Status opened = fresh->open(libraryDevicePath, identity, failure);
    if (opened != Status::Ready) return answer(opened, nullptr);
    threadCookie = std::move(fresh);
    return answer(Status::Ready, threadCookie.get());
}

MagicCookie::Status MagicCookie::open(const std::string& libraryDevicePath, const Identity& identity, std::string* failure) {
    auto fail = [&](const std::string& why) {
        if (failure) *failure = why;
        return Status::Failed;
    };
    library_ = DynamicLibrary::open(libraryDevicePath, DynamicLibrary::kLazy);
    if (!library_) return Status::Missing;
    auto magicOpen = lookUp<MagicOpen>(library_, "magic_open");
    auto magicLoad = lookUp<MagicLoad>(library_, "magic_load");
    file_ = lookUp<MagicFile>(library_, "magic_file");
    error_ = lookUp<MagicError>(library_, "magic_error");
    close_ = lookUp<MagicClose>(library_, "magic_close");
    if (!magicOpen || !magicLoad || !file_ || !error_ || !close_) {
        std::string text = DynamicLibrary::lastError();
        if (identity.hostPath != libraryDevicePath)
            text = NSString::stringByReplacingOccurrences(text, identity.hostPath, libraryDevicePath);
        return fail(text);
    }
    cookie_ = magicOpen(identity.flags);
    if (!cookie_) return fail(std::strerror(errno));
    ++openCookies;
    if (magicLoad(cookie_, nullptr) != 0) {
        const char* text = error_(cookie_);
        return fail(text ? text : "the database cannot be loaded");
    }
    identity_ = identity;
    return Status::Ready;
}

const char* MagicCookie::file(const std::string& hostPath) { return file_(cookie_, hostPath.c_str()); }

const char* MagicCookie::error() { return error_(cookie_); }

int MagicCookie::openCount() { return openCookies.load(); }

MagicCookie::~MagicCookie() {
    if (cookie_) {
        close_(cookie_);
        --openCookies;
    }
    DynamicLibrary::close(library_);
}
