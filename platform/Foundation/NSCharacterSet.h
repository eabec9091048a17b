#pragma once
// Sets of ASCII characters for percent-encoding: a byte outside the set (and every byte of a
// non-ASCII character) is escaped.
#include <bitset>
#include <memory>
#include <string>

#include "NSObject.h"

class NSCharacterSet : public NSObject {
public:
    explicit NSCharacterSet(const std::string& members);
    // What a URL's path may hold as it stands: letters, digits and "!$&()*+,-./:=@_~". "?",
    // "#", "%", ";", blanks, quotes and controls are escaped, "/" is kept.
    static std::shared_ptr<NSCharacterSet> URLPathAllowedCharacterSet();
    bool characterIsMember(unsigned char c) const { return members_.test(c); }
    std::string className() const override { return "NSCharacterSet"; }

private:
    std::bitset<256> members_;
};
