#pragma once
// What a banner view tells its delegate; every method is optional.
#include <memory>

class AdBannerView;
class NSError;

class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(AdBannerView*) {}
    virtual void adViewDidFailToReceiveAdWithError(AdBannerView*, const std::shared_ptr<NSError>&) {}
};
