#pragma once
// The photo library (the device's DCIM folder, see DCIMPhotos). Each library answers on a queue
// of its own, never the main one, once per request; an answer counts as work in hand until it
// has run.
#include <functional>
#include <memory>

#include "ALAsset.h"
#include "DispatchQueue.h"
#include "NSError.h"

inline const char* const ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
enum : long long { ALAssetsLibraryAccessUserDeniedError = -3311 };

class ALAssetsLibrary : public NSObject {
public:
    using ResultBlock = std::function<void(const std::shared_ptr<ALAsset>& asset)>;
    using FailureBlock = std::function<void(const std::shared_ptr<NSError>& error)>;

    ALAssetsLibrary();
    // Answers the asset, or nil when the URL names no photo (or the photo is gone); when access is
    // denied, the failure block with ALAssetsLibraryAccessUserDeniedError instead.
    void assetForURLResultBlockFailureBlock(const std::shared_ptr<NSURL>& url, ResultBlock result, FailureBlock failure);

    // Test switches: every request is refused as the user's choice; every answer waits (no work
    // in hand meanwhile) until the switch goes off.
    static void setDeniesAccess(bool denies);
    static void setHoldsAnswers(bool holds);

    std::string className() const override { return "ALAssetsLibrary"; }

private:
    std::shared_ptr<DispatchQueue> queue_;
};
