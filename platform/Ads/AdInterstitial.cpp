/*
 * Takes a full-screen ad through its single use: request, arrival, presentation and closing. The
 * callback of loadRequest stores the creative, which makes isReady() true; presenting sets
 * hasBeenUsed_, which makes it false for good. The delegate hears of each step.
 */
#include "AdInterstitial.h"

#include "AdInterstitialViewController.h"
#include "AdNetwork.h"
#include "AdRecord.h"
#include "AdRequest.h"
#include "NSError.h"
#include "NSLog.h"
#include "UINavigationController.h"

std::shared_ptr<AdInterstitial> AdInterstitial::initWithAdUnitID(const std::string& adUnitID) {
    auto interstitial = std::make_shared<AdInterstitial>();
    interstitial->adUnitID_ = adUnitID;
    AdRecord::noteInterstitial(interstitial);
    return interstitial;
}

// close() leaves screen_ set, so the pointer alone does not tell whether the ad is up.
bool AdInterstitial::isShowing() const { return screen_ && screen_->presentingViewController(); }

void AdInterstitial::loadRequest(const std::shared_ptr<AdRequest>& request) {
    // requested_ is not reset, even after a failure, so another try takes a new object.
    if (!request || requested_) return;
    requested_ = true;
    std::weak_ptr<AdInterstitial> weak = self<AdInterstitial>();
    AdNetwork::load("interstitial", adUnitID_, [weak](const std::string& creative, std::shared_ptr<NSError> error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            self->failed_ = true;
            if (auto delegate = self->delegate()) delegate->interstitialDidFailToReceiveAdWithError(self.get(), error);
            return;
        }
        self->creative_ = creative;
        if (auto delegate = self->delegate()) delegate->interstitialDidReceiveAd(self.get());
    });
}

void AdInterstitial::presentFromRootViewController(const std::shared_ptr<UIViewController>& controller) {
    if (!controller) return;
    if (!isReady()) {
        NSLog("Cannot present the interstitial: %@", std::string(hasBeenUsed_ ? "it has been shown already" : "no ad has arrived"));
        return;
    }
    // Set before the delegate is called, so that presenting again from within that call is
    // refused.
    hasBeenUsed_ = true;
    auto ad = std::make_shared<AdInterstitialViewController>();
    ad->initWithInterstitial(self<AdInterstitial>(), creative_);
    screen_ = UINavigationController::make(ad);
    screen_->setTitle(ad->title());
    if (auto delegate = this->delegate()) delegate->interstitialWillPresentScreen(this);
    controller->presentViewControllerAnimatedCompletion(screen_, true);
}

void AdInterstitial::close() {
    if (!isShowing()) return;
    // The delegate may let go of the last reference to this ad in either call, and the members are
    // still needed after the first.
    auto keep = self<AdInterstitial>();
    if (auto delegate = this->delegate()) delegate->interstitialWillDismissScreen(this);
    auto screen = screen_;
    screen->dismissViewControllerAnimatedCompletion(true);
    // The delegate is fetched anew because the first call may have replaced or released it.
    if (auto delegate = this->delegate()) delegate->interstitialDidDismissScreen(this);
}
