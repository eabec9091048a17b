#pragma once
#include <string>

#include "NSObject.h"

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

class UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();
    // The device's ProductVersion (Device).
    std::string systemVersion() const;
    std::string systemName() const { return "iPhone OS"; }
    std::string model() const { return idiom_ == UIUserInterfaceIdiom::Pad ? "iPad" : "iPhone"; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }
    std::string className() const override { return "UIDevice"; }

protected:
    // Answers "userInterfaceIdiom" and "systemVersion" by name, as code that asks first expects.
    const MethodTable* methodTable() const override;

private:
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiom::Phone;
};
