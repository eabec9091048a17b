#pragma once
// The general pasteboard: the text copied last.
#include <mutex>
#include <optional>
#include <string>

#include "NSObject.h"

class UIPasteboard : public NSObject {
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();
    std::optional<std::string> string() const;
    void setString(const std::string& text);
    std::string className() const override { return "UIPasteboard"; }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> string_;
};
