/*
 * Turns a photo URL into an asset on the library's serial queue. A request passes the hold switch
 * first, then the denial flag, then the lookup, and calls at most one of its two blocks. Both
 * switches are shared by all libraries of the process.
 */
#include "ALAssetsLibrary.h"

#include <atomic>

#include "DCIMPhotos.h"
#include "HoldSwitch.h"
#include "NSURL.h"

namespace {
std::atomic<bool> denied{false};

HoldSwitch& hold() {
    static HoldSwitch answers;
    return answers;
}
}  // namespace

ALAssetsLibrary::ALAssetsLibrary() {
    queue_ = DispatchQueue::createSerial("com.apple.assetslibrary");
    queue_->setTarget(DispatchQueue::global(DispatchQueue::Priority::Default));
}

void ALAssetsLibrary::setDeniesAccess(bool denies) { denied = denies; }
void ALAssetsLibrary::setHoldsAnswers(bool holds) { hold().set(holds); }

void ALAssetsLibrary::assetForURLResultBlockFailureBlock(const std::shared_ptr<NSURL>& url, ResultBlock result,
                                                          FailureBlock failure) {
    auto self = this->self<ALAssetsLibrary>();
    queue_->async([self, url, result = std::move(result), failure = std::move(failure)] {
        int token = 0;
        hold().waitWhileOn(&token, [] { return false; });
        // Read after the wait, so a denial set while requests are held still applies to them.
        if (denied) {
            if (failure)
                failure(NSError::make(ALAssetsLibraryErrorDomain, ALAssetsLibraryAccessUserDeniedError, "User denied access"));
            return;
        }
        auto path = DCIMPhotos::photoPathForURL(url);
        if (result) result(path ? std::make_shared<ALAsset>(*path, url) : nullptr);
    });
}
