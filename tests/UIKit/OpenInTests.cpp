// Other apps: the URL schemes they declare, the files they take, the device's model.
#include <gtest/gtest.h>

#include "InstalledApplications.h"
#include "NSURL.h"
#include "TestDevice.h"
#include "UIActionSheet.h"
#include "UIApplication.h"
#include "UIDevice.h"
#include "UIDocumentInteractionController.h"

namespace {
// A system app with its Info.plist; extra is more of its entries (XML).
void installApp(const TestDevice& device, const std::string& name, const std::string& identifier, const std::string& extra) {
    // The parts are joined as they are, without escaping, so the arguments must already be valid
    // inside XML. The name serves both as the folder and as the display name.
    device.writePlist("/Applications/" + name + ".app/Info.plist",
                      "<dict><key>CFBundleIdentifier</key><string>" + identifier +
                          "</string><key>CFBundleDisplayName</key><string>" + name + "</string>" + extra + "</dict>");
}

// Gives a fragment for installApp's extra argument. It can be joined to a documentTypes fragment
// when an app declares both.
std::string schemes(const std::string& scheme) {
    return "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array><string>" + scheme +
           "</string></array></dict></array>";
}

// The key chooses how the app names what it takes: by content type, by file extension or by MIME
// type.
std::string documentTypes(const std::string& key, const std::string& value) {
    return "<key>CFBundleDocumentTypes</key><array><dict><key>" + key + "</key><array><string>" + value +
           "</string></array></dict></array>";
}

class DocumentRecorder : public NSObject, public UIDocumentInteractionControllerDelegate {
public:
    std::vector<std::string> calls;
    void documentInteractionControllerWillBeginSendingToApplication(UIDocumentInteractionController*, const std::string& app) override {
        calls.push_back("will " + app);
    }
    void documentInteractionControllerDidDismissOptionsMenu(UIDocumentInteractionController*) override { calls.push_back("dismissed"); }
};

// Reads the list of apps without showing a menu and keeps its order, so callers can check the
// order too.
std::vector<std::string> offered(const std::string& path) {
    std::vector<std::string> ids;
    for (const auto& app : UIDocumentInteractionController::interactionControllerWithURL(NSURL::fileURLWithPath(path))->applications())
        ids.push_back(app.bundleIdentifier);
    return ids;
}
}  // namespace

TEST(OpenIn, CanOpenURLKnowsTheWebAndTheSchemesInstalledAppsDeclare) {
    TestDevice device;
    installApp(device, "Filza", "com.tigisoftware.Filza", schemes("filza"));
    installApp(device, "iFile", "eu.heinelt.ifile", schemes("IFile"));
    installApp(device, "Notes", "com.example.notes", "");
    // Reading comes after all the plists are written, since an app installed later would not be in
    // the list.
    InstalledApplications::read();
    auto app = UIApplication::sharedApplication();
    struct Case {
        const char* url;
        bool can;
    };
    // Schemes match whatever their case, both in the URL and in the declaration: FILZA and ifile
    // are found though declared as filza and IFile. An app's name is not a scheme, so notes is
    // refused.
    const Case cases[] = {
        {"https://example.org/", true}, {"http://example.org/", true},  {"filza:///var/mobile", true},
        {"FILZA:///var/mobile", true},  {"ifile:///var/mobile", true},  {"myfile:///var/mobile", false},
        {"notes://x", false},           {"velmoranone://x", false},
    };
    for (const auto& c : cases) EXPECT_EQ(app->canOpenURL(NSURL::URLWithString(c.url)), c.can) << c.url;
    EXPECT_FALSE(app->canOpenURL(nullptr));
    auto before = app->openedURLs().size();
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("filza:///var/mobile/a%20b.mp3")));
    ASSERT_EQ(app->openedURLs().size(), before + 1);
    // The address is recorded as it was given, with its percent escape left in place.
    EXPECT_EQ(app->openedURLs().back(), "filza:///var/mobile/a%20b.mp3");
}

TEST(OpenIn, TheCopyMenuOffersTheAppsThatTakeTheFileInInstalledOrder) {
    TestDevice device;
    installApp(device, "AEditor", "org.velmora.editor", documentTypes("LSItemContentTypes", "public.audio"));
    installApp(device, "Filza", "com.tigisoftware.Filza", documentTypes("LSItemContentTypes", "public.data") + schemes("filza"));
    installApp(device, "iRingtones", "com.example.iringtones", documentTypes("CFBundleTypeExtensions", "M4R"));
    installApp(device, "Notes", "com.example.notes", documentTypes("LSItemContentTypes", "public.plain-text"));
    installApp(device, "Player", "com.example.player", documentTypes("CFBundleTypeMIMETypes", "audio/mpeg"));
    installApp(device, "Plain", "com.example.plain", "");
    // A copy of this app that says it takes audio is this app all the same.
    installApp(device, "Velmora+Copy", "com.velmora.plus", documentTypes("LSItemContentTypes", "public.audio"));
    InstalledApplications::read();

    // An mp3 is taken as audio by the first app, as plain data by the second and through its MIME
    // type by the player. The app that lists M4R stays out.
    EXPECT_EQ(offered("/var/mobile/a.mp3"),
              (std::vector<std::string>{"org.velmora.editor", "com.tigisoftware.Filza", "com.example.player"}));
    // The extension matches although the declaration is in capitals. The player falls out because
    // its MIME type does not cover this file.
    EXPECT_EQ(offered("/var/mobile/Tone.m4r"),
              (std::vector<std::string>{"org.velmora.editor", "com.tigisoftware.Filza", "com.example.iringtones"}));
    // A text file is not audio, so only the app taking any data and the one taking plain text are
    // left.
    EXPECT_EQ(offered("/var/mobile/notes.txt"), (std::vector<std::string>{"com.tigisoftware.Filza", "com.example.notes"}));
}

TEST(OpenIn, ChoosingAnAppRecordsTheHandOverAndNoAppMeansNoMenu) {
    TestDevice device;
    // The hand-over record is not tied to a device, so it is emptied first to make the counts
    // below belong to this test.
    UIDocumentInteractionController::clearHandedDocumentsForTesting();
    installApp(device, "AEditor", "org.velmora.editor", documentTypes("LSItemContentTypes", "public.audio"));
    installApp(device, "Filza", "com.tigisoftware.Filza", documentTypes("LSItemContentTypes", "public.data"));
    InstalledApplications::read();
    auto recorder = std::make_shared<DocumentRecorder>();
    // The space and the # need escaping in a URL, where a bare # would begin a fragment. The
    // recorded path must come back in its plain form.
    auto controller = UIDocumentInteractionController::interactionControllerWithURL(NSURL::fileURLWithPath("/var/mobile/Song #1.mp3"));
    controller->setDelegate(recorder);
    auto host = UIView::make();
    ASSERT_TRUE(controller->presentOptionsMenuFromRectInViewAnimated(CGRectZero, host, true));
    auto sheet = UIActionSheet::visibleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->owner(), "UIDocumentInteractionController");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"AEditor", "Filza", "Cancel"}));
    // Cancel follows the two apps, so its index equals the number of apps offered.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    // Button indexes follow the list of apps, so 1 chooses the second one.
    sheet->dismissWithClickedButtonIndex(1);
    auto handed = UIDocumentInteractionController::handedDocuments();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].app, "com.tigisoftware.Filza");
    EXPECT_EQ(handed[0].name, "Filza");
    EXPECT_EQ(handed[0].file, "/var/mobile/Song #1.mp3");
    // The delegate hears of the hand-over before it hears that the menu is gone.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"will com.tigisoftware.Filza", "dismissed"}));

    // Cancel hands nothing over.
    ASSERT_TRUE(controller->presentOpenInMenuFromRectInViewAnimated(CGRectZero, host, true));
    UIActionSheet::visibleSheet()->dismissWithClickedButtonIndex(2);
    // Still the one from before: the list has grown by nothing.
    EXPECT_EQ(UIDocumentInteractionController::handedDocuments().size(), 1u);

    // A file no app takes: NO, and nothing is shown.
    TestDevice bare;
    // The list must be read again, as it would otherwise still hold the two apps of the first
    // device.
    InstalledApplications::read();
    auto lonely = UIDocumentInteractionController::interactionControllerWithURL(NSURL::fileURLWithPath("/var/mobile/a.mp3"));
    EXPECT_FALSE(lonely->presentOptionsMenuFromRectInViewAnimated(CGRectZero, host, true));
    EXPECT_FALSE(UIActionSheet::visibleSheet());
}

TEST(OpenIn, TheModelComesFromTheProductTypeAndAnIPadShowsSheetsAsPopovers) {
    TestDevice device;
    auto current = UIDevice::currentDevice();
    // Drops any idiom set by hand, since such a setting would win over the product type checked
    // here.
    current->clearUserInterfaceIdiom();
    EXPECT_EQ(current->productType(), "");
    // Without a product type the device counts as a phone.
    EXPECT_EQ(current->userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    auto sheet = UIActionSheet::make("Add to...", nullptr);
    sheet->showInView(UIView::make());
    EXPECT_FALSE(sheet->isPopover());

    device.writePlist("/System/Library/CoreServices/SystemVersion.plist",
                      "<dict><key>ProductVersion</key><string>10.3.3</string><key>ProductType</key><string>iPad6,11</string></dict>");
    // The same device object answers from the plist just written, with no call to reload it.
    EXPECT_EQ(current->productType(), "iPad6,11");
    EXPECT_EQ(current->userInterfaceIdiom(), UIUserInterfaceIdiom::Pad);
    EXPECT_EQ(current->model(), "iPad");
    auto onPad = UIActionSheet::make("Add to...", nullptr);
    onPad->showInView(UIView::make());
    // The sheet is made after the plist changed, so it follows the new idiom.
    EXPECT_TRUE(onPad->isPopover());

    device.writePlist("/System/Library/CoreServices/SystemVersion.plist",
                      "<dict><key>ProductVersion</key><string>10.3.3</string><key>ProductType</key><string>iPhone9,3</string></dict>");
    EXPECT_EQ(current->userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    current->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);   // tests may set it
    // An idiom set by hand wins over the iPhone product type, until it is cleared.
    EXPECT_EQ(current->userInterfaceIdiom(), UIUserInterfaceIdiom::Pad);
    current->clearUserInterfaceIdiom();
    // Both sheets above were shown and not dismissed, so they are closed here to keep them from
    // turning up as visible in another test.
    UIActionSheet::dismissAllForTesting();
}
