#pragma once
// A full-screen ad for one ad unit. It is used once: loaded with one request, presented once
// after it has arrived, closed by the person with its Close button.
#include <memory>
#include <string>

#include "AdInterstitialDelegate.h"
#include "NSObject.h"

class AdRequest;
class UINavigationController;
class UIViewController;

class AdInterstitial : public NSObject {
public:
    static std::shared_ptr<AdInterstitial> initWithAdUnitID(const std::string& adUnitID);

    const std::string& adUnitID() const { return adUnitID_; }
    std::shared_ptr<AdInterstitialDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<AdInterstitialDelegate>& delegate) { delegate_ = delegate; }

    // Asks for the ad; only the first request counts.
    void loadRequest(const std::shared_ptr<AdRequest>& request);
    // The ad has arrived and has not been shown yet.
    bool isReady() const { return !creative_.empty() && !hasBeenUsed_; }
    bool hasBeenUsed() const { return hasBeenUsed_; }
    bool didFail() const { return failed_; }
    bool isShowing() const;
    const std::string& creativePath() const { return creative_; }

    // Covers the screen with the ad, presented from that controller; does nothing unless ready.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& controller);
    // The Close button: takes the ad off the screen.
    void close();

    std::string className() const override { return "AdInterstitial"; }

private:
    std::string adUnitID_;
    std::weak_ptr<AdInterstitialDelegate> delegate_;
    bool requested_ = false;
    bool failed_ = false;
    bool hasBeenUsed_ = false;
    std::string creative_;
    std::shared_ptr<UINavigationController> screen_;
};
