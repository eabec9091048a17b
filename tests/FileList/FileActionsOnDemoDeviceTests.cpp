// The file menus of the real velmora on the demo device, worked by driver scripts as a person
// works them: the path viewer and its Copy, "Open original" in a file manager, a copy handed to
// another app, a zip mail of the selected files into the Outbox, the submenus as popovers on an
// iPad, and the mail of a queued file from the Queue tab. Python's email and zipfile read what
// was sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "DemoDevice.h"
#include "DemoDeviceSteps.h"
#include "VelmoraRun.h"
#include "../Mail/PythonCheck.h"

using nlohmann::json;
using DemoDeviceSteps::firstSearchAndRowOf;

namespace {

// The demo device's app whose file names hold URL-special characters, and that file's row in
// the app's list (section "T", before "Tremolo.wav").
const char* kApp = "Zither";
const char* kTake = "Take #2 \"live\"; 100% why?.mp3";
const char* kTakeRow = "1 0";

std::vector<std::string> buttonsOf(const json& sheet) {
    return sheet.is_object() ? sheet["buttons"].get<std::vector<std::string>>() : std::vector<std::string>{};
}

// The one file of that name in the device's data containers (host path), or "".
std::string dataFileNamed(const DemoDevice& demo, const std::string& name) {
    std::string found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(demo.host("/var/mobile/Containers/Data")))
        if (entry.is_regular_file() && entry.path().filename() == name) found = found.empty() ? entry.path().string() : "twice";
    return found == "twice" ? "" : found;
}

// Reads a sent message: "To|Subject|attachment name", then for a zip attachment each entry
// as "name|size" a line, else "bytes|size"; a last line "same" when the named host file (if
// given) holds exactly the bytes of the entry or attachment called like it.
const char* kReadMessage = R"(
import email, io, sys, zipfile
message = email.message_from_binary_file(open(sys.argv[1], "rb"))
part = [p for p in message.walk() if p.get_content_disposition() == "attachment"][0]
data = part.get_payload(decode=True)
print("%s|%s|%s" % (message["To"], message["Subject"], part.get_filename()))
compare = open(sys.argv[2], "rb").read() if len(sys.argv) > 2 else None
same = compare == data
if part.get_filename().endswith(".zip"):
    archive = zipfile.ZipFile(io.BytesIO(data))
    for entry in archive.infolist():
        print("%s|%d" % (entry.filename, entry.file_size))
        if compare is not None and sys.argv[2].endswith("/" + entry.filename):
            same = archive.read(entry) == compare
else:
    print("bytes|%d" % len(data))
if same:
    print("same")
)";

}  // namespace

TEST(FileActionsOnDemoDevice, PathViewerOpenOriginalAndACopyForAnotherApp) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, kApp);
    ASSERT_FALSE(appRow.empty());
    std::string menu = std::string("accessory ") + kTakeRow + "\nidle\nsheet 0\nidle\n";   // the file menu, "Open in..."
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\n" +
                                    // The path viewer, then its Copy.
                                    menu + "sheet 1\nidle\nshow\nalert 0\nidle\nshow\n" +
                                    // "External app (original)": the file managers, Filza.
                                    menu + "sheet 3\nwait 0.2\nshow\nsheet 0\nidle\nshow\n" +
                                    // "External app (copy)": the apps that take the file, Wavecut.
                                    menu + "sheet 2\nwait 0.2\nshow\nsheet 0\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 6u) << run.output();

    ASSERT_EQ(s[0]["alerts"].size(), 1u) << s[0].dump();
    const auto& viewer = s[0]["alerts"][0];
    EXPECT_EQ(viewer["tag"], 1);
    EXPECT_EQ(viewer["title"], kTake);
    EXPECT_EQ(viewer["buttons"], (json{"Copy", "OK"}));
    std::string path = viewer["message"];
    EXPECT_EQ(path.rfind("/var/mobile/Containers/Data/Application/", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(demo.host(path))) << path;
    EXPECT_EQ(s[1]["alerts"].size(), 0u);
    EXPECT_EQ(s[1]["pasteboard"], path);

    EXPECT_EQ(s[2]["sheet"]["title"], "Open original file in...");
    EXPECT_EQ(buttonsOf(s[2]["sheet"]), (std::vector<std::string>{"Filza", "iFile", "Cancel"}));
    // The path escaped as a URL path: "#", "?", ";", "%", blanks and quotes, "/" kept.
    std::string escaped = path.substr(0, path.rfind('/')) + "/Take%20%232%20%22live%22%3B%20100%25%20why%3F.mp3";
    EXPECT_EQ(s[3]["opened"], (json{"filza://" + escaped}));

    EXPECT_EQ(s[4]["sheet"]["owner"], "UIDocumentInteractionController");
    EXPECT_EQ(buttonsOf(s[4]["sheet"]), (std::vector<std::string>{"Wavecut", "Filza", "Cancel"}));
    EXPECT_EQ(s[5]["documents"], (json{{{"app", "org.velmora.wavecut"}, {"name", "Wavecut"}, {"file", path}}}));
}

TEST(FileActionsOnDemoDevice, TheSelectedFilesGoAsOneZipMailIntoTheOutbox) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, kApp);
    ASSERT_FALSE(appRow.empty());
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\n" +
                                    // Action, "Select all", Action again, "Send via...", "Email".
                                    "bar right\nidle\nsheet 1\nidle\nbar right\nidle\nshow\nsheet 4\nidle\nshow\n"
                                    "sheet 0\nidle\nshow\n"
                                    // A recipient, Send.
                                    "type 0 friend@example.org\nbar right\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 4u) << run.output();
    EXPECT_EQ(s[0]["sheet"]["title"], "Action (3 selected)");
    EXPECT_EQ(s[1]["sheet"]["title"], "Send via...");
    EXPECT_EQ(buttonsOf(s[1]["sheet"]), (std::vector<std::string>{"Email", "Cancel"}));
    const auto& mail = s[2]["modal"]["mail"];
    EXPECT_EQ(mail["subject"], "Velmora+Files.zip");
    ASSERT_EQ(mail["attachments"].size(), 1u);
    EXPECT_EQ(mail["attachments"][0]["name"], "Velmora+Files.zip");
    EXPECT_EQ(mail["attachments"][0]["type"], "application/zip");

    ASSERT_EQ(s[3]["mails"].size(), 1u);
    const auto& sent = s[3]["mails"][0];
    EXPECT_EQ(sent["result"], "sent");
    EXPECT_EQ(s[3]["modal"], nullptr);
    std::string file = sent["file"];
    EXPECT_EQ(file.rfind("/var/mobile/Library/Mail/Outbox/", 0), 0u) << file;
    std::string take = dataFileNamed(demo, kTake);
    ASSERT_FALSE(take.empty());
    int status = 0;
    std::string read = runPython(kReadMessage, {demo.host(file), take}, &status);
    ASSERT_EQ(status, 0) << read;
    std::istringstream lines(read);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line.substr(0, line.find('|')));
    EXPECT_EQ(got, (std::vector<std::string>{"friend@example.org", "Pluck.mp3", kTake, "Tremolo.wav", "same"})) << read;
}

TEST(FileActionsOnDemoDevice, OnAnIPadEachSubmenuIsAPopoverATenthOfASecondLater) {
    DemoDevice demo({"--model", "iPad6,11"});
    std::string appRow = firstSearchAndRowOf(demo, kApp);
    ASSERT_FALSE(appRow.empty());
    struct Submenu {
        int button;        // in the file menu
        const char* title;
        int cancel;
    } submenus[] = {{0, "Open in...", 4}, {1, "Add to...", 5}, {2, "Send via...", 1}};
    std::string script = "tap " + appRow + "\nidle\n";
    for (const auto& submenu : submenus)
        script += std::string("accessory ") + kTakeRow + "\nidle\nshow\nsheet " + std::to_string(submenu.button) +
                  "\nidle\nwait 0.099\nshow\nwait 0.002\nshow\nsheet " + std::to_string(submenu.cancel) + "\nidle\nshow\n";
    VelmoraRun run(demo.root(), script + "quit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 12u) << run.output();
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(submenus[i].title);
        EXPECT_EQ(s[4 * i]["sheet"]["title"], kTake);
        EXPECT_EQ(s[4 * i]["sheet"]["popover"], true);
        EXPECT_EQ(s[4 * i + 1]["sheet"], nullptr);   // not yet
        EXPECT_EQ(s[4 * i + 2]["sheet"]["title"], submenus[i].title);
        EXPECT_EQ(s[4 * i + 2]["sheet"]["popover"], true);
        EXPECT_EQ(s[4 * i + 2]["sheet"]["cancel"], submenus[i].cancel);
        EXPECT_EQ(s[4 * i + 3]["sheet"], nullptr);   // the click beside it
    }
}

TEST(FileActionsOnDemoDevice, AQueuedFileIsMailedFromTheQueueTab) {
    DemoDevice demo;
    std::string appRow = firstSearchAndRowOf(demo, kApp);
    ASSERT_FALSE(appRow.empty());
    VelmoraRun run(demo.root(), "tap " + appRow + "\nidle\n" +
                                    // Every file of the app into the iPod Library queue.
                                    "bar right\nidle\nsheet 1\nidle\nbar right\nidle\nsheet 3\nidle\nsheet 0\nidle\nshow\n"
                                    // The Queue tab; the second queued file's menu, "Send via...", "Email".
                                    "tab 2\nidle\nshow\naccessory 0 1\nidle\nshow\nsheet 1\nidle\nshow\nsheet 0\nidle\nshow\n"
                                    "type 0 friend@example.org\nbar right\nidle\nshow\nquit\n");
    ASSERT_TRUE(run.finish()) << run.describe();
    EXPECT_TRUE(run.errors().empty()) << run.output();
    auto s = run.shows();
    ASSERT_EQ(s.size(), 6u) << run.output();
    EXPECT_EQ(s[0]["overlay"]["text"], "Added 3 files to queue\n\nSwitch to queue tab to import audio files.");
    ASSERT_EQ(s[1]["controller"], "QueueTableViewController");
    ASSERT_EQ(s[1]["sections"].size(), 1u) << s[1].dump();
    EXPECT_EQ(s[1]["sections"][0]["title"], "iPod Library");
    std::string queued = s[1]["sections"][0]["rows"][1]["text"];
    // The queue screen's file menu has two entries; its second is "Send via...".
    EXPECT_EQ(s[2]["sheet"]["title"], queued);
    EXPECT_EQ(buttonsOf(s[2]["sheet"]), (std::vector<std::string>{"Open in...", "Send via...", "Cancel"}));
    EXPECT_EQ(s[3]["sheet"]["title"], "Send via...");
    const auto& mail = s[4]["modal"]["mail"];
    EXPECT_EQ(mail["subject"], queued);
    ASSERT_EQ(mail["attachments"].size(), 1u);
    EXPECT_EQ(mail["attachments"][0]["name"], queued);

    ASSERT_EQ(s[5]["mails"].size(), 1u);
    EXPECT_EQ(s[5]["mails"][0]["result"], "sent");
    std::string original = dataFileNamed(demo, queued);
    int status = 0;
    std::string read = runPython(kReadMessage, {demo.host(s[5]["mails"][0]["file"]), original}, &status);
    ASSERT_EQ(status, 0) << read;
    EXPECT_EQ(read.substr(0, read.find('\n')), "friend@example.org|" + queued + "|" + queued);
    EXPECT_NE(read.find("\nsame\n"), std::string::npos) << read << " against " << original;
}
