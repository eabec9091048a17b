#pragma once
// The screen's record "playback": the player made last that still exists, audio player or
// built-in movie player; null while there is none.
#include <string>

class PlaybackRecord {
public:
    // {"player": "audio"|"movie", "url", "playing", "position", "duration" (seconds, to the
    // millisecond), "fullscreen", "video", "media" (the file's device path while it plays,
    // else null)}, or null.
    static std::string json();
};
