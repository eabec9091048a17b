#pragma once
// What an ad view asks the network for. This network takes no targeting: a request only says
// that an ad is wanted.
#include <memory>

#include "NSObject.h"

class AdRequest : public NSObject {
public:
    static std::shared_ptr<AdRequest> request() { return std::make_shared<AdRequest>(); }
    std::string className() const override { return "AdRequest"; }
};
