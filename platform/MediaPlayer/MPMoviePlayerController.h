#pragma once
// The built-in movie player: plays a file's video and audio in a view of its own, full screen
// when asked. It plays what FFmpeg can decode a first frame of, audio or video. A file it
// cannot play makes it post the finish notification with reason 1 (playback error) and an
// "error" entry, on the main queue after play returns; the end of the file posts reason 0 and
// leaves it full screen. Full screen covers the screen like a modal presentation (the screens
// beneath get no appearance calls) until Done (the did-exit notification; playback goes on
// until stopped), setFullscreen NO, or the player's view leaving its window (no
// notification). The position moves with the process clock. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "NSURL.h"
#include "UIView.h"

inline const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
inline const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
inline const char* const MPMoviePlayerWillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
inline const char* const MPMoviePlayerPlaybackDidFinishReasonUserInfoKey = "MPMoviePlayerPlaybackDidFinishReasonUserInfoKey";

enum MPMovieFinishReason : long {
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

enum MPMoviePlaybackState : long {
    MPMoviePlaybackStateStopped = 0,
    MPMoviePlaybackStatePlaying = 1,
    MPMoviePlaybackStatePaused = 2,
};

class MPMoviePlayerController : public NSObject {
public:
    MPMoviePlayerController() = default;
    ~MPMoviePlayerController() override;
    static std::shared_ptr<MPMoviePlayerController> initWithContentURL(const std::shared_ptr<NSURL>& url);

    std::shared_ptr<NSURL> contentURL() const { return contentURL_; }
    // The player's view (made on first use).
    std::shared_ptr<UIView> view();

    bool isFullscreen() const { return fullscreen_; }
    void setFullscreenAnimated(bool fullscreen, bool animated);
    void setFullscreen(bool fullscreen) { setFullscreenAnimated(fullscreen, false); }

    void prepareToPlay();
    void play();
    void pause();
    void stop();
    MPMoviePlaybackState playbackState() const { return state_; }
    double currentPlaybackTime() const;
    double duration() const { return duration_; }
    // The file has a video track.
    bool hasVideo() const { return hasVideo_; }

    // The user taps Done on the full-screen player: it leaves full screen and posts the
    // did-exit notification. Answers "" when done, else why it cannot apply.
    std::string done();
    // The player that is full screen now, if any.
    static std::shared_ptr<MPMoviePlayerController> fullscreenPlayer();

    std::string className() const override { return "MPMoviePlayerController"; }

private:
    friend class MPMoviePlayerView;
    void viewLeftWindow();
    void finish(MPMovieFinishReason reason);
    void cancelTimer();

    std::shared_ptr<NSURL> contentURL_;
    std::shared_ptr<UIView> view_;
    bool prepared_ = false;
    bool playable_ = false;
    bool hasVideo_ = false;
    double duration_ = 0;
    bool fullscreen_ = false;
    MPMoviePlaybackState state_ = MPMoviePlaybackStateStopped;
    double offset_ = 0;
    double startedAt_ = 0;
    uint64_t timer_ = 0;
};
