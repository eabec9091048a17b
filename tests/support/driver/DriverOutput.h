#pragma once
// The standard output of the scripted driver read back: one JSON object for each `show` line
// and a JSON string for each line that reports a command it could not apply ("error: ...").
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class DriverOutput {
public:
    // Every line in order, shows and error lines alike.
    static std::vector<nlohmann::json> lines(const std::string& text);
    // Only the `show` objects, in order.
    static std::vector<nlohmann::json> shows(const std::string& text);
    // Only the error lines, in order.
    static std::vector<std::string> errors(const std::string& text);
};
