#include "DynamicLibrary.h"

#include <dlfcn.h>

#include "Device.h"

namespace {
thread_local std::string lastErrorText;
}

void* DynamicLibrary::open(const std::string& devicePath, int mode) {
    std::string host = Device::shared().hostPath(devicePath);
    void* handle = ::dlopen(host.c_str(), (mode == kNow ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        lastErrorText = e ? e : "cannot open " + devicePath;
    }
    return handle;
}

void* DynamicLibrary::symbol(void* handle, const std::string& name) {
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
