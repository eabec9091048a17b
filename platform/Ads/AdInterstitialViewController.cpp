#include "AdInterstitialViewController.h"

#include "AdInterstitial.h"
#include "UIBarButtonItem.h"
#include "UIScreen.h"

void AdInterstitialViewController::initWithInterstitial(const std::shared_ptr<AdInterstitial>& interstitial,
                                                        const std::string& creativePath) {
    init();
    interstitial_ = interstitial;
    creative_ = creativePath;
    setTitle("Advertisement");
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithTitleStyleTargetAction("Close", UIBarButtonItemStyleDone, shared_from_this(), "close"));
}

void AdInterstitialViewController::loadView() {
    auto view = UIView::make(UIScreen::mainScreen()->bounds());
    view->setBackgroundColor(UIColor::blackColor());
    imageView_ = UIImageView::make(view->bounds());
    imageView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    imageView_->setContentMode(UIViewContentModeScaleAspectFit);
    imageView_->setImage(UIImage::imageWithContentsOfFile(creative_));
    view->addSubview(imageView_);
    setView(view);
}

void AdInterstitialViewController::close() {
    if (auto interstitial = interstitial_.lock()) interstitial->close();
    else dismissViewControllerAnimatedCompletion(true);
}

const NSObject::MethodTable* AdInterstitialViewController::methodTable() const {
    static MethodTable table{nullptr, {{"close", [](NSObject* self, id) {
                                            static_cast<AdInterstitialViewController*>(self)->close();
                                            return id();
                                        }}}};
    return &table;
}
