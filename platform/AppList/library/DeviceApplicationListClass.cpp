#include "DeviceApplicationListClass.h"

#include "DeviceApplicationList.h"

DeviceApplicationListClass::DeviceApplicationListClass() : ALApplicationListClass("ALApplicationList", nullptr) {}

std::shared_ptr<ALApplicationList> DeviceApplicationListClass::sharedApplicationList() {
    // Kept for the life of the process: the library is never unloaded while the list is in use.
    static auto* shared = new std::shared_ptr<ALApplicationList>(std::make_shared<DeviceApplicationList>());
    return *shared;
}
