#pragma once
// Universally unique identifiers (CFUUIDCreate, CFUUIDCreateString): random (version 4), written
// as the platform writes them, upper-case hexadecimal in five groups.
#include <array>
#include <cstdint>
#include <string>

#include "NSObject.h"

class CFUUID : public NSObject {
public:
    static std::shared_ptr<CFUUID> create();
    // "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"
    std::string string() const;
    std::string className() const override { return "__NSCFUUID"; }
    std::string description() const override { return string(); }

    explicit CFUUID(const std::array<uint8_t, 16>& bytes) : bytes_(bytes) {}

private:
    std::array<uint8_t, 16> bytes_;
};

using CFUUIDRef = std::shared_ptr<CFUUID>;
// The allocator argument of the platform calls is not used.
inline CFUUIDRef CFUUIDCreate(std::nullptr_t) { return CFUUID::create(); }
inline std::string CFUUIDCreateString(std::nullptr_t, const CFUUIDRef& uuid) { return uuid ? uuid->string() : ""; }
