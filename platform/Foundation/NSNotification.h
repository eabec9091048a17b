#pragma once
#include <string>

#include "NSDictionary.h"

class NSNotification : public NSObject {
public:
    NSNotification(std::string name, id object, std::shared_ptr<NSDictionary> userInfo)
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}
    const std::string& name() const { return name_; }
    const id& object() const { return object_; }
    const std::shared_ptr<NSDictionary>& userInfo() const { return userInfo_; }
    std::string className() const override { return "NSNotification"; }

private:
    std::string name_;
    id object_;
    std::shared_ptr<NSDictionary> userInfo_;
};
