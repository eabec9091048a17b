#pragma once
// Whether FFmpeg can play a media file: the file opens and the first frames of its audio (or
// video) stream decode. Also tells the file's duration and whether it has a video track.
#include <string>

class MediaDecodeCheck {
public:
    struct Result {
        bool opened = false;         // a container FFmpeg reads, with at least one stream
        bool audioDecodes = false;   // the first frames of the best audio stream decode
        bool videoDecodes = false;   // the first frame of the best video stream decodes
        bool hasVideo = false;       // a video track (not a cover picture)
        double duration = 0;         // seconds; 0 when unknown
    };
    // Nothing but regular files is opened. Bounded: a few hundred packets at most are read.
    static Result check(const std::string& hostPath);
};
