/*
 * Answers for the device's version, model and idiom. The version comes from the shared Device, the
 * product type from a plist, and the idiom from a set override or else the product type's prefix.
 */
#include "UIDevice.h"

#include "Device.h"
#include "NSDictionary.h"
#include "NSNumber.h"
#include "NSString.h"

// One object for the process, made on the first call, so an idiom set through it is seen by later
// callers too.
std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = std::make_shared<UIDevice>();
    return device;
}

std::string UIDevice::systemVersion() const { return Device::shared().systemVersion(); }

std::string UIDevice::productType() const {
    auto info = NSDictionary::dictionaryWithContentsOfFile(Device::kSystemVersionPath);
    return info ? info->stringForKey("ProductType") : "";
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    if (idiom_) return *idiom_;
    return NSString::hasPrefix(productType(), "iPad") ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone;
}

const NSObject::MethodTable* UIDevice::methodTable() const {
    static MethodTable table{nullptr,
                             {{"userInterfaceIdiom",
                               [](NSObject* self, id) -> id {
                                   // The method table deals in objects, so the enum is boxed as
                                   // its number: 0 for Phone, 1 for Pad.
                                   return NSNumber::make(static_cast<int>(static_cast<UIDevice*>(self)->userInterfaceIdiom()));
                               }},
                              {"systemVersion",
                               [](NSObject* self, id) -> id { return NSStr(static_cast<UIDevice*>(self)->systemVersion()); }}}};
    return &table;
}
