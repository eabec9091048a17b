#pragma once
// The ad network of this stand-in: no traffic leaves the device. An ad is a creative of the
// app bundle's "Ads.bundle" that "arrives" kLoadDelay seconds after it is asked for (on the
// clock), unless there is nothing to show: no ad-unit identifier, no creative, or the user
// default "AdsNoFill" set to YES.
#include <functional>
#include <memory>
#include <string>

class NSError;

class AdNetwork {
public:
    static constexpr const char* kName = "Velmora Ads";
    static constexpr double kLoadDelay = 1.0;
    static constexpr const char* kNoFillDefaultsKey = "AdsNoFill";
    static constexpr const char* kErrorDomain = "AdErrorDomain";
    enum ErrorCode : long { kNoAdUnit = 1, kNoFill = 2 };

    // The creative's device path for a kind of ad ("banner", "interstitial"); "" when the app
    // bundle has none.
    static std::string creativePath(const std::string& kind);
    // Asks for an ad of that kind on the main queue: after the delay, done gets the creative's
    // path, or an empty path and the error.
    static void load(const std::string& kind, const std::string& adUnitID,
                     std::function<void(const std::string& creative, std::shared_ptr<NSError> error)> done);
};
