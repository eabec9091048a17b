/*
 * Turns the driver's output into JSON values line by line, skipping empty lines; the show and
 * error lists are that same result filtered by JSON type, so one malformed line affects them all.
 */
#include "DriverOutput.h"

#include <sstream>

std::vector<nlohmann::json> DriverOutput::lines(const std::string& text) {
    std::vector<nlohmann::json> result;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);) {
        if (line.empty()) continue;
        // An error line is wrapped unparsed as a JSON string. Any other line must be valid JSON,
        // or parse throws.
        result.push_back(line.rfind("error", 0) == 0 ? nlohmann::json(line) : nlohmann::json::parse(line));
    }
    return result;
}

std::vector<nlohmann::json> DriverOutput::shows(const std::string& text) {
    std::vector<nlohmann::json> result;
    for (auto& line : lines(text))
        if (line.is_object()) result.push_back(std::move(line));
    return result;
}

std::vector<std::string> DriverOutput::errors(const std::string& text) {
    std::vector<std::string> result;
    for (const auto& line : lines(text))
        if (line.is_string()) result.push_back(line.get<std::string>());
    return result;
}
