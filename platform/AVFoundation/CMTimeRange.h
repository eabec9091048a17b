#pragma once
// Time ranges: a start and a duration. The default range of an export is the whole asset: from
// zero for ever.
#include "CMTime.h"

struct CMTimeRange {
    CMTime start = kCMTimeInvalid;
    CMTime duration = kCMTimeInvalid;
};

inline constexpr CMTime kCMTimePositiveInfinity{0, 0, kCMTimeFlags_Valid | kCMTimeFlags_PositiveInfinity, 0};
inline constexpr CMTimeRange kCMTimeRangeZero{kCMTimeZero, kCMTimeZero};
inline constexpr CMTimeRange kCMTimeRangeInvalid{};

inline bool CMTIMERANGE_IS_VALID(const CMTimeRange& range) {
    return CMTIME_IS_VALID(range.start) && CMTIME_IS_VALID(range.duration) && CMTimeGetSeconds(range.duration) >= 0;
}

// The range from start to end; an invalid range when either time is invalid. The duration is
// kept at the finer of the two time scales, so that nothing is rounded.
inline CMTimeRange CMTimeRangeFromTimeToTime(CMTime start, CMTime end) {
    if (!CMTIME_IS_VALID(start) || !CMTIME_IS_VALID(end)) return kCMTimeRangeInvalid;
    if (end.flags & kCMTimeFlags_PositiveInfinity) return {start, kCMTimePositiveInfinity};
    if (start.timescale <= 0 || end.timescale <= 0) return kCMTimeRangeInvalid;
    int32_t scale = start.timescale >= end.timescale ? start.timescale : end.timescale;
    auto at = [scale](const CMTime& t) {
        return static_cast<int64_t>(static_cast<__int128>(t.value) * scale / t.timescale);
    };
    return {start, CMTimeMake(at(end) - at(start), scale)};
}

