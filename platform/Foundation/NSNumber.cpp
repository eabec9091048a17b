#include "NSNumber.h"

#include <cmath>
#include <cstdio>

#include "NSString.h"

int NSNumber::compare(const NSNumber& other) const {
    if (kind_ != Kind::Real && other.kind_ != Kind::Real) return i_ < other.i_ ? -1 : (i_ > other.i_ ? 1 : 0);
    return d_ < other.d_ ? -1 : (d_ > other.d_ ? 1 : 0);
}

std::string NSNumber::description() const {
    if (kind_ != Kind::Real) return kind_ == Kind::Unsigned ? std::to_string(static_cast<unsigned long long>(i_)) : std::to_string(i_);
    if (std::isnan(d_)) return "nan";
    if (std::isinf(d_)) return d_ > 0 ? "inf" : "-inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", d_);
    // Shortest text that reads back the same value.
    for (int precision = 1; precision <= 17; ++precision) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*g", precision, d_);
        if (std::strtod(shorter, nullptr) == d_) return shorter;
    }
    return buffer;
}

bool NSNumber::isEqual(const NSObject* other) const {
    auto n = dynamic_cast<const NSNumber*>(other);
    return n && compare(*n) == 0;
}

size_t NSNumber::hash() const { return kind_ == Kind::Real ? std::hash<double>()(d_) : std::hash<long long>()(i_); }

namespace Numbers {
long long integerValue(const id& object) {
    if (auto n = cast<NSNumber>(object)) return n->longLongValue();
    if (auto s = cast<NSString>(object)) return NSString::longLongValue(s->string());
    return 0;
}
double doubleValue(const id& object) {
    if (auto n = cast<NSNumber>(object)) return n->doubleValue();
    if (auto s = cast<NSString>(object)) return NSString::doubleValue(s->string());
    return 0;
}
bool boolValue(const id& object) {
    if (auto n = cast<NSNumber>(object)) return n->boolValue();
    if (auto s = cast<NSString>(object)) return NSString::boolValue(s->string());
    return false;
}
}  // namespace Numbers
