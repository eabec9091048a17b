#pragma once
// Everything of the AVFoundation stand-in.
#include "AVAsset.h"
#include "AVAssetExportSession.h"
#include "AVAssetTrack.h"
#include "AVMediaFormat.h"
#include "AVMetadataFormat.h"
#include "AVMetadataItem.h"
#include "AVURLAsset.h"
#include "CMTime.h"
#include "CMTimeRange.h"
