// The file menus of an app's file list, worked through the driver: the Action sheet and the
// file menu with their submenus, the hand-off to the queue, the path viewer, mail of one file or
// a zip archive, and opening a file in other apps.
#include <gtest/gtest.h>

#include <unistd.h>

#include "AppDelegate.h"
#include "FileListHarness.h"
#include "GenericTrovixFile.h"
#include "InstalledApplications.h"
#include "LogCapture.h"
#include "MailRecord.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "NSURL.h"
#include "QueueTableViewController.h"
#include "UIDevice.h"
#include "UIPasteboard.h"
#include "../Mail/PythonCheck.h"

using nlohmann::json;

namespace {
const char* kApp = "F0000000-0000-0000-0000-000000000001";
const char* kAccounts =
    "<dict><key>Accounts</key><array><dict><key>Address</key><string>me@example.org</string></dict></array></dict>";
const char* kZipArchive = "/tmp/com.velmora.plus/zip/Velmora+Files.zip";

std::vector<std::string> buttonsOf(const json& sheet) { return sheet["buttons"].get<std::vector<std::string>>(); }

// The queue screen as the hand-off sees it: it records what it is handed.
class RecordingQueue : public QueueTableViewController {
public:
    std::shared_ptr<NSArray> items;
    int type = -1;
    std::shared_ptr<ContentTableViewController> callBack;
    int removals = 0;
    void addAudioFilesToQueueCallBack(std::shared_ptr<NSArray> handed, int queueType,
                                      std::shared_ptr<ContentTableViewController> list) override {
        items = handed;
        type = queueType;
        callBack = list;
    }
    void removeSelectedTrovixFilesFromQueue() override { ++removals; }
};

std::string systemApp(const std::string& scheme, const std::string& contentType) {
    std::string extra;
    if (!scheme.empty())
        extra += "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array><string>" + scheme +
                 "</string></array></dict></array>";
    if (!contentType.empty())
        extra += "<key>CFBundleDocumentTypes</key><array><dict><key>LSItemContentTypes</key><array><string>" + contentType +
                 "</string></array></dict></array>";
    return extra;
}
}  // namespace

class FileActions : public FileListTest {
protected:
    void open(const std::vector<std::string>& names) {
        root = installTones(kApp, "Tones", "com.example.tones", names);
        launchAndSearch();
        list = openApp();
        ASSERT_NE(list, nullptr);
    }
    json sheet() { return show()["sheet"]; }
    std::string pathOf(const std::string& name) { return root + "/" + name; }
    std::shared_ptr<ContentTableViewController> list;
    std::string root;
};

TEST_F(FileActions, TheActionSheetInAndOutOfMultipleSelectionAndSelectAllOrNone) {
    open({"a.wav", "b.wav", "c.wav"});
    ASSERT_EQ(run("bar right"), "");
    json s = sheet();
    EXPECT_EQ(s["tag"], -1);
    EXPECT_EQ(s["title"], "Action");
    EXPECT_EQ(buttonsOf(s), (std::vector<std::string>{"Multiple selection", "Select all", "Select none", "Cancel"}));
    EXPECT_EQ(s["cancel"], 3);
    ASSERT_EQ(run("sheet 0"), "");
    EXPECT_TRUE(list->multipleSelectionMode());
    EXPECT_TRUE(show()["editing"]);

    // Editing with nothing selected: no actions on rows.
    ASSERT_EQ(run("bar right"), "");
    s = sheet();
    EXPECT_EQ(s["title"], "Action (0 selected)");
    EXPECT_EQ(buttonsOf(s), (std::vector<std::string>{"Single selection", "Select all", "Select none", "Cancel"}));
    run("sheet 3");
    ASSERT_EQ(run("tap 0 0"), "");
    run("wait 0.3");
    ASSERT_EQ(run("tap 2 0"), "");
    run("wait 0.3");
    ASSERT_EQ(run("bar right"), "");
    s = sheet();
    EXPECT_EQ(s["title"], "Action (2 selected)");
    EXPECT_EQ(buttonsOf(s),
              (std::vector<std::string>{"Single selection", "Select all", "Select none", "Add to...", "Send via...", "Cancel"}));
    EXPECT_EQ(s["destructive"], -1);

    // Select none: still in multiple selection, nothing selected.
    ASSERT_EQ(run("sheet 2"), "");
    json screen = show();
    EXPECT_TRUE(screen["editing"]);
    EXPECT_TRUE(list->multipleSelectionMode());
    for (const auto& section : screen["sections"])
        for (const auto& row : section["rows"]) EXPECT_FALSE(row["selected"]);
    // Select all: every row; "Single selection" leaves both modes.
    run("bar right");
    ASSERT_EQ(run("sheet 1"), "");
    EXPECT_EQ(list->tableView()->indexPathsForSelectedRows().size(), 3u);
    run("bar right");
    ASSERT_EQ(run("sheet 0"), "");
    EXPECT_FALSE(list->multipleSelectionMode());
    EXPECT_FALSE(show()["editing"]);
}

TEST_F(FileActions, TheFileMenuAndItsSubmenusAndTheHandOffToTheQueue) {
    open({"a.wav", "b.wav", "c.wav"});
    auto queue = std::make_shared<RecordingQueue>();
    queue->initWithStyle(UITableViewStyleGrouped);
    auto realQueue = shell.delegate()->queue();
    shell.delegate()->setQueue(queue);

    ASSERT_EQ(run("accessory 1 0"), "");
    json s = sheet();
    EXPECT_EQ(s["tag"], 0);
    EXPECT_EQ(s["title"], "b.wav");
    EXPECT_EQ(buttonsOf(s), (std::vector<std::string>{"Open in...", "Add to...", "Send via...", "Cancel"}));
    EXPECT_TRUE(show()["sections"][1]["rows"][0]["selected"]);
    struct Submenu {
        long button;
        long tag;
        std::vector<std::string> items;
    };
    const Submenu submenus[] = {
        {0, 1, {"Built-in player/viewer", "Path viewer", "External app (copy)", "External app (original)", "Cancel"}},
        {1, 2, {"iPod Library queue", "Ringtone queue", "Alert tone queue", "Podcast queue", "Audiobook queue", "Cancel"}},
        {2, 3, {"Email", "Cancel"}},
    };
    for (const auto& submenu : submenus) {
        run("accessory 1 0");
        ASSERT_EQ(run("sheet " + std::to_string(submenu.button)), "");
        s = sheet();
        EXPECT_EQ(s["tag"], submenu.tag);
        EXPECT_EQ(buttonsOf(s), submenu.items);
        EXPECT_EQ(s["popover"], false);
        run("sheet " + std::to_string(submenu.items.size() - 1));
    }

    // "Ringtone queue": the active row's record with type 1, both load screens up.
    run("accessory 1 0");
    run("sheet 1");
    ASSERT_EQ(run("sheet 1"), "");
    ASSERT_TRUE(queue->items);
    ASSERT_EQ(queue->items->count(), 1u);
    auto record = std::dynamic_pointer_cast<GenericTrovixFile>(queue->items->objectAtIndex(0));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->fileName().value_or(""), "b.wav");
    EXPECT_EQ(queue->type, 1);
    EXPECT_EQ(queue->callBack, list);
    EXPECT_EQ(queue->trovixApp(), list->trovixApp());
    EXPECT_EQ(queue->yourLabel()->text(), "Adding audio files to queue");
    EXPECT_EQ(list->yourLabel()->text(), "Adding audio files to queue");
    list->removeLoadScreen();

    // In multiple selection the selected rows go, in the table's order.
    run("bar right");
    run("sheet 0");
    run("tap 2 0");
    run("wait 0.3");
    run("tap 0 0");
    run("wait 0.3");
    run("bar right");
    ASSERT_EQ(run("sheet 3"), "");
    EXPECT_EQ(sheet()["tag"], 2);
    ASSERT_EQ(run("sheet 4"), "");
    ASSERT_EQ(queue->items->count(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<GenericTrovixFile>(queue->items->objectAtIndex(0))->fileName().value_or(""), "a.wav");
    EXPECT_EQ(std::dynamic_pointer_cast<GenericTrovixFile>(queue->items->objectAtIndex(1))->fileName().value_or(""), "c.wav");
    EXPECT_EQ(queue->type, 4);
    list->removeLoadScreen();
    shell.delegate()->setQueue(realQueue);
}

TEST_F(FileActions, OnAnIPadSubmenusComeATenthOfASecondLaterAsPopovers) {
    open({"a.wav"});
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    run("accessory 0 0");
    run("sheet 2");
    EXPECT_EQ(sheet(), nullptr);
    run("wait 0.09");
    EXPECT_EQ(sheet(), nullptr);
    run("wait 0.02");
    json s = sheet();
    UIDevice::currentDevice()->clearUserInterfaceIdiom();
    ASSERT_FALSE(s.is_null());
    EXPECT_EQ(s["tag"], 3);
    EXPECT_EQ(s["popover"], true);
}

TEST_F(FileActions, ThePathViewerCopiesThePath) {
    open({"Track #1.wav"});
    run("accessory 0 0");
    run("sheet 0");
    ASSERT_EQ(run("sheet 1"), "");
    json alert = topAlert();
    EXPECT_EQ(alert["tag"], 1);
    EXPECT_EQ(alert["title"], "Track #1.wav");
    EXPECT_EQ(alert["message"], pathOf("Track #1.wav"));
    EXPECT_EQ(alert["buttons"], json({"Copy", "OK"}));
    EXPECT_EQ(alert["cancel"], -1);
    ASSERT_EQ(run("alert 0"), "");
    EXPECT_EQ(show()["pasteboard"], pathOf("Track #1.wav"));
}

TEST_F(FileActions, OpenOriginalOffersTheInstalledFileManagersWithTheExactPath) {
    const std::string name = "e\xCC\x81t\xC3\xA9 \"Track\" #1?;%\xE2\x80\x8F\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB.wav";
    open({name});
    run("accessory 0 0");
    run("sheet 0");
    ASSERT_EQ(run("sheet 3"), "");
    json alert = topAlert();
    EXPECT_EQ(alert["title"], "No apps found");
    EXPECT_EQ(alert["message"], "No appropriate external apps were found.");
    EXPECT_EQ(alert["buttons"], json({"OK"}));
    run("alert 0");

    DeviceApps apps(shell.device());
    apps.systemApp("Filza", "com.tigisoftware.Filza", systemApp("filza", ""));
    apps.systemApp("iFile", "eu.heinelt.ifile", systemApp("ifile", ""));
    InstalledApplications::read();
    for (long button : {0L, 1L}) {
        run("accessory 0 0");
        run("sheet 0");
        ASSERT_EQ(run("sheet 3"), "");
        EXPECT_EQ(sheet(), nullptr);
        run("wait 0.11");
        json s = sheet();
        ASSERT_FALSE(s.is_null());
        EXPECT_EQ(s["tag"], 4);
        EXPECT_EQ(s["title"], "Open original file in...");
        EXPECT_EQ(buttonsOf(s), (std::vector<std::string>{"Filza", "iFile", "Cancel"}));
        ASSERT_EQ(run("sheet " + std::to_string(button)), "");
        std::string opened = show()["opened"].back();
        auto url = NSURL::URLWithString(opened);
        ASSERT_TRUE(url) << opened;
        EXPECT_EQ(url->scheme(), button == 0 ? "filza" : "ifile");
        EXPECT_EQ(opened.rfind(button == 0 ? "filza:///var/" : "ifile:///var/", 0), 0u) << opened;
        EXPECT_EQ(url->path(), pathOf(name));
    }
}

TEST_F(FileActions, TheCopyMenuOffersTheAppsThatTakeTheFileOrSaysNoneAfterAFifthOfASecond) {
    open({"a.wav"});
    run("accessory 0 0");
    run("sheet 0");
    ASSERT_EQ(run("sheet 2"), "");
    run("wait 0.15");
    EXPECT_TRUE(show()["alerts"].empty());
    run("wait 0.06");
    EXPECT_EQ(topAlert()["title"], "No apps found");
    run("alert 0");

    DeviceApps apps(shell.device());
    apps.systemApp("Filza", "com.tigisoftware.Filza", systemApp("filza", "public.data"));
    InstalledApplications::read();
    run("accessory 0 0");
    run("sheet 0");
    run("sheet 2");
    run("wait 0.21");
    json s = sheet();
    ASSERT_FALSE(s.is_null());
    EXPECT_EQ(s["owner"], "UIDocumentInteractionController");
    EXPECT_EQ(buttonsOf(s), (std::vector<std::string>{"Filza", "Cancel"}));
    EXPECT_TRUE(show()["alerts"].empty());
    ASSERT_EQ(run("sheet 0"), "");
    json documents = show()["documents"];
    ASSERT_FALSE(documents.empty());
    EXPECT_EQ(documents.back(), json({{"app", "com.tigisoftware.Filza"}, {"name", "Filza"}, {"file", pathOf("a.wav")}}));
}

TEST_F(FileActions, MailOfOneFileAndOfTwoInAZipArchive) {
    open({"x/Same.wav", "y/Same.wav", "\xC3\x89t\xC3\xA9.wav"});
    shell.device().writePlist("/var/mobile/Library/Mail/Accounts.plist",
                              kAccounts);
    // No account: "Email not available."
    NSFileManager::defaultManager()->removeItemAtPath("/var/mobile/Library/Mail/Accounts.plist");
    run("accessory 1 0");
    run("sheet 2");
    ASSERT_EQ(run("sheet 0"), "");
    EXPECT_EQ(topAlert()["message"], "Email not available.");
    EXPECT_EQ(show()["modal"], nullptr);
    run("alert 0");

    shell.device().write("/private/var/mobile/Library/Mail/Accounts.plist",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + std::string(kAccounts) + "</plist>");
    LogCapture log;
    run("accessory 1 0");
    run("sheet 2");
    ASSERT_EQ(run("sheet 0"), "");
    json modal = show()["modal"];
    ASSERT_FALSE(modal.is_null());
    EXPECT_EQ(modal["class"], "MFMailComposeViewController");
    EXPECT_EQ(modal["mail"]["subject"], "\xC3\x89t\xC3\xA9.wav");
    EXPECT_EQ(modal["mail"]["attachments"][0]["name"], "\xC3\x89t\xC3\xA9.wav");
    EXPECT_EQ(modal["mail"]["body"], "File sent using Velmora+\nhttps://packages.example.org/package/com.velmora.plus");
    ASSERT_EQ(run("type 0 friend@example.org"), "");
    ASSERT_EQ(run("bar right"), "");
    ASSERT_EQ(run("idle"), "");
    json screen = show();
    EXPECT_EQ(screen["modal"], nullptr);
    ASSERT_EQ(screen["mails"].size(), 1u);
    EXPECT_EQ(screen["mails"][0]["result"], "sent");
    EXPECT_EQ(log.count("mailComposeController:didFinishWithResult:error:"), 1u);
    EXPECT_EQ(log.count("sent"), 1u);

    // Two files of one name: one archive with both entries.
    run("bar right");
    run("sheet 0");
    run("tap 0 0");
    run("wait 0.3");
    run("tap 0 1");
    run("wait 0.3");
    run("bar right");
    ASSERT_EQ(run("sheet 4"), "");
    ASSERT_EQ(run("sheet 0"), "");
    modal = show()["modal"];
    ASSERT_FALSE(modal.is_null());
    EXPECT_EQ(modal["mail"]["subject"], "Velmora+Files.zip");
    EXPECT_EQ(modal["mail"]["attachments"][0]["type"], "application/zip");
    int status = -1;
    std::string listed = runPython("import sys, zipfile\nprint(\"|\".join(zipfile.ZipFile(sys.argv[1]).namelist()))",
                                   {shell.device().host(kZipArchive)}, &status);
    EXPECT_EQ(listed, "Same.wav|Same.wav\n");
    ASSERT_EQ(run("bar left"), "");
    ASSERT_EQ(run("sheet 0"), "");   // Delete Draft
    ASSERT_EQ(run("idle"), "");
    EXPECT_EQ(show()["mails"][1]["result"], "cancelled");
    EXPECT_EQ(show()["modal"], nullptr);
}

TEST_F(FileActions, AFileGoneBeforeTheMailStopsItWithAnAlertAndLeavesNoArchive) {
    open({"a.wav", "b.wav"});
    shell.device().writePlist("/var/mobile/Library/Mail/Accounts.plist", kAccounts);
    // An archive of an earlier mail is never sent again.
    shell.device().write(kZipArchive, "an older archive");
    ASSERT_EQ(::unlink(shell.device().host(DeviceApps::stored(pathOf("b.wav"))).c_str()), 0);
    run("accessory 1 0");
    run("sheet 2");
    ASSERT_EQ(run("sheet 0"), "");
    json alert = topAlert();
    EXPECT_EQ(alert["title"], "Error");
    EXPECT_EQ(alert["message"], "The file \u201c" "b.wav\u201d couldn\u2019t be opened because there is no such file.");
    EXPECT_EQ(show()["modal"], nullptr);
    run("alert 0");

    run("bar right");
    run("sheet 1");   // select all
    run("bar right");
    run("sheet 4");
    ASSERT_EQ(run("sheet 0"), "");
    alert = topAlert();
    EXPECT_EQ(alert["title"], "Error");
    EXPECT_EQ(alert["message"], "Error adding file to zip archive\nb.wav");
    EXPECT_EQ(show()["modal"], nullptr);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(kZipArchive));
    run("alert 0");

    // A plain file where the zip folder goes: the archive cannot be made, no older one is sent.
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath("/tmp/com.velmora.plus/zip"));
    shell.device().write("/tmp/com.velmora.plus/zip", "a file, not a folder");
    run("bar right");
    run("sheet 4");
    ASSERT_EQ(run("sheet 0"), "");
    alert = topAlert();
    EXPECT_EQ(alert["message"], "Error creating zip archive");
    EXPECT_EQ(show()["modal"], nullptr);
}

TEST_F(FileActions, AnAttachmentAboveTheLimitWarnsAndIsComposedAllTheSame) {
    open({"at.wav", "over.wav"});
    shell.device().writePlist("/var/mobile/Library/Mail/Accounts.plist", kAccounts);
    ASSERT_EQ(::truncate(shell.device().host(DeviceApps::stored(pathOf("at.wav"))).c_str(), 113486920), 0);
    ASSERT_EQ(::truncate(shell.device().host(DeviceApps::stored(pathOf("over.wav"))).c_str(), 113486921), 0);
    struct Case {
        long section;
        bool warns;
    };
    for (const auto& c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.section);
        run("accessory " + std::to_string(c.section) + " 0");
        run("sheet 2");
        ASSERT_EQ(run("sheet 0"), "");
        json screen = show();
        ASSERT_FALSE(screen["modal"].is_null());
        EXPECT_EQ(screen["modal"]["mail"]["attachments"][0]["size"], 113486920 + (c.warns ? 1 : 0));
        if (c.warns) {
            ASSERT_EQ(screen["alerts"].size(), 1u);
            EXPECT_EQ(screen["alerts"][0]["title"], "Warning");
            EXPECT_EQ(screen["alerts"][0]["message"], "File may be too large. Proceed with caution.");
            run("alert 0");
        } else {
            EXPECT_TRUE(screen["alerts"].empty());
        }
        run("bar left");
        run("sheet 0");
        run("idle");
    }
}

TEST_F(FileActions, TheQueueScreensMenusHaveNoAddToAndItsActionRemovesTheSelection) {
    open({"a.wav"});
    auto queue = std::make_shared<RecordingQueue>();
    queue->initWithStyle(UITableViewStyleGrouped);
    queue->view();   // loads the view: the menu tree is built
    ASSERT_TRUE(queue->mainMenu());
    std::vector<std::string> titles;
    for (const auto& entry : *queue->mainMenu()) titles.push_back(NSString::textOf(cast<NSArray>(entry)->objectAtIndex(0)));
    EXPECT_EQ(titles, (std::vector<std::string>{"Open in...", "Send via..."}));

    // "Remove selected" (button 3 of the Action sheet) reaches the queue screen.
    auto action = UIActionSheet::make("Action (1 selected)", queue);
    for (const char* title : {"Single selection", "Select all", "Select none", "Remove selected", "Cancel"}) action->addButtonWithTitle(title);
    action->setCancelButtonIndex(4);
    action->setTag(ContentTableViewController::kActionSheetTag);
    queue->actionSheetClickedButtonAtIndex(action.get(), 3);
    EXPECT_EQ(queue->removals, 1);
    EXPECT_EQ(queue->items, nullptr);   // nothing was queued
    queue->actionSheetClickedButtonAtIndex(action.get(), 4);   // cancel does nothing
    EXPECT_EQ(queue->removals, 1);

    // Tag 2 is the queue's "Send via...": its first button mails (an empty queue has no file:
    // one log line, nothing else).
    auto sendVia = UIActionSheet::make("Send via...", queue);
    sendVia->addButtonWithTitle("Email");
    sendVia->setCancelButtonIndex(sendVia->addButtonWithTitle("Cancel"));
    sendVia->setTag(ContentTableViewController::kAddToTag);
    queue->setMultipleSelectionMode(false);
    queue->setCurrentlyActiveCell(NSIndexPath::indexPathForRowInSection(0, 0));
    LogCapture log;
    queue->actionSheetClickedButtonAtIndex(sendVia.get(), 0);
    EXPECT_EQ(log.count("sendTrovixFilesViaEmail: no files to send"), 1u);
    EXPECT_TRUE(show()["alerts"].empty());
    EXPECT_EQ(queue->items, nullptr);
}

TEST_F(FileActions, ASavedDraftAndAFailedSendEndTheComposerWithTheirLogsAndAlert) {
    open({"a.wav"});
    shell.device().writePlist("/var/mobile/Library/Mail/Accounts.plist", kAccounts);
    shell.device().write("/private/var/mobile/Library/Mail/Outbox", "a plain file where the folder goes");
    MailRecord::clearForTesting();
    LogCapture log;
    run("accessory 0 0");
    run("sheet 2");
    ASSERT_EQ(run("sheet 0"), "");
    ASSERT_EQ(run("bar left"), "");
    ASSERT_EQ(run("sheet 1"), "");   // Save Draft
    ASSERT_EQ(run("idle"), "");
    EXPECT_EQ(show()["modal"], nullptr);
    EXPECT_EQ(log.count("saved"), 1u);

    run("accessory 0 0");
    run("sheet 2");
    run("sheet 0");
    ASSERT_EQ(run("type 1 friend@example.org"), "");   // Cc is enough
    ASSERT_EQ(run("bar right"), "");
    ASSERT_EQ(run("idle"), "");
    json screen = show();
    EXPECT_EQ(screen["modal"], nullptr);
    ASSERT_EQ(screen["alerts"].size(), 1u);
    EXPECT_EQ(screen["alerts"][0]["title"], "Error sending email!");
    EXPECT_NE(screen["alerts"][0]["message"].get<std::string>().find("Outbox is not a folder"), std::string::npos);
    EXPECT_EQ(screen["alerts"][0]["buttons"], json({"Error"}));
    EXPECT_EQ(screen["alerts"][0]["cancel"], 0);
    ASSERT_EQ(screen["mails"].size(), 2u);
    EXPECT_EQ(screen["mails"][0]["result"], "saved");
    EXPECT_EQ(screen["mails"][1]["result"], "failed");
    EXPECT_EQ(log.count("mailComposeController:didFinishWithResult:error:"), 2u);
}
