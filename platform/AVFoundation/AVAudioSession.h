#pragma once
// The app's audio session: the category it asked for. A test switch makes setting the
// category fail, as it can on the device.
#include <memory>
#include <mutex>
#include <string>

#include "NSError.h"

inline const char* const AVAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline const char* const AVAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline const char* const AVAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";

class AVAudioSession : public NSObject {
public:
    static std::shared_ptr<AVAudioSession> sharedInstance();
    // Keeps the category; NO with an error while failing is switched on.
    bool setCategoryError(const std::string& category, std::shared_ptr<NSError>* error);
    std::string category() const;

    // Tests only: every later setCategoryError fails (or works again).
    void setFailsForTesting(bool fails);

    std::string className() const override { return "AVAudioSession"; }

private:
    mutable std::mutex mutex_;
    std::string category_ = AVAudioSessionCategorySoloAmbient;
    bool fails_ = false;
};
