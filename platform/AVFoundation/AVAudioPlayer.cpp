/*
 * Plays a file by the clock alone: a position is an offset plus the time run since the start, and
 * one run loop timer marks the end. A player exists only once its audio has been checked to
 * decode, and is then registered. Starting, stopping and seeking keep the offset, the start time
 * and the timer in step.
 */
#include "AVAudioPlayer.h"

#include <algorithm>

#include "Clock.h"
#include "Device.h"
#include "MediaContainer.h"
#include "MediaDecodeCheck.h"
#include "NSString.h"
#include "PlayerRegistry.h"
#include "NSRunLoop.h"

namespace {
// The error the platform gives for a file it cannot play (kAudioFileUnsupportedFileTypeError,
// or a missing file's).
std::shared_ptr<NSError> openError(const std::shared_ptr<NSURL>& url, bool exists) {
    // A nil URL gives an empty path here, so the error can still be built.
    auto info = NSDictionary::make({{NSFilePathErrorKey, NSString::make(url ? url->path() : std::string())}});
    return std::make_shared<NSError>("NSOSStatusErrorDomain", exists ? 1954115647 : -43, info);
}
}  // namespace

AVAudioPlayer::~AVAudioPlayer() { cancelTimer(); }

std::shared_ptr<AVAudioPlayer> AVAudioPlayer::initWithContentsOfURLError(const std::shared_ptr<NSURL>& url,
                                                                         std::shared_ptr<NSError>* error) {
    MediaDecodeCheck::Result check;
    bool exists = false;
    if (url && url->isFileURL() && !url->path().empty()) {
        std::string host = Device::shared().hostPath(url->path());
        exists = MediaContainer::isRegularFile(host);
        if (exists) check = MediaDecodeCheck::check(host);
    }
    if (!check.audioDecodes) {
        // exists tells a file that is there but does not decode from one that is not there.
        if (error) *error = openError(url, exists);
        return nullptr;
    }
    auto player = std::make_shared<AVAudioPlayer>();
    player->url_ = url;
    player->duration_ = check.duration;
    player->hasVideo_ = check.hasVideo;
    if (error) *error = nullptr;
    PlayerRegistry::add(player);
    return player;
}

double AVAudioPlayer::currentTime() const {
    // While stopped, the offset is the position. While playing, offset 3, start 10 and clock 12.5
    // give 5.5, cut to 5 for a 5 second file; a clock set back never lowers it below the offset.
    if (!playing_) return offset_;
    return std::min(duration_, offset_ + std::max(0.0, Clock::shared().now() - startedAt_));
}

void AVAudioPlayer::setCurrentTime(double seconds) {
    bool wasPlaying = playing_;
    // Stopping and starting again replaces the timer, whose length was set for the old position.
    if (wasPlaying) stop();
    offset_ = std::clamp(seconds, 0.0, duration_);
    if (wasPlaying) play();
}

bool AVAudioPlayer::play() {
    if (playing_) return true;
    if (offset_ >= duration_) offset_ = 0;
    playing_ = true;
    startedAt_ = Clock::shared().now();
    // The timer holds the player weakly, so a playing player can still be released.
    std::weak_ptr<AVAudioPlayer> weak = std::static_pointer_cast<AVAudioPlayer>(shared_from_this());
    timer_ = NSRunLoop::main()->addTimer(duration_ - offset_, [weak] {
        if (auto player = weak.lock()) player->finish();
    });
    return true;
}

void AVAudioPlayer::pause() { stop(); }

void AVAudioPlayer::stop() {
    if (!playing_) return;
    // This must come before playing_ is cleared, or currentTime would return the old offset.
    offset_ = currentTime();
    playing_ = false;
    cancelTimer();
}

void AVAudioPlayer::finish() {
    // The timer has fired, so its number is forgotten and not cancelled later.
    timer_ = 0;
    if (!playing_) return;
    playing_ = false;
    offset_ = duration_;
    auto self = shared_from_this();   // the delegate may replace the player it is told about
    if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlayingSuccessfully(this, true);
}

void AVAudioPlayer::cancelTimer() {
    if (timer_ == 0) return;
    NSRunLoop::main()->cancelTimer(timer_);
    timer_ = 0;
}
