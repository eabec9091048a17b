/*
 * Keeps one category for the whole process behind a mutex, which guards the test switch too, so
 * calls may come from several threads.
 */
#include "AVAudioSession.h"

std::shared_ptr<AVAudioSession> AVAudioSession::sharedInstance() {
    static auto session = std::make_shared<AVAudioSession>();
    return session;
}

bool AVAudioSession::setCategoryError(const std::string& category, std::shared_ptr<NSError>* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failing call leaves the earlier category in place.
    if (fails_) {
        // AVAudioSessionErrorCodeCannotStartPlaying ('!pla').
        if (error) *error = NSError::make("NSOSStatusErrorDomain", 561015905, "The audio session category cannot be set.");
        return false;
    }
    category_ = category;
    // Success clears an error left from an earlier call.
    if (error) *error = nullptr;
    return true;
}

std::string AVAudioSession::category() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

void AVAudioSession::setFailsForTesting(bool fails) {
    std::lock_guard<std::mutex> lock(mutex_);
    fails_ = fails;
}
