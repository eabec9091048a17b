#include "BannerAdController.h"

#include <algorithm>
#include <mutex>

#include "AdNetwork.h"
#include "AdRecord.h"
#include "NSError.h"
#include "NSLog.h"
#include "UIScreen.h"

namespace {
std::mutex settingMutex;
std::string& bannerSetting() {
    static std::string identifier;
    return identifier;
}
}  // namespace

std::shared_ptr<BannerAdController> BannerAdController::sharedInstance() {
    // Held by whoever uses it (the application delegate, for the life of the process); a new
    // one is made only when none is alive.
    static std::weak_ptr<BannerAdController> shared;
    if (auto controller = shared.lock()) return controller;
    auto controller = std::make_shared<BannerAdController>();
    controller->init();
    shared = controller;
    AdRecord::noteBannerController(controller);
    return controller;
}

std::string BannerAdController::bannerAdUnitID() {
    std::lock_guard<std::mutex> lock(settingMutex);
    return bannerSetting();
}

void BannerAdController::setBannerAdUnitID(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(settingMutex);
    bannerSetting() = identifier;
}

std::shared_ptr<BannerAdController> BannerAdController::wrapContentController(const std::shared_ptr<UIViewController>& content) {
    auto self = this->self<BannerAdController>();
    if (content == content_ || content.get() == this) return self;
    if (content_) {
        if (isShown()) content_->disappear(false);
        if (content_->isViewLoaded()) content_->view()->removeFromSuperview();
        content_->removeFromParentViewController();
    }
    content_ = content;
    if (content_) {
        addChildViewController(content_);
        if (isViewLoaded()) layout();
        if (isShown()) content_->appear(false);
    }
    return self;
}

void BannerAdController::setBannerPosition(const std::string& position) {
    if (position != "bottom" && position != "top") {
        NSLog("Unknown banner position %@", position);
        return;
    }
    position_ = position;
    if (isViewLoaded()) layout();
}

std::shared_ptr<AdRequest> BannerAdController::adRequest() {
    if (!request_) request_ = AdRequest::request();
    return request_;
}

void BannerAdController::restoreBannerForNetwork(const std::string& network) {
    if (network != AdNetwork::kName) {
        NSLog("Unknown ad network %@", network);
        return;
    }
    if (banner_) banner_->removeFromSuperview();
    banner_ = AdBannerView::make();
    banner_->setAdUnitID(bannerAdUnitID());
    banner_->setRootViewController(self<BannerAdController>());
    banner_->setDelegate(self<BannerAdController>());
    banner_->setHidden(true);
    if (isViewLoaded()) layout();
    banner_->loadRequest(adRequest());
}

void BannerAdController::loadView() {
    auto view = UIView::make(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    layout();
}

void BannerAdController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    layout();
}

void BannerAdController::layout() {
    auto container = view();
    CGRect b = container->bounds();
    double bannerHeight = isBannerShowing() ? AdBannerView::kHeight : 0;
    if (content_) {
        auto content = content_->view();
        double top = position_ == "top" ? bannerHeight : 0;
        content->setFrame(CGRectMake(0, top, b.size.width, std::max(0.0, b.size.height - bannerHeight)));
        if (content->superview() != container) container->insertSubviewAtIndex(content, 0);
    }
    if (banner_) {
        double y = position_ == "top" ? 0 : b.size.height - AdBannerView::kHeight;
        banner_->setFrame(CGRectMake((b.size.width - AdBannerView::kWidth) / 2, y, AdBannerView::kWidth, AdBannerView::kHeight));
        if (banner_->superview() != container) container->addSubview(banner_);
    }
}

void BannerAdController::adViewDidReceiveAd(AdBannerView* view) {
    if (view != banner_.get()) return;
    banner_->setHidden(false);
    if (isViewLoaded()) layout();
}

void BannerAdController::adViewDidFailToReceiveAdWithError(AdBannerView* view, const std::shared_ptr<NSError>& error) {
    if (view != banner_.get()) return;
    NSLog("The banner has no ad: %@", error ? error->localizedDescription() : std::string());
    banner_->setHidden(true);
    if (isViewLoaded()) layout();
}
