/*
 * Turns the newest registered player into one JSON text. Audio and movie players have different
 * interfaces, so each is read through its own accessors and passed to one helper that gives both
 * records the same keys.
 */
#include "PlaybackRecord.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "AVAudioPlayer.h"
#include "MPMoviePlayerController.h"
#include "PlayerRegistry.h"

namespace {
// Rounds to three decimals: 1.23456 becomes 1234.56, then 1235, then 1.235.
double milliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

nlohmann::json recordOf(const std::string& kind, const std::shared_ptr<NSURL>& url, bool playing, double position,
                        double duration, bool fullscreen, bool video) {
    nlohmann::json record;
    record["player"] = kind;
    record["url"] = url ? url->absoluteString() : "";
    record["playing"] = playing;
    record["position"] = milliseconds(position);
    record["duration"] = milliseconds(duration);
    record["fullscreen"] = fullscreen;
    record["video"] = video;
    // A path appears only while a file URL plays; a paused player or a remote URL gives null.
    record["media"] = playing && url && url->isFileURL() ? nlohmann::json(url->path()) : nlohmann::json(nullptr);
    return record;
}
}  // namespace

std::string PlaybackRecord::json() {
    auto newest = PlayerRegistry::newest();
    // With no player, both casts yield null and the result is the text "null".
    if (auto audio = std::dynamic_pointer_cast<AVAudioPlayer>(newest))
        return recordOf("audio", audio->url(), audio->isPlaying(), audio->currentTime(), audio->duration(), false, audio->hasVideo())
            .dump();
    if (auto movie = std::dynamic_pointer_cast<MPMoviePlayerController>(newest))
        return recordOf("movie", movie->contentURL(), movie->playbackState() == MPMoviePlaybackStatePlaying,
                        movie->currentPlaybackTime(), movie->duration(), movie->isFullscreen(), movie->hasVideo())
            .dump();
    return "null";
}
