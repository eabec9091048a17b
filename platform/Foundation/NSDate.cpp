#include "NSDate.h"

#include <ctime>

#include "Clock.h"

std::shared_ptr<NSDate> NSDate::date() { return dateWithTimeIntervalSince1970(Clock::shared().wallTime()); }

std::string NSDate::description() const {
    time_t seconds = static_cast<time_t>(timeIntervalSince1970());
    struct tm parts;
    gmtime_r(&seconds, &parts);
    char buffer[64];
    strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buffer;
}

bool NSDate::isEqual(const NSObject* other) const {
    auto d = dynamic_cast<const NSDate*>(other);
    return d && d->t_ == t_;
}
