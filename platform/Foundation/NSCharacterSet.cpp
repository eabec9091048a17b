#include "NSCharacterSet.h"

NSCharacterSet::NSCharacterSet(const std::string& members) {
    for (unsigned char c : members)
        if (c < 0x80) members_.set(c);
}

std::shared_ptr<NSCharacterSet> NSCharacterSet::URLPathAllowedCharacterSet() {
    static const auto set = std::make_shared<NSCharacterSet>(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!$&()*+,-./:=@_~");
    return set;
}
