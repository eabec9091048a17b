#pragma once
// An asset for a URL. File URLs name device paths; an asset of any other URL cannot be read.
#include "AVAsset.h"
#include "NSDictionary.h"
#include "NSURL.h"

class AVURLAsset : public AVAsset {
public:
    // Nil for a nil URL; the options are not used.
    static std::shared_ptr<AVURLAsset> URLAssetWithURLOptions(const std::shared_ptr<NSURL>& url,
                                                              const std::shared_ptr<NSDictionary>& options);
    const std::shared_ptr<NSURL>& URL() const { return url_; }
    std::string className() const override { return "AVURLAsset"; }

    AVURLAsset(std::shared_ptr<NSURL> url, std::string devicePath) : AVAsset(std::move(devicePath)), url_(std::move(url)) {}

private:
    std::shared_ptr<NSURL> url_;
};
