#pragma once
// The banner-ad controller: a container that shows the controller it wraps above (or below)
// one banner ad. The shared instance wraps the app's root screen and is made the window's
// root; once the banner is restored for the network it asks for an ad, and the banner takes
// its place at the chosen edge when one has arrived (until then, and after a failure, the
// wrapped screen has the whole window).
#include <memory>
#include <string>

#include "AdBannerView.h"
#include "AdRequest.h"
#include "UIViewController.h"

class BannerAdController : public UIViewController, public AdBannerViewDelegate {
public:
    // The shared instance (made when none is alive).
    static std::shared_ptr<BannerAdController> sharedInstance();

    // The banner's ad-unit identifier, a setting of the process that the banner takes when it
    // is made ("" when the app has none).
    static std::string bannerAdUnitID();
    static void setBannerAdUnitID(const std::string& identifier);

    // Wraps that controller (replacing the one wrapped before); answers this controller.
    std::shared_ptr<BannerAdController> wrapContentController(const std::shared_ptr<UIViewController>& content);
    std::shared_ptr<UIViewController> contentController() const { return content_; }

    // "bottom" or "top"; anything else is refused with a log line.
    const std::string& bannerPosition() const { return position_; }
    void setBannerPosition(const std::string& position);

    // Makes the banner for that network (a new one each time, with the setting's identifier),
    // puts it in place and loads it with the controller's request. An unknown network gets no
    // banner.
    void restoreBannerForNetwork(const std::string& network);
    std::shared_ptr<AdBannerView> bannerView() const { return banner_; }
    // The request the controller's ads are loaded with (made once).
    std::shared_ptr<AdRequest> adRequest();
    // The banner has an ad and shows it.
    bool isBannerShowing() const { return banner_ && banner_->hasAd() && !banner_->isHidden(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void adViewDidReceiveAd(AdBannerView* view) override;
    void adViewDidFailToReceiveAdWithError(AdBannerView* view, const std::shared_ptr<NSError>& error) override;

    std::string className() const override { return "BannerAdController"; }

protected:
    std::shared_ptr<UIViewController> shownChild() const override { return content_; }

private:
    // Puts the content's view and the banner in this controller's view.
    void layout();
    std::shared_ptr<UIViewController> content_;
    std::shared_ptr<AdBannerView> banner_;
    std::shared_ptr<AdRequest> request_;
    std::string position_ = "top";
};
