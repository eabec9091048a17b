#include "NSNull.h"

std::shared_ptr<NSNull> NSNull::null() {
    static auto instance = std::make_shared<NSNull>();
    return instance;
}
