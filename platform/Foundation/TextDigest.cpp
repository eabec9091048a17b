#include "TextDigest.h"

#include <cstdio>

namespace TextDigest {

uint64_t fnv1a64(const std::string& text, uint64_t basis) {
    uint64_t hash = basis;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string hex(const std::string& text) {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(fnv1a64(text)));
    return out;
}

}  // namespace TextDigest
