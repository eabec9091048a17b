#pragma once
// The class object of "ALApplicationList", registered when the library is loaded.
#include "ALApplicationList.h"

class DeviceApplicationListClass : public ALApplicationListClass {
public:
    DeviceApplicationListClass();
    // One list for the process.
    std::shared_ptr<ALApplicationList> sharedApplicationList() override;
};
