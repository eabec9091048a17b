#include "UIDevice.h"

#include "Device.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = std::make_shared<UIDevice>();
    return device;
}

std::string UIDevice::systemVersion() const { return Device::shared().systemVersion(); }
