#pragma once
// Collects the log lines written while it lives.
#include <mutex>
#include <string>
#include <vector>

#include "NSLog.h"

class LogCapture {
public:
    LogCapture() {
        Log::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { Log::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // How many lines hold the text.
    size_t count(const std::string& text) {
        size_t n = 0;
        for (const auto& line : lines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};
