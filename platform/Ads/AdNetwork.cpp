#include "AdNetwork.h"

#include "DispatchQueue.h"
#include "NSBundle.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSUserDefaults.h"

std::string AdNetwork::creativePath(const std::string& kind) {
    auto main = NSBundle::mainBundle();
    if (!main) return "";
    std::string path = main->pathForResource(kind, "png", "Ads.bundle");
    return !path.empty() && NSFileManager::defaultManager()->isReadableFileAtPath(path) ? path : "";
}

void AdNetwork::load(const std::string& kind, const std::string& adUnitID,
                     std::function<void(const std::string&, std::shared_ptr<NSError>)> done) {
    DispatchQueue::main()->after(kLoadDelay, [kind, adUnitID, done = std::move(done)] {
        if (adUnitID.empty()) {
            done("", NSError::make(kErrorDomain, kNoAdUnit, "Request Error: No ad unit identifier."));
            return;
        }
        std::string creative = creativePath(kind);
        if (creative.empty() || NSUserDefaults::standardUserDefaults()->boolForKey(kNoFillDefaultsKey)) {
            done("", NSError::make(kErrorDomain, kNoFill, "Request Error: No ad to show."));
            return;
        }
        done(creative, nullptr);
    });
}
