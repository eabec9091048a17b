#pragma once
// What the ads show, for the readers of the screen (the driver's "show" and the page in the
// browser): the record "ads" of the screen's JSON,
//   {"banner": null | {"adUnitID", "position", "loaded", "image"},
//    "interstitial": null | {"adUnitID", "loaded", "failed", "shown", "showing", "image"}}
// where "image" is the device path of the creative on screen (null when none is).
#include <memory>
#include <string>

class AdInterstitial;
class BannerAdController;

class AdRecord {
public:
    static void noteBannerController(const std::shared_ptr<BannerAdController>& controller);
    static void noteInterstitial(const std::shared_ptr<AdInterstitial>& interstitial);
    static std::string json();
};
