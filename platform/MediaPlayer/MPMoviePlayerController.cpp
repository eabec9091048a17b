/*
 * Runs a movie player as a small state machine whose position comes from the process clock, not
 * from decoded frames. Playing starts a run-loop timer for the time that is left, and that timer
 * marks the end of the file. While playing, the position is offset_ plus the time since
 * startedAt_; otherwise it is offset_ alone. Pausing or stopping therefore has to store the
 * position and cancel the timer. Queued blocks and timers hold the player weakly, so they do not
 * keep it alive.
 */
#include "MPMoviePlayerController.h"

#include <algorithm>

#include "Clock.h"
#include "Device.h"
#include "DispatchQueue.h"
#include "MPMoviePlayerView.h"
#include "MediaDecodeCheck.h"
#include "NSDictionary.h"
#include "NSError.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSRunLoop.h"
#include "PlayerRegistry.h"

namespace {
std::weak_ptr<MPMoviePlayerController> fullscreenNow;
}  // namespace

MPMoviePlayerController::~MPMoviePlayerController() { cancelTimer(); }

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::initWithContentURL(const std::shared_ptr<NSURL>& url) {
    auto player = std::make_shared<MPMoviePlayerController>();
    player->contentURL_ = url;
    // PlaybackRecord finds the newest player through this registry.
    PlayerRegistry::add(player);
    return player;
}

std::shared_ptr<UIView> MPMoviePlayerController::view() {
    // The player owns the view and the view refers back weakly, so the two do not keep each other
    // alive.
    if (!view_) view_ = std::make_shared<MPMoviePlayerView>(std::static_pointer_cast<MPMoviePlayerController>(shared_from_this()));
    return view_;
}

void MPMoviePlayerController::setFullscreenAnimated(bool fullscreen, bool) {
    fullscreen_ = fullscreen;
    auto self = std::static_pointer_cast<MPMoviePlayerController>(shared_from_this());
    if (fullscreen) fullscreenNow = self;
    else if (fullscreenNow.lock() == self) fullscreenNow.reset();
}

std::shared_ptr<MPMoviePlayerController> MPMoviePlayerController::fullscreenPlayer() {
    auto player = fullscreenNow.lock();
    return player && player->fullscreen_ ? player : nullptr;
}

void MPMoviePlayerController::prepareToPlay() {
    if (prepared_) return;
    // Set before the checks, so a file is examined once even when it fails. A missing, non-file or
    // empty URL leaves playable_ false, and play() then reports the error.
    prepared_ = true;
    if (!contentURL_ || !contentURL_->isFileURL() || contentURL_->path().empty()) return;
    auto check = MediaDecodeCheck::check(Device::shared().hostPath(contentURL_->path()));
    playable_ = check.audioDecodes || check.videoDecodes;
    hasVideo_ = check.hasVideo;
    duration_ = playable_ ? check.duration : 0;
}

double MPMoviePlayerController::currentPlaybackTime() const {
    if (state_ != MPMoviePlaybackStatePlaying) return offset_;
    // With duration 10, offset 4 and a start at 100, the clock at 103 gives 7 and at 108 gives 10,
    // not 12. A clock reading before the start counts as no time passed.
    return std::min(duration_, offset_ + std::max(0.0, Clock::shared().now() - startedAt_));
}

void MPMoviePlayerController::play() {
    prepareToPlay();
    if (state_ == MPMoviePlaybackStatePlaying) return;
    std::weak_ptr<MPMoviePlayerController> weak = std::static_pointer_cast<MPMoviePlayerController>(shared_from_this());
    if (!playable_) {
        // Queued, so that the caller of play() can still add its observer after the call. The
        // state stays as it was.
        DispatchQueue::main()->async([weak] {
            if (auto player = weak.lock()) player->finish(MPMovieFinishReasonPlaybackError);
        });
        return;
    }
    // A player that reached its end starts over; one paused at 4 of 10 seconds goes on with a
    // timer of 6.
    if (offset_ >= duration_) offset_ = 0;
    state_ = MPMoviePlaybackStatePlaying;
    startedAt_ = Clock::shared().now();
    timer_ = NSRunLoop::main()->addTimer(duration_ - offset_, [weak] {
        if (auto player = weak.lock()) {
            // The timer has fired, so its number is forgotten. All state is settled before
            // finish() posts, because an observer may call play() again from the notification.
            player->timer_ = 0;
            player->offset_ = player->duration_;
            player->state_ = MPMoviePlaybackStateStopped;
            player->finish(MPMovieFinishReasonPlaybackEnded);
        }
    });
}

void MPMoviePlayerController::pause() {
    if (state_ != MPMoviePlaybackStatePlaying) return;
    // Must come before the state changes: once the player is not playing, currentPlaybackTime()
    // returns the old offset_.
    offset_ = currentPlaybackTime();
    state_ = MPMoviePlaybackStatePaused;
    cancelTimer();
}

void MPMoviePlayerController::stop() {
    if (state_ == MPMoviePlaybackStatePlaying) offset_ = currentPlaybackTime();
    state_ = MPMoviePlaybackStateStopped;
    cancelTimer();
}

std::string MPMoviePlayerController::done() {
    if (!fullscreen_) return "the player is not full screen";
    setFullscreen(false);
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerDidExitFullscreenNotification, shared_from_this());
    return "";
}

void MPMoviePlayerController::viewLeftWindow() {
    if (fullscreen_) setFullscreen(false);
}

void MPMoviePlayerController::finish(MPMovieFinishReason reason) {
    auto info = NSDictionary::make({{MPMoviePlayerPlaybackDidFinishReasonUserInfoKey, NSNumber::make(static_cast<long long>(reason))}});
    if (reason == MPMovieFinishReasonPlaybackError)
        info->setObject(NSError::make("AVFoundationErrorDomain", -11828, "Cannot Open"), "error");
    NSNotificationCenter::defaultCenter()->postNotificationName(MPMoviePlayerPlaybackDidFinishNotification, shared_from_this(), info);
}

void MPMoviePlayerController::cancelTimer() {
    if (timer_ == 0) return;
    NSRunLoop::main()->cancelTimer(timer_);
    timer_ = 0;
}
