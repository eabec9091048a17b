#pragma once
// Log lines on standard error in the device's format:
// "2026-12-31 08:19:06.123 Velmora+[pid:thread] text".
#include <functional>
#include <string>

#include "NSString.h"

namespace Log {
void write(const std::string& text);
void setProcessName(const std::string& name);
// Tests may capture the lines (nullptr restores standard error).
void setSink(std::function<void(const std::string&)> sink);
}

template <class... A> void NSLog(const std::string& format, A&&... args) {
    Log::write(NSString::stringWithFormat(format, std::forward<A>(args)...));
}
