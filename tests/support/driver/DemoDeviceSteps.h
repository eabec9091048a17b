#pragma once
// Steps of driver scripts for the real velmora on the demo device, shared by the tests that
// work its screens: the first search, and where a row stands on a screen.
#include <nlohmann/json.hpp>
#include <string>

#include "DemoDevice.h"

namespace DemoDeviceSteps {

// The first start's commands: the first-search prompt answered with OK, then the summary.
extern const char* const kFirstSearch;

// Runs velmora once for the first search; answers the Apps screen after it (null with a test
// failure when there is none).
nlohmann::json firstSearch(const DemoDevice& demo);
// "S R" of the app's row on the Apps screen ("" with a test failure when it is not there).
std::string appRowOf(const nlohmann::json& apps, const std::string& app);
// Both.
std::string firstSearchAndRowOf(const DemoDevice& demo, const std::string& app);

// "S R" of the row showing that text on the screen ("" with a test failure when none does).
std::string rowOf(const nlohmann::json& show, const std::string& text);

}  // namespace DemoDeviceSteps
