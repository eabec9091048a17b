#pragma once
// The app-list library's interface. The library itself (/usr/lib/libapplist.dylib on the
// device) is opened at run time; its class "ALApplicationList" is known by name only once it
// has been loaded.
#include <memory>
#include <string>

#include "ClassRegistry.h"
#include "NSDictionary.h"
#include "UIImage.h"

class ALApplicationList : public NSObject {
public:
    ~ALApplicationList() override;
    // Bundle identifier -> display name of every installed app, read from the device now.
    virtual std::shared_ptr<NSDictionary> applications() = 0;
    // "isSystemApplication" (a number) or "displayName" (a text) of an app; nil for another key
    // or an app that is not installed.
    virtual id valueForKeyForDisplayIdentifier(const std::string& key, const std::string& displayIdentifier) = 0;
    // The app's icon at 29 (small) or 59 (large) points; nil when it has none.
    virtual std::shared_ptr<UIImage> iconOfSizeForDisplayIdentifier(int size, const std::string& displayIdentifier) = 0;

    std::string className() const override { return "ALApplicationList"; }
};

class ALApplicationListClass : public Class {
public:
    using Class::Class;
    ~ALApplicationListClass() override;
    virtual std::shared_ptr<ALApplicationList> sharedApplicationList() = 0;
};

inline constexpr int ALApplicationIconSizeSmall = 29;
inline constexpr int ALApplicationIconSizeLarge = 59;
