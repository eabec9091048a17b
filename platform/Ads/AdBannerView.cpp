/*
 * Loads a creative for the banner and shows it in an image view that is made on the first success
 * and reused afterwards. loading_ is set before the network call and cleared in its callback, so
 * one request runs at a time and a new one may follow either outcome.
 */
#include "AdBannerView.h"

#include "AdNetwork.h"
#include "AdRequest.h"
#include "NSError.h"

std::shared_ptr<AdBannerView> AdBannerView::make(CGRect frame) { return std::make_shared<AdBannerView>(frame); }

void AdBannerView::loadRequest(const std::shared_ptr<AdRequest>& request) {
    if (!request || loading_) return;
    loading_ = true;
    // The callback does not keep the view alive; if the view is gone by then, the answer is
    // dropped.
    std::weak_ptr<AdBannerView> weak = std::static_pointer_cast<AdBannerView>(shared_from_this());
    AdNetwork::load("banner", adUnitID_, [weak](const std::string& creative, std::shared_ptr<NSError> error) {
        auto self = weak.lock();
        if (!self) return;
        self->loading_ = false;
        // After a failure the creative of an earlier load stays on screen.
        if (error) {
            if (auto delegate = self->delegate()) delegate->adViewDidFailToReceiveAdWithError(self.get(), error);
            return;
        }
        self->creative_ = creative;
        if (!self->imageView_) {
            self->imageView_ = UIImageView::make(self->bounds());
            self->imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            self->imageView_->setContentMode(UIViewContentModeScaleAspectFit);
            self->addSubview(self->imageView_);
        }
        self->imageView_->setImage(UIImage::imageWithContentsOfFile(creative));
        if (auto delegate = self->delegate()) delegate->adViewDidReceiveAd(self.get());
    });
}
