#pragma once
// The screen of an interstitial: its creative over the whole screen, titled "Advertisement",
// with a Close button on the right of its bar.
#include <memory>
#include <string>

#include "UIImageView.h"
#include "UIViewController.h"

class AdInterstitial;

class AdInterstitialViewController : public UIViewController {
public:
    // The screen of that interstitial (held weakly) showing the creative.
    void initWithInterstitial(const std::shared_ptr<AdInterstitial>& interstitial, const std::string& creativePath);
    void loadView() override;
    // The Close button's action.
    void close();
    std::shared_ptr<UIImageView> imageView() const { return imageView_; }

    std::string className() const override { return "AdInterstitialViewController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    std::weak_ptr<AdInterstitial> interstitial_;
    std::string creative_;
    std::shared_ptr<UIImageView> imageView_;
};
