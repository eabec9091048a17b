#pragma once
// Time values as the media framework counts them: a value over a time scale, with flags that
// tell a valid time from an invalid one.
#include <cmath>
#include <cstdint>

enum CMTimeFlags : uint32_t {
    kCMTimeFlags_Valid = 1u << 0,
    kCMTimeFlags_HasBeenRounded = 1u << 1,
    kCMTimeFlags_PositiveInfinity = 1u << 2,
    kCMTimeFlags_NegativeInfinity = 1u << 3,
    kCMTimeFlags_Indefinite = 1u << 4,
};

struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};

inline CMTime CMTimeMake(int64_t value, int32_t timescale) {
    CMTime t;
    t.value = value;
    t.timescale = timescale;
    t.flags = timescale > 0 ? uint32_t(kCMTimeFlags_Valid) : 0u;
    return t;
}

inline constexpr CMTime kCMTimeInvalid{};
inline constexpr CMTime kCMTimeZero{0, 1, kCMTimeFlags_Valid, 0};

inline bool CMTIME_IS_VALID(const CMTime& t) { return (t.flags & kCMTimeFlags_Valid) != 0; }

// Seconds of a time; not a number for an invalid or indefinite time, infinite for the
// infinities.
inline double CMTimeGetSeconds(const CMTime& t) {
    if (!CMTIME_IS_VALID(t) || (t.flags & kCMTimeFlags_Indefinite)) return std::nan("");
    if (t.flags & kCMTimeFlags_PositiveInfinity) return INFINITY;
    if (t.flags & kCMTimeFlags_NegativeInfinity) return -INFINITY;
    if (t.timescale <= 0) return std::nan("");
    return static_cast<double>(t.value) / static_cast<double>(t.timescale);
}
