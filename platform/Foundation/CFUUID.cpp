#include "CFUUID.h"

#include <cstdio>
#include <mutex>
#include <random>

std::shared_ptr<CFUUID> CFUUID::create() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    std::array<uint8_t, 16> bytes;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < bytes.size(); i += 8) {
            uint64_t value = generator();
            for (size_t k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(value >> (8 * k));
        }
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);   // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);   // the standard variant
    return std::make_shared<CFUUID>(bytes);
}

std::string CFUUID::string() const {
    std::string out;
    char digits[3];
    for (size_t i = 0; i < bytes_.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        std::snprintf(digits, sizeof digits, "%02X", bytes_[i]);
        out += digits;
    }
    return out;
}
