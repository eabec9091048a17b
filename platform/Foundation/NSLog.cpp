#include "NSLog.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::string& processName() {
    static std::string name = "Velmora+";
    return name;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

namespace Log {
void setProcessName(const std::string& name) {
    std::lock_guard<std::mutex> lock(logMutex());
    processName() = name;
}

void setSink(std::function<void(const std::string&)> s) {
    std::lock_guard<std::mutex> lock(logMutex());
    sink() = std::move(s);
}

void write(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    auto now = std::chrono::system_clock::now();
    time_t seconds = std::chrono::system_clock::to_time_t(now);
    int millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    struct tm parts;
    localtime_r(&seconds, &parts);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
    std::fprintf(stderr, "%s.%03d %s[%d:%lx] %s\n", stamp, millis, processName().c_str(), static_cast<int>(getpid()),
                 static_cast<unsigned long>(syscall(SYS_gettid)), text.c_str());
    std::fflush(stderr);
}
}  // namespace Log
