#include "AdRecord.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "AdInterstitial.h"
#include "BannerAdController.h"
#include "ScreenRecords.h"

namespace {
std::mutex recordMutex;
std::weak_ptr<BannerAdController> bannerController;
std::weak_ptr<AdInterstitial> lastInterstitial;

void provide() {
    static std::once_flag once;
    std::call_once(once, [] { ScreenRecords::setProvider("ads", [] { return AdRecord::json(); }); });
}
}  // namespace

void AdRecord::noteBannerController(const std::shared_ptr<BannerAdController>& controller) {
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        bannerController = controller;
    }
    provide();
}

void AdRecord::noteInterstitial(const std::shared_ptr<AdInterstitial>& interstitial) {
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        lastInterstitial = interstitial;
    }
    provide();
}

std::string AdRecord::json() {
    std::shared_ptr<BannerAdController> controller;
    std::shared_ptr<AdInterstitial> interstitial;
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        controller = bannerController.lock();
        interstitial = lastInterstitial.lock();
    }
    nlohmann::json record;
    auto banner = controller ? controller->bannerView() : nullptr;
    if (banner) {
        nlohmann::json b;
        b["adUnitID"] = banner->adUnitID();
        b["position"] = controller->bannerPosition();
        b["loaded"] = banner->hasAd();
        b["image"] = controller->isBannerShowing() ? nlohmann::json(banner->creativePath()) : nlohmann::json(nullptr);
        record["banner"] = b;
    } else {
        record["banner"] = nullptr;
    }
    if (interstitial) {
        nlohmann::json i;
        i["adUnitID"] = interstitial->adUnitID();
        i["loaded"] = !interstitial->creativePath().empty();
        i["failed"] = interstitial->didFail();
        i["shown"] = interstitial->hasBeenUsed();
        i["showing"] = interstitial->isShowing();
        i["image"] = interstitial->isShowing() ? nlohmann::json(interstitial->creativePath()) : nlohmann::json(nullptr);
        record["interstitial"] = i;
    } else {
        record["interstitial"] = nullptr;
    }
    return record.dump();
}
