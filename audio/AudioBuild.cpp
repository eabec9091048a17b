#include "AudioBuild.h"

#include <mutex>

void AudioBuild::load() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Each category registers its methods here as it is added.
    });
}
