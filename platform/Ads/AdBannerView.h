#pragma once
// A banner ad: a 320 by 50 point view for one ad unit. loadRequest asks the network for an ad;
// once one has arrived the view shows its creative.
#include <memory>
#include <string>

#include "AdBannerViewDelegate.h"
#include "UIImageView.h"
#include "UIView.h"

class AdRequest;
class UIViewController;

class AdBannerView : public UIView {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 50;

    using UIView::UIView;
    static std::shared_ptr<AdBannerView> make(CGRect frame = CGRectMake(0, 0, kWidth, kHeight));

    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(const std::string& identifier) { adUnitID_ = identifier; }
    std::shared_ptr<AdBannerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AdBannerViewDelegate>& delegate) { delegate_ = delegate; }
    // The controller that presents what a tap on the ad opens (held weakly).
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller) { rootViewController_ = controller; }

    // Asks for an ad; a request made while one is on its way replaces nothing and is ignored.
    void loadRequest(const std::shared_ptr<AdRequest>& request);
    bool isLoading() const { return loading_; }
    bool hasAd() const { return !creative_.empty(); }
    // The device path of the creative shown ("" before an ad has arrived).
    const std::string& creativePath() const { return creative_; }
    std::shared_ptr<UIImageView> imageView() const { return imageView_; }

    std::string className() const override { return "AdBannerView"; }

private:
    std::string adUnitID_;
    std::weak_ptr<AdBannerViewDelegate> delegate_;
    std::weak_ptr<UIViewController> rootViewController_;
    bool loading_ = false;
    std::string creative_;
    std::shared_ptr<UIImageView> imageView_;
};
