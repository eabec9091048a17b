#pragma once
// libmagic kept loaded for the content test: one cookie per thread, opened with the content
// test's flags and the library's default database at the thread's first test, and kept until
// the thread ends. The library is the device's file; when that file is no longer the one the
// cookie came from (another device, a library taken out or replaced) the cookie is closed and,
// while a library is there, made again. A thread never shares its cookie: libmagic's cookies
// are not safe across threads.
#include <sys/types.h>

#include <ctime>
#include <string>

class MagicCookie {
public:
    enum class Status { Ready, Missing, Failed };

    // The calling thread's cookie for the library at that device path, opened with those flags,
    // ready to name files. Missing: the library is not there (or cannot be loaded, which the device's own loader
    // reports alike); Failed: it lacks a function or its database does not load, failure
    // says why (device paths, not host ones). Either way nullptr, and nothing stays open.
    static MagicCookie* forCurrentThread(const std::string& libraryDevicePath, int flags, Status* status,
                                         std::string* failure);

    // libmagic's answer for a host file, nullptr on failure (then error() says why).
    const char* file(const std::string& hostPath);
    const char* error();

    // How many cookies are open in the process now (each holds a loaded database).
    static int openCount();

    ~MagicCookie();
    MagicCookie(const MagicCookie&) = delete;
    MagicCookie& operator=(const MagicCookie&) = delete;

private:
    MagicCookie() = default;
    struct Identity {
        std::string hostPath;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};
        int flags = 0;
        std::string database;   // what MAGIC names, "" for the built-in default
        bool operator==(const Identity& other) const;
    };
    Status open(const std::string& libraryDevicePath, const Identity& identity, std::string* failure);

    Identity identity_;
    void* library_ = nullptr;
    void* cookie_ = nullptr;
    const char* (*file_)(void*, const char*) = nullptr;
    const char* (*error_)(void*) = nullptr;
    void (*close_)(void*) = nullptr;
};
