/*
 * Turns times and ranges into nested dictionaries: a range's start and duration each go through
 * the time conversion, which copies all four fields unchanged, so an invalid or infinite time
 * keeps its flags.
 */
#include "CMTimeRangeDictionary.h"

#include "NSNumber.h"

std::shared_ptr<NSDictionary> CMTimeCopyAsDictionary(CMTime time) {
    return NSDictionary::make({{"value", NSNumber::make(static_cast<long long>(time.value))},
                               {"timescale", NSNumber::make(static_cast<int>(time.timescale))},
                               {"flags", NSNumber::make(static_cast<unsigned>(time.flags))},
                               {"epoch", NSNumber::make(static_cast<long long>(time.epoch))}});
}

std::shared_ptr<NSDictionary> CMTimeRangeCopyAsDictionary(CMTimeRange range) {
    return NSDictionary::make({{"start", CMTimeCopyAsDictionary(range.start)}, {"duration", CMTimeCopyAsDictionary(range.duration)}});
}
