#pragma once
// The audio player: plays one file's audio. It is made only for a file whose audio FFmpeg can
// open and decode. No sound leaves the process: while it plays, the position moves with the
// process clock; at the end it stops by itself and tells its delegate, on the main thread. A
// player that is released stops. Main thread only.
#include <cstdint>
#include <memory>

#include "NSError.h"
#include "NSURL.h"

class AVAudioPlayer;

class AVAudioPlayerDelegate {
public:
    virtual ~AVAudioPlayerDelegate() = default;
    virtual void audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer*, bool) {}
};

class AVAudioPlayer : public NSObject {
public:
    AVAudioPlayer() = default;
    ~AVAudioPlayer() override;
    // Nil, with the error, when the file is missing, is not a regular file, or has no audio
    // that decodes.
    static std::shared_ptr<AVAudioPlayer> initWithContentsOfURLError(const std::shared_ptr<NSURL>& url,
                                                                     std::shared_ptr<NSError>* error);

    bool prepareToPlay() { return true; }
    // Plays from the current position (from the start after the end). Answers YES.
    bool play();
    void pause();
    // Stops; the position stays where it was.
    void stop();
    bool isPlaying() const { return playing_; }
    std::shared_ptr<NSURL> url() const { return url_; }
    // Not retained.
    std::shared_ptr<AVAudioPlayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AVAudioPlayerDelegate>& delegate) { delegate_ = delegate; }
    // Seconds.
    double currentTime() const;
    void setCurrentTime(double seconds);
    double duration() const { return duration_; }
    // The file also has a video track.
    bool hasVideo() const { return hasVideo_; }

    std::string className() const override { return "AVAudioPlayer"; }

private:
    void finish();
    void cancelTimer();

    std::shared_ptr<NSURL> url_;
    std::weak_ptr<AVAudioPlayerDelegate> delegate_;
    double duration_ = 0;
    bool hasVideo_ = false;
    bool playing_ = false;
    double offset_ = 0;       // the position when playing last started or stopped
    double startedAt_ = 0;    // the clock's time when playing last started
    uint64_t timer_ = 0;
};
