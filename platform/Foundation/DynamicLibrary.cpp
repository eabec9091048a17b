/*
 * Loads libraries by device path through the host's dynamic loader and keeps the text of the
 * latest failure per thread; success does not clear it, so it has meaning only right after a
 * failed call.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include "Device.h"

namespace {
thread_local std::string lastErrorText;
}

void* DynamicLibrary::open(const std::string& devicePath, int mode) {
    std::string host = Device::shared().hostPath(devicePath);
    struct stat st;
    if (devicePath.empty() || ::stat(host.c_str(), &st) != 0) {
        lastErrorText = (devicePath.empty() ? std::string("(no path)") : devicePath) + ": no such file";
        return nullptr;
    }
    void* handle = ::dlopen(host.c_str(), (mode == kNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (!handle) {
        // The loader names the host file; the device path is what the log should show.
        const char* e = ::dlerror();
        std::string text = e ? e : "cannot be loaded";
        // The search resumes behind the inserted text, so it ends even when the device path
        // contains the host path or equals it.
        for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at + devicePath.size()))
            text.replace(at, host.size(), devicePath);
        if (text.find(devicePath) == std::string::npos) text = devicePath + ": " + text;
        lastErrorText = text;
    }
    return handle;
}

void* DynamicLibrary::symbol(void* handle, const std::string& name) {
    // Leaves lastErrorText alone, so the reason for a failed open is still there.
    if (!handle) return nullptr;
    ::dlerror();
    void* s = ::dlsym(handle, name.c_str());
    if (!s) {
        const char* e = ::dlerror();
        lastErrorText = e ? e : "no symbol " + name;
    }
    return s;
}

void DynamicLibrary::close(void* handle) {
    if (handle) ::dlclose(handle);
}

std::string DynamicLibrary::lastError() { return lastErrorText; }
