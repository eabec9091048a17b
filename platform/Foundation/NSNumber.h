#pragma once
#include <climits>
#include <cstdint>

#include "NSObject.h"

// A boxed number: a flag, an integer or a floating-point value.
class NSNumber : public NSObject {
public:
    enum class Kind { Bool, Integer, Unsigned, Real };
    explicit NSNumber(bool v) : kind_(Kind::Bool), i_(v), d_(v) {}
    explicit NSNumber(long long v) : kind_(Kind::Integer), i_(v), d_(static_cast<double>(v)) {}
    explicit NSNumber(unsigned long long v) : kind_(Kind::Unsigned), i_(static_cast<long long>(v)), d_(static_cast<double>(v)) {}
    explicit NSNumber(double v) : kind_(Kind::Real), i_(integerPart(v)), d_(v) {}

    static std::shared_ptr<NSNumber> make(bool v) { return std::make_shared<NSNumber>(v); }
    static std::shared_ptr<NSNumber> make(int v) { return std::make_shared<NSNumber>(static_cast<long long>(v)); }
    static std::shared_ptr<NSNumber> make(long v) { return std::make_shared<NSNumber>(static_cast<long long>(v)); }
    static std::shared_ptr<NSNumber> make(long long v) { return std::make_shared<NSNumber>(v); }
    static std::shared_ptr<NSNumber> make(unsigned v) { return std::make_shared<NSNumber>(static_cast<unsigned long long>(v)); }
    static std::shared_ptr<NSNumber> make(unsigned long v) { return std::make_shared<NSNumber>(static_cast<unsigned long long>(v)); }
    static std::shared_ptr<NSNumber> make(unsigned long long v) { return std::make_shared<NSNumber>(v); }
    static std::shared_ptr<NSNumber> make(double v) { return std::make_shared<NSNumber>(v); }
    static std::shared_ptr<NSNumber> make(float v) { return std::make_shared<NSNumber>(static_cast<double>(v)); }

    Kind kind() const { return kind_; }
    bool boolValue() const { return kind_ == Kind::Real ? d_ != 0 : i_ != 0; }
    int intValue() const { return static_cast<int>(i_); }
    long long longLongValue() const { return i_; }
    unsigned long long unsignedLongLongValue() const { return static_cast<unsigned long long>(i_); }
    double doubleValue() const { return d_; }
    float floatValue() const { return static_cast<float>(d_); }
    // -1, 0, 1 as the platform's compare: (numbers by value).
    int compare(const NSNumber& other) const;

    std::string className() const override { return "NSNumber"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;
    size_t hash() const override;

private:
    // The integer view of a real: truncated; the ends of the range beyond them; 0 for not a number.
    static long long integerPart(double v) {
        if (v != v) return 0;
        if (v >= 9223372036854775807.0) return LLONG_MAX;
        if (v <= -9223372036854775808.0) return LLONG_MIN;
        return static_cast<long long>(v);
    }
    Kind kind_;
    long long i_;
    double d_;
};

// Reads a number out of an object: NSNumber as is, a text as the platform's readers would,
// anything else (or nil) as 0.
namespace Numbers {
long long integerValue(const id& object);
double doubleValue(const id& object);
bool boolValue(const id& object);
}
