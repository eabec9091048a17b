// Loading the library makes its class known by name; unloading it forgets the class again.
#include "ClassRegistry.h"
#include "DeviceApplicationListClass.h"

namespace {
const Class* registeredClass = nullptr;

__attribute__((constructor)) void registerApplicationList() {
    auto cls = std::make_shared<DeviceApplicationListClass>();
    registeredClass = cls.get();
    ClassRegistry::registerClass(cls);
}

__attribute__((destructor)) void unregisterApplicationList() {
    if (registeredClass && ClassRegistry::lookup("ALApplicationList").get() == registeredClass)
        ClassRegistry::unregisterClass("ALApplicationList");
}
}  // namespace
