/*
 * Plays the first-search commands on a demo device and turns labels on a screen's JSON into
 * "section row" strings, the form the driver's tap command takes. firstSearch uses a run of its
 * own and hands over the one screen it showed, which the row lookups then search. A failed step is
 * recorded as a non-fatal test failure, so the calling test goes on with null or "".
 */
#include "DemoDeviceSteps.h"

#include <gtest/gtest.h>

#include "VelmoraRun.h"

namespace DemoDeviceSteps {

const char* const kFirstSearch = "wait 2.1\nalert 1\nidle\nalert 0\nidle\n";

nlohmann::json firstSearch(const DemoDevice& demo) {
    VelmoraRun run(demo.root(), std::string(kFirstSearch) + "show\nquit\n");
    EXPECT_TRUE(run.finish()) << run.describe();
    auto shows = run.shows();
    // The script holds a single show, so any other count means the run went wrong.
    if (shows.size() == 1) return shows[0];
    ADD_FAILURE() << "no Apps screen after the first search: " << run.output();
    return nullptr;
}

std::string firstSearchAndRowOf(const DemoDevice& demo, const std::string& app) { return appRowOf(firstSearch(demo), app); }

std::string appRowOf(const nlohmann::json& apps, const std::string& app) {
    // The null of a failed first search ends here quietly, as its failure is already recorded.
    if (!apps.is_object()) return "";
    const auto& sections = apps["sections"];
    // Counts from 0 and takes the first match: the first row of the fifth section gives "4 0".
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]["rows"].size(); ++r)
            if (sections[s]["rows"][r].value("text", "") == app) return std::to_string(s) + " " + std::to_string(r);
    // Rows off screen carry no text: the app's letter section then, when it holds one row.
    for (size_t s = 0; s < sections.size(); ++s)
        if (sections[s]["title"] == app.substr(0, 1) && sections[s]["rows"].size() == 1) return std::to_string(s) + " 0";
    ADD_FAILURE() << "no row of " << app << " on the Apps screen";
    return "";
}

std::string rowOf(const nlohmann::json& show, const std::string& text) {
    const auto& sections = show["sections"];
    for (size_t s = 0; s < sections.size(); ++s)
        for (size_t r = 0; r < sections[s]["rows"].size(); ++r)
            if (sections[s]["rows"][r].value("text", "") == text) return std::to_string(s) + " " + std::to_string(r);
    ADD_FAILURE() << "no row " << text << " on the screen " << show.value("header", nlohmann::json()).dump();
    return "";
}

}  // namespace DemoDeviceSteps
