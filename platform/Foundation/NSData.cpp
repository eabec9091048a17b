#include "NSData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Device.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSString.h"

struct NSData::Mapping {
    int fd = -1;
    void* address = nullptr;
    size_t size = 0;
    ~Mapping() {
        if (address) ::munmap(address, size);
        if (fd >= 0) ::close(fd);
    }
};

namespace {
// The platform's reading errors: the file named, the cause in words, the system's error beneath.
std::shared_ptr<NSError> readError(int code, const std::string& devicePath) {
    std::string name = NSString::lastPathComponent(devicePath);
    long long cocoa = 256;
    std::string text = "The file \u201c" + name + "\u201d couldn\u2019t be opened.";
    if (code == ENOENT || code == ENOTDIR) {
        cocoa = 260;
        text = "The file \u201c" + name + "\u201d couldn\u2019t be opened because there is no such file.";
    } else if (code == EACCES || code == EPERM) {
        cocoa = 257;
        text = "The file \u201c" + name + "\u201d couldn\u2019t be opened because you don\u2019t have permission to view it.";
    } else if (code == EISDIR) {
        text = "The file \u201c" + name + "\u201d couldn\u2019t be opened because it is a folder.";
    }
    auto info = NSDictionary::make({{NSLocalizedDescriptionKey, NSStr(text)},
                                    {NSFilePathErrorKey, NSStr(devicePath)},
                                    {NSUnderlyingErrorKey, NSFileManager::posixError(code, devicePath)}});
    return std::make_shared<NSError>(NSCocoaErrorDomain, cocoa, info);
}
}  // namespace

std::shared_ptr<NSData> NSData::make(const void* bytes, size_t length) {
    auto p = static_cast<const uint8_t*>(bytes);
    return make(std::vector<uint8_t>(p, p + length));
}

std::shared_ptr<NSData> NSData::dataWithContentsOfFile(const std::string& devicePath) {
    std::string host = Device::shared().hostPath(devicePath);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ::close(fd);
            return nullptr;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return make(std::move(bytes));
}

std::shared_ptr<NSData> NSData::dataWithContentsOfFileOptionsError(const std::string& devicePath, unsigned long options,
                                                                  std::shared_ptr<NSError>* error) {
    auto fail = [&](int code) -> std::shared_ptr<NSData> {
        if (error) *error = readError(code, devicePath);
        return nullptr;
    };
    std::string host = Device::shared().hostPath(devicePath);
    int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat st;
    bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        int code = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail(code);
    }
    bool mapped = (options & (NSDataReadingMappedIfSafe | NSDataReadingMappedAlways)) != 0;
    if (!mapped || st.st_size == 0) {
        ::close(fd);
        auto data = dataWithContentsOfFile(devicePath);
        return data ? data : fail(errno ? errno : EIO);
    }
    auto mapping = std::make_shared<Mapping>();
    mapping->fd = fd;
    mapping->size = static_cast<size_t>(st.st_size);
    void* address = ::mmap(nullptr, mapping->size, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) return fail(errno);
    mapping->address = address;
    auto data = std::make_shared<NSData>();
    data->mapping_ = std::move(mapping);
    return data;
}

const std::vector<uint8_t>& NSData::bytes() const {
    if (mapping_ && !copied_) {
        auto p = static_cast<const uint8_t*>(mapping_->address);
        bytes_.assign(p, p + (canReadUpTo(mapping_->size) ? mapping_->size : 0));
        copied_ = true;
    }
    return bytes_;
}

std::vector<uint8_t>& NSData::mutableBytes() {
    bytes();
    mapping_.reset();   // the copy is the data from now on
    copied_ = false;
    return bytes_;
}

const uint8_t* NSData::bytesPointer() const {
    return mapping_ && !copied_ ? static_cast<const uint8_t*>(mapping_->address) : bytes_.data();
}

size_t NSData::length() const { return mapping_ && !copied_ ? mapping_->size : bytes_.size(); }

bool NSData::canReadUpTo(size_t end) const {
    if (end > length()) return false;
    if (!mapping_ || copied_) return true;
    struct stat st;
    return ::fstat(mapping_->fd, &st) == 0 && static_cast<size_t>(st.st_size) >= end;
}

bool NSData::writeToFile(const std::string& devicePath, bool atomically, std::shared_ptr<NSError>* error) const {
    std::string host = Device::shared().hostPath(devicePath);
    // Each atomic write has its own temporary file beside the file, so that two threads writing
    // the same file never share one. Its name is short: the file's own name may already take
    // all of the 255 bytes a name can have.
    static std::atomic<unsigned long> writes{0};
    std::string target = host;
    if (atomically) {
        size_t slash = host.rfind('/');
        target = (slash == std::string::npos ? std::string() : host.substr(0, slash + 1)) + ".nsdata-" +
                 std::to_string(::getpid()) + "-" + std::to_string(++writes) + ".tmp";
    }
    auto fail = [&](int code, bool unlinkTarget) {
        if (unlinkTarget) ::unlink(target.c_str());
        if (error) *error = NSFileManager::posixError(code, devicePath);
        return false;
    };
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errno, false);
    size_t written = 0;
    const uint8_t* source = bytesPointer();
    size_t total = length();
    if (!canReadUpTo(total)) {
        ::close(fd);
        return fail(EIO, true);
    }
    while (written < total) {
        ssize_t n = ::write(fd, source + written, total - written);
        if (n <= 0) {
            int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(code, true);
        }
        written += static_cast<size_t>(n);
    }
    if (atomically && ::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return fail(code, true);
    }
    if (::close(fd) != 0) return fail(errno, atomically);
    if (atomically && ::rename(target.c_str(), host.c_str()) != 0) return fail(errno, true);
    return true;
}

std::string NSData::hexadecimalString() const {
    static const char* digits = "0123456789abcdef";
    std::string out;
    const auto& all = bytes();
    out.reserve(all.size() * 2);
    for (uint8_t b : all) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string NSData::description() const {
    std::string text = "<";
    text += hexadecimalString();
    text += ">";
    return text;
}

bool NSData::isEqual(const NSObject* other) const {
    auto d = dynamic_cast<const NSData*>(other);
    return d && d->bytes() == bytes();
}
