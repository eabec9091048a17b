#include "UIPasteboard.h"

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    static auto board = std::make_shared<UIPasteboard>();
    return board;
}

std::optional<std::string> UIPasteboard::string() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return string_;
}

void UIPasteboard::setString(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    string_ = text;
}
