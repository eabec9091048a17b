// The Queue tab in the running app, through the scripted driver: what start-up makes of it, a
// batch handed to it, the row, the badge and the buttons in the screen's JSON, a swipe.
#include <gtest/gtest.h>

#include "DeviceApps.h"
#include "FilesTableViewController.h"
#include "NSURL.h"
#include "QueueTableViewController.h"
#include "ShellHarness.h"

using nlohmann::json;

namespace {
void launchWithFirstSearch(ShellHarness& shell) {
    shell.launch();
    shell.run("wait 2.1");
    EXPECT_EQ(shell.run("alert 1"), "");
    EXPECT_EQ(shell.run("idle"), "");
    EXPECT_EQ(shell.run("alert 0"), "");
    EXPECT_EQ(shell.run("idle"), "");
}
}  // namespace

TEST(QueueTab, AFileHandedToTheQueueShowsInItsSectionWithTheBadgeAndGoesWithASwipe) {
    ShellHarness shell;
    DeviceApps apps(shell.device());
    apps.png("/System/Library/Frameworks/MediaPlayer.framework/music-noartplaceholder@2x.png");
    shell.device().copyIn(TestDevice::fixture("tone.wav"), "/private/var/mobile/Media/Downloads/bell.wav");
    launchWithFirstSearch(shell);

    EXPECT_EQ(shell.run("tab 2"), "");
    json screen = shell.show();
    EXPECT_EQ(screen["controller"], "QueueTableViewController");
    EXPECT_EQ(screen["tabs"]["items"][2]["badge"], nullptr);
    EXPECT_EQ(screen["nav"]["left"]["title"], "Import");
    EXPECT_EQ(screen["nav"]["left"]["enabled"], false);
    EXPECT_EQ(screen["header"], " The queue is currently empty. To add audio files here, use the Apps or Files tab.");
    EXPECT_TRUE(screen["sections"].empty());
    EXPECT_EQ(shell.run("pull"), "error: pull: nothing to refresh");

    // The Files tab hands a file over as a ringtone.
    auto queue = shell.delegate()->queue();
    auto files = shell.delegate()->filesView();
    files->createLoadScreen();
    queue->createLoadScreen();
    queue->addAudioFilesToQueueCallBack(NSArray::make({NSURL::fileURLWithPath("/var/mobile/Media/Downloads/bell.wav")}), 1, files);
    EXPECT_EQ(shell.run("idle"), "");
    EXPECT_EQ(shell.run("tab 1"), "");
    EXPECT_EQ(shell.run("tab 2"), "");
    screen = shell.show();
    EXPECT_EQ(screen["overlay"], nullptr);
    EXPECT_EQ(screen["tabs"]["items"][2]["badge"], "1");
    ASSERT_EQ(screen["sections"].size(), 1u);
    EXPECT_EQ(screen["sections"][0]["title"], "Ringtones");
    json row = screen["sections"][0]["rows"][0];
    EXPECT_EQ(row["text"], "bell.wav");
    EXPECT_EQ(row["detail"], "bell.wav");
    EXPECT_EQ(row["image"], nullptr);   // default artwork: no artwork file yet
    EXPECT_EQ(screen["nav"]["left"]["enabled"], true);
    EXPECT_EQ(screen["header"], " Double tap on an audio file in single selection mode to edit its details before importing.");

    EXPECT_EQ(shell.run("delete 0 0"), "");
    EXPECT_EQ(shell.run("idle"), "");
    screen = shell.show();
    EXPECT_TRUE(screen["sections"].empty());
    EXPECT_EQ(screen["tabs"]["items"][2]["badge"], nullptr);
}
