#pragma once
// Shared objects of the host (links resolved) that test devices carry: libmagic as
// /usr/lib/libmagic.dylib, and zlib where a library without libmagic's functions is wanted.
// "" when the host has none. Each is looked up once, at its first use: later a device's copy that
// the content test keeps loaded answers to the same name.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

inline std::string hostLibraryPath(const char* soname, const char* symbol) {
    void* handle = ::dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return "";
    std::string path;
    Dl_info info;
    if (void* address = ::dlsym(handle, symbol); address && ::dladdr(address, &info) && info.dli_fname) {
        char resolved[PATH_MAX];
        if (::realpath(info.dli_fname, resolved)) path = resolved;
    }
    ::dlclose(handle);
    return path;
}

inline std::string hostMagicLibraryPath() {
    static const std::string path = hostLibraryPath("libmagic.so.1", "magic_open");
    return path;
}
inline std::string hostZlibPath() {
    static const std::string path = hostLibraryPath("libz.so.1", "zlibVersion");
    return path;
}
