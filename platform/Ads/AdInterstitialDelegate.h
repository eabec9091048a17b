#pragma once
// What an interstitial tells its delegate; every method is optional.
#include <memory>

class AdInterstitial;
class NSError;

class AdInterstitialDelegate {
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(AdInterstitial*) {}
    virtual void interstitialDidFailToReceiveAdWithError(AdInterstitial*, const std::shared_ptr<NSError>&) {}
    virtual void interstitialWillPresentScreen(AdInterstitial*) {}
    virtual void interstitialWillDismissScreen(AdInterstitial*) {}
    virtual void interstitialDidDismissScreen(AdInterstitial*) {}
};
