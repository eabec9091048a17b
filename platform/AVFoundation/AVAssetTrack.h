#pragma once
// One track of an asset: its identifier and media type.
#include <string>

#include "NSObject.h"

class AVAssetTrack : public NSObject {
public:
    AVAssetTrack(int trackID, std::string mediaType) : trackID_(trackID), mediaType_(std::move(mediaType)) {}
    int trackID() const { return trackID_; }
    const std::string& mediaType() const { return mediaType_; }
    std::string className() const override { return "AVAssetTrack"; }

private:
    int trackID_;
    std::string mediaType_;
};
