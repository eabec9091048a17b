#pragma once
// Tracks and duration of a media file, read with libavformat. Pictures that a file carries as
// its artwork (attached pictures, which libavformat lists as video streams) are not tracks.
#include <string>
#include <vector>

#include "CMTime.h"
#include "MediaContainer.h"

class MediaProbe {
public:
    struct Track {
        int trackID = 0;
        std::string mediaType;   // AVMediaTypeVideo, AVMediaTypeAudio, ...
    };
    struct Result {
        bool readable = false;
        CMTime duration = kCMTimeInvalid;
        std::vector<Track> tracks;
    };
    // Nothing but regular files is opened; a file that cannot be read gives no tracks and an
    // invalid duration.
    static Result probe(const std::string& hostPath);
    static Result probe(const std::string& hostPath, MediaContainer::Kind kind);
    // The demuxers that may open a media file (a libavformat format whitelist).
    static const char* demuxers();
};
