#pragma once
#include "NSObject.h"

// A point in time, in seconds since 1 January 2001 (the platform's reference date).
class NSDate : public NSObject {
public:
    static constexpr double kUnixOffset = 978307200.0;
    explicit NSDate(double sinceReferenceDate) : t_(sinceReferenceDate) {}
    static std::shared_ptr<NSDate> date();   // now, on the process clock's wall time
    static std::shared_ptr<NSDate> dateWithTimeIntervalSince1970(double seconds) {
        return std::make_shared<NSDate>(seconds - kUnixOffset);
    }
    double timeIntervalSinceReferenceDate() const { return t_; }
    double timeIntervalSince1970() const { return t_ + kUnixOffset; }
    std::string className() const override { return "NSDate"; }
    std::string description() const override;   // "2026-12-31 08:19:06 +0000"
    bool isEqual(const NSObject* other) const override;

private:
    double t_;
};
