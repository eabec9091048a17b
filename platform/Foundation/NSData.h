#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "NSObject.h"

class NSData : public NSObject {
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    static std::shared_ptr<NSData> make(std::vector<uint8_t> bytes) { return std::make_shared<NSData>(std::move(bytes)); }
    static std::shared_ptr<NSData> make(const void* bytes, size_t length);
    // Reads a file of the device; nil when it cannot be read.
    static std::shared_ptr<NSData> dataWithContentsOfFile(const std::string& devicePath);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& mutableBytes() { return bytes_; }
    size_t length() const { return bytes_.size(); }
    // Writes to a device path; atomically means through a temporary file and a rename.
    bool writeToFile(const std::string& devicePath, bool atomically) const;
    // Two lower-case hexadecimal digits per byte.
    std::string hexadecimalString() const;

    std::string className() const override { return "NSData"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

private:
    std::vector<uint8_t> bytes_;
};
