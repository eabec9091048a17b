#pragma once
// Run-time loading of the device's libraries (dlopen through the device mapping). A library
// that registers classes does so when it is loaded.
#include <string>

class DynamicLibrary {
public:
    static constexpr int kLazy = 1;   // RTLD_LAZY
    static constexpr int kNow = 2;    // RTLD_NOW
    // Opens a device path; nullptr when the file is missing or cannot be loaded (see lastError).
    static void* open(const std::string& devicePath, int mode = kLazy);
    static void* symbol(void* handle, const std::string& name);
    static void close(void* handle);
    static std::string lastError();
};
