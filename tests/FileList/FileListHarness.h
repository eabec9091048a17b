#pragma once
// The app on a test device with apps whose files a test names, the first search run, and one
// app's file list opened from the Apps tab as a person opens it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ContentTableViewController.h"
#include "DeviceApps.h"
#include "ShellHarness.h"

class FileListTest : public ::testing::Test {
protected:
    // The players' record is read as the app wires it.
    void SetUp() override;
    void TearDown() override;

    // A user app with the files (name, host file to copy; "" writes a few bytes of noise)
    // beside its .app. Answers the folder that holds the .app, as the device shows it.
    std::string installApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                           const std::vector<std::pair<std::string, std::string>>& files);
    // Plain names, each a copy of the test tone.
    std::string installTones(const std::string& uuid, const std::string& name, const std::string& identifier,
                             const std::vector<std::string>& names);
    // Starts the app, runs the first search and dismisses its summary.
    void launchAndSearch();
    // Taps the app at that row of the Apps list: its file list is pushed.
    std::shared_ptr<ContentTableViewController> openApp(int section = 0, int row = 0);

    nlohmann::json show() { return shell.show(); }
    std::string run(const std::string& command) { return shell.run(command); }
    nlohmann::json topAlert();
    // The titles of the sections and the texts of their rows on screen.
    std::vector<std::pair<std::string, std::vector<std::string>>> sectionsOnScreen();

    static std::string tone() { return TestDevice::fixture("tone.wav"); }

    ShellHarness shell;
};
