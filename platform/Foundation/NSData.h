#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "NSObject.h"

class NSError;

// How dataWithContentsOfFile:options:error: reads.
enum NSDataReadingOptions : unsigned long {
    NSDataReadingMappedIfSafe = 1UL << 0,
    NSDataReadingUncached = 1UL << 1,
    NSDataReadingMappedAlways = 1UL << 3,
};

// Bytes in memory, or the contents of a file mapped into memory (read-only; the file's pages
// are read when touched).
class NSData : public NSObject {
public:
    NSData() = default;
    explicit NSData(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    static std::shared_ptr<NSData> make(std::vector<uint8_t> bytes) { return std::make_shared<NSData>(std::move(bytes)); }
    static std::shared_ptr<NSData> make(const void* bytes, size_t length);
    // Reads a file of the device; nil when it cannot be read.
    static std::shared_ptr<NSData> dataWithContentsOfFile(const std::string& devicePath);
    // Reads a file of the device, mapped when the options ask for it (an empty file is read).
    // Nil, with an error whose description names the file and the cause, when it cannot be
    // read (missing, a folder, no permission).
    static std::shared_ptr<NSData> dataWithContentsOfFileOptionsError(const std::string& devicePath, unsigned long options,
                                                                      std::shared_ptr<NSError>* error);

    // The bytes as a vector: data of a mapping is copied in whole on the first call, so code
    // that streams large data uses bytesPointer() and length().
    const std::vector<uint8_t>& bytes() const;
    std::vector<uint8_t>& mutableBytes();
    const uint8_t* bytesPointer() const;
    size_t length() const;
    bool isMapped() const { return mapping_ != nullptr; }
    // Whether the first `end` bytes can be read: the file behind a mapping may have shrunk
    // since it was mapped, and touching a mapped page past its end is a fault. Always true for
    // bytes in memory (up to their length).
    bool canReadUpTo(size_t end) const;
    // Writes to a device path; atomically means through a temporary file and a rename.
    // On failure the error (when asked for) says why.
    bool writeToFile(const std::string& devicePath, bool atomically, std::shared_ptr<NSError>* error = nullptr) const;
    // Two lower-case hexadecimal digits per byte.
    std::string hexadecimalString() const;

    std::string className() const override { return "NSData"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

private:
    struct Mapping;
    mutable std::vector<uint8_t> bytes_;
    std::shared_ptr<Mapping> mapping_;
    mutable bool copied_ = false;
};
