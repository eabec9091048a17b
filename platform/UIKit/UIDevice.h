#pragma once
#include <optional>
#include <string>

#include "NSObject.h"

enum class UIUserInterfaceIdiom { Phone = 0, Pad = 1 };

// The device: its system version and model from the device's SystemVersion.plist
// (ProductVersion; ProductType such as "iPad6,11", an iPhone when missing). An "iPad..." model
// has the pad idiom, unless the idiom was set.
class UIDevice : public NSObject {
public:
    static std::shared_ptr<UIDevice> currentDevice();
    // The device's ProductVersion (Device).
    std::string systemVersion() const;
    std::string systemName() const { return "iPhone OS"; }
    // ProductType of SystemVersion.plist, "" when it has none (read at each call).
    std::string productType() const;
    std::string model() const { return userInterfaceIdiom() == UIUserInterfaceIdiom::Pad ? "iPad" : "iPhone"; }
    UIUserInterfaceIdiom userInterfaceIdiom() const;
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { idiom_ = idiom; }
    // Back to the idiom of the device's model.
    void clearUserInterfaceIdiom() { idiom_.reset(); }
    std::string className() const override { return "UIDevice"; }

protected:
    // Answers "userInterfaceIdiom" and "systemVersion" by name, as code that asks first expects.
    const MethodTable* methodTable() const override;

private:
    std::optional<UIUserInterfaceIdiom> idiom_;
};
