#pragma once
// Times and time ranges as dictionaries, the form property lists and messages carry: a time is
// {"value", "timescale", "flags", "epoch"}, a range {"start", "duration"}.
#include <memory>

#include "CMTimeRange.h"
#include "NSDictionary.h"

std::shared_ptr<NSDictionary> CMTimeCopyAsDictionary(CMTime time);
// The allocator argument of the platform's call has no counterpart here.
std::shared_ptr<NSDictionary> CMTimeRangeCopyAsDictionary(CMTimeRange range);
