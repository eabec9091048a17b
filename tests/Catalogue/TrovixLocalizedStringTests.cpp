// The engine's text lookup in TrovixEngine.bundle.
#include <filesystem>
#include <fstream>

#include "CatalogueFixture.h"
#include "TrovixLocalizedString.h"

namespace {
// Checks the text lookup against small app bundles written to the device's disk, and in two tests
// against the app's own bundle. The main bundle path and the opened engine bundle are state shared
// by the whole process, so SetUp and TearDown reset the lookup around each test. A test that needs
// its own table calls makeBundle and sets the main bundle path before its first lookup.
class TrovixLocalizedStringTests : public CatalogueFixture {
protected:
    void SetUp() override {
        CatalogueFixture::SetUp();
        TrovixLocalizedStrings::reset();
    }
    void TearDown() override {
        // The path goes back to the app's bundle before the reset, so the next test's first lookup
        // opens that one and not a test bundle.
        NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
        TrovixLocalizedStrings::reset();
        CatalogueFixture::TearDown();
    }
    // An app bundle of the test's own, with or without an engine bundle.
    std::string makeBundle(const std::string& strings) {
        std::string root = device.host("/test-app.app");
        std::filesystem::create_directories(root);
        std::ofstream(root + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>com.velmora.plus</string></dict></plist>";
        // Empty text leaves out the engine bundle entirely, which gives the case of an app without
        // one.
        if (!strings.empty()) {
            std::filesystem::create_directories(root + "/TrovixEngine.bundle/en.lproj");
            std::ofstream(root + "/TrovixEngine.bundle/en.lproj/Localizable.strings") << strings;
        }
        return root;
    }
};

TEST_F(TrovixLocalizedStringTests, TheEngineTableGivesTheTextAndAMissingKeyGivesItself) {
    NSBundle::setMainBundleHostPath(makeBundle("\"Apps\" = \"Applis\";\n\"%@ files\" = \"%@ fichiers\";\n"));
    EXPECT_EQ(TrovixLocalizedString("Apps", "tab title"), "Applis");
    // The second argument plays no part in the lookup: another comment finds the same entry.
    EXPECT_EQ(TrovixLocalizedString("Apps", "another comment"), "Applis");
    EXPECT_EQ(TrovixLocalizedString("%@ files"), "%@ fichiers") << "placeholders are kept for the caller";
    EXPECT_EQ(TrovixLocalizedString("Not translated", ""), "Not translated");
    EXPECT_EQ(TrovixLocalizedString("", ""), "");
}

TEST_F(TrovixLocalizedStringTests, TheBundleIsOpenedOnce) {
    for (int i = 0; i < 50; ++i) TrovixLocalizedString("Apps");
    // Fifty lookups share one opened bundle, counted from the reset in SetUp.
    EXPECT_EQ(TrovixLocalizedStrings::bundleOpenCount(), 1);
    EXPECT_EQ(TrovixLocalizedString("Apps"), "Apps");
}

TEST_F(TrovixLocalizedStringTests, WithoutTheBundleTheKeyShowsAndTheNextCallTriesAgain) {
    std::string bare = makeBundle("");
    NSBundle::setMainBundleHostPath(bare);
    EXPECT_EQ(TrovixLocalizedString("Apps"), "Apps");
    // A failed open is neither counted nor remembered, so the table written next is found without
    // a reset.
    EXPECT_EQ(TrovixLocalizedStrings::bundleOpenCount(), 0);
    std::filesystem::create_directories(bare + "/TrovixEngine.bundle/en.lproj");
    std::ofstream(bare + "/TrovixEngine.bundle/en.lproj/Localizable.strings") << "\"Apps\" = \"Applis\";\n";
    EXPECT_EQ(TrovixLocalizedString("Apps"), "Applis");
    EXPECT_EQ(TrovixLocalizedStrings::bundleOpenCount(), 1);
}

TEST_F(TrovixLocalizedStringTests, TheAppsOwnEngineTableHasTheStoreRecoveryText) {
    const std::string key =
        "There is a problem with the file cache, most likely due to an upgrade to the storage format. The cache will be deleted and a "
        "new file search will be started.";
    EXPECT_EQ(TrovixLocalizedString(key), key);
    auto engine = NSBundle::bundleWithPath(NSString::stringByAppendingPathComponent(NSBundle::mainBundle()->resourcePath(), "TrovixEngine.bundle"));
    ASSERT_TRUE(engine);
    // The lookup above returns the key whether or not an entry exists. Here a missing entry would
    // give "missing" instead, which tells the two apart.
    EXPECT_EQ(engine->localizedStringForKey(key, "missing", ""), key) << "the key has an entry of its own";
}
}  // namespace
