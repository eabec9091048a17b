#pragma once
#include "NSObject.h"

class NSNull : public NSObject {
public:
    static std::shared_ptr<NSNull> null();
    std::string className() const override { return "NSNull"; }
    std::string description() const override { return "<null>"; }
};
