#include "NSData.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "Device.h"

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

bool NSData::writeToFile(const std::string& devicePath, bool atomically) const {
    std::string host = Device::shared().hostPath(devicePath);
    // Each atomic write has its own temporary file, so that two threads writing the same file
    // never share one.
    static std::atomic<unsigned long> writes{0};
    std::string target = host;
    if (atomically) {
        target += ".tmp-";
        target += std::to_string(::getpid());
        target += "-";
        target += std::to_string(++writes);
    }
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes_.size()) {
        ssize_t n = ::write(fd, bytes_.data() + written, bytes_.size() - written);
        if (n <= 0) {
            ::close(fd);
            ::unlink(target.c_str());
            return false;
        }
        written += static_cast<size_t>(n);
    }
    if (atomically && ::fsync(fd) != 0) {
        ::close(fd);
        ::unlink(target.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        if (atomically) ::unlink(target.c_str());
        return false;
    }
    if (atomically && ::rename(target.c_str(), host.c_str()) != 0) {
        ::unlink(target.c_str());
        return false;
    }
    return true;
}

std::string NSData::hexadecimalString() const {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes_.size() * 2);
    for (uint8_t b : bytes_) {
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
    return d && d->bytes_ == bytes_;
}
