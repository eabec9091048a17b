#pragma once
// A MIME library stream that reads an NSData in place (a mapped file stays mapped). A read of
// bytes the file behind a mapping no longer holds fails instead of touching the lost pages.
#include <gmime/gmime.h>

#include <memory>

class NSData;

// A new stream (the caller owns the reference); *failed becomes true when a read fails.
GMimeStream* mappedDataStreamNew(const std::shared_ptr<NSData>& data, bool* failed);
