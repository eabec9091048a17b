// JODebox: JOCastle.dylib is loaded only from a file and folder that nobody else can change,
// and hands its imports to the listener, which checks the key and answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CPDistributedMessagingCenter.h"
#include "ImportRecord.h"
#include "JOCastle.h"
#include "JOCastleLoader.h"
#include "JODebox.h"
#include "JODeboxListener.h"
#include "LogCapture.h"
#include "NSArray.h"
#include "NSData.h"
#include "NSNumber.h"
#include "NSString.h"
#include "TestDevice.h"

namespace {
// A path on the device. The tests pass it through device.host before chmod or chown, since those
// calls work on host paths.
const char* kFolder = "/Library/MobileSubstrate/DynamicLibraries";

// Builds the dictionary of one import, with only the key and the title varying. The image is five
// bytes long, and the record is expected to show that length, 5, in place of the bytes.
std::shared_ptr<NSDictionary> importDictionary(const std::string& key, const std::string& title) {
    auto metadata = NSDictionary::make({{"title", NSString::make(title)},
                                        {"imageData", NSData::make(std::vector<uint8_t>(5, 1))},
                                        {"duration", NSNumber::make(0)}});
    return NSDictionary::make({{"key", NSString::make(key)},
                               {"mediaKind", NSString::make("song")},
                               {"metadata", metadata},
                               {"path", NSString::make("/tmp/x.mp3")}});
}

// Looks the class up by name on each call, so a null result doubles as the check that the library
// is not loaded.
std::shared_ptr<JOCastleClass> castle() { return cast<JOCastleClass>(NSClassFromString("JOCastle")); }

// Takes the newest entry of the whole record, so at least one import must have been recorded
// before the call.
nlohmann::json lastImport() { return nlohmann::json::parse(ImportRecord::json()).back(); }

// The record, the listener and the loaded library are reached through static calls and would
// outlive a test. The record is therefore cleared before each test, and the other two are stopped
// and unloaded after it, even when an ASSERT ended the test early.
struct JODeboxTest : ::testing::Test {
    TestDevice device;
    void SetUp() override { ImportRecord::clear(); }
    void TearDown() override {
        JODeboxListener::stop();
        JOCastleLoader::unload();
    }
};
}  // namespace

TEST_F(JODeboxTest, TheKeyIsASettingOfTheBuild) {
    const auto& key = JODebox::accessKey();
    EXPECT_EQ(key.size(), 63u);
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold.
    EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }));
}

TEST_F(JODeboxTest, TheLibraryLoadsOnlyWhenNobodyElseCanChangeIt) {
    LogCapture log;
    // A missing library is an ordinary state: the loader returns false without a log line, unlike
    // the refusals below, which each log a reason.
    EXPECT_FALSE(JOCastleLoader::loadIfPresent()) << "missing";
    EXPECT_EQ(log.lines().size(), 0u);
    EXPECT_FALSE(castle());

    device.installLibrary("JOCastle.dylib", std::string(kFolder) + "/JOCastle.dylib");
    std::string file = device.host(std::string(kFolder) + "/JOCastle.dylib");
    std::string folder = device.host(kFolder);
    ::chmod(folder.c_str(), 0755);
    // Each case departs in one respect from the accepted state, which is mode 0644 for the file,
    // 0755 for the folder and an unchanged owner. Mode 0664, for example, adds only the group's
    // write bit and is still reported as writable by others.
    struct Case {
        const char* what;
        mode_t fileMode, folderMode;
        uid_t owner;   // of the file; -1 keeps it
        const char* reason;
    } cases[] = {
        {"writable by others", 0666, 0755, uid_t(-1), "writable by others"},
        {"group-writable", 0664, 0755, uid_t(-1), "writable by others"},
        {"folder writable by others", 0644, 0777, uid_t(-1), "its folder is writable by others"},
        {"another owner", 0644, 0755, 65534, "owned by uid 65534, not root"},
    };
    for (auto& c : cases) {
        // Only root can give a file to another user, so this case is left out when the tests run
        // as anyone else.
        if (c.owner != uid_t(-1) && ::geteuid() != 0) continue;
        ::chmod(file.c_str(), c.fileMode);
        ::chmod(folder.c_str(), c.folderMode);
        if (c.owner != uid_t(-1)) {
            ASSERT_EQ(::chown(file.c_str(), c.owner, gid_t(-1)), 0);
        }
        std::string line = std::string("JOCastle not loaded: ") + kFolder + "/JOCastle.dylib: " + c.reason;
        // The first two cases log the same line, so the count is compared with its earlier value:
        // the second case starts at 1 and expects 2.
        size_t before = log.count(line);
        EXPECT_FALSE(JOCastleLoader::loadIfPresent()) << c.what;
        EXPECT_EQ(log.count(line), before + 1) << c.what;
        EXPECT_FALSE(castle()) << c.what;
        // Gives the file back to the running user, because the load after the loop must find an
        // acceptable owner.
        if (c.owner != uid_t(-1)) {
            ASSERT_EQ(::chown(file.c_str(), ::geteuid(), gid_t(-1)), 0);
        }
    }
    ::chmod(file.c_str(), 0644);
    ::chmod(folder.c_str(), 0755);
    // The same file now loads with only its modes put back, which ties the refusals above to
    // permissions and ownership and not to the library's content.
    EXPECT_TRUE(JOCastleLoader::loadIfPresent());
    EXPECT_TRUE(castle());
    JOCastleLoader::unload();
    EXPECT_FALSE(castle());
}

TEST_F(JODeboxTest, JOCastleAnswersWhatTheListenerSaid) {
    device.installLibrary("JOCastle.dylib", std::string(kFolder) + "/JOCastle.dylib");
    ::chmod(device.host(std::string(kFolder) + "/JOCastle.dylib").c_str(), 0644);
    ASSERT_TRUE(JOCastleLoader::loadIfPresent());
    ASSERT_TRUE(castle());

    // With no listener running the call returns false, yet the attempt is still recorded, as
    // failed.
    EXPECT_FALSE(castle()->JOImportFileWithDictionary(importDictionary(JODebox::accessKey(), "No listener")));
    EXPECT_EQ(lastImport()["answer"], "failed");

    // A refusal can come from either side: from a wrong key at a listener that answers, or from a
    // listener told to refuse although the key is right.
    struct Case {
        JODeboxListener::Behaviour behaviour;
        bool rightKey;
        bool taken;
        const char* answer;
    } cases[] = {
        {JODeboxListener::Behaviour::Answer, true, true, "imported"},
        {JODeboxListener::Behaviour::Answer, false, false, "refused"},
        {JODeboxListener::Behaviour::Refuse, true, false, "refused"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(JODeboxListener::start(c.behaviour));
        size_t before = ImportRecord::count();
        EXPECT_EQ(castle()->JOImportFileWithDictionary(importDictionary(c.rightKey ? JODebox::accessKey() : "wrong", "Song")),
                  c.taken);
        // JOCastle's own entry, not the listener's as well.
        ASSERT_EQ(ImportRecord::count(), before + 1);
        auto entry = lastImport();
        EXPECT_EQ(entry["route"], "jocastle");
        EXPECT_EQ(entry["answer"], c.answer);
        EXPECT_EQ(entry["title"], "Song");
        // The record holds a verdict on the key, not its text.
        EXPECT_EQ(entry["dictionary"]["key"], c.rightKey ? "valid" : "invalid");
        EXPECT_EQ(entry["dictionary"]["metadata"]["imageData"], 5);
    }
    // The key itself is never recorded.
    EXPECT_EQ(ImportRecord::json().find(JODebox::accessKey()), std::string::npos);
}

TEST_F(JODeboxTest, TheListenerRecordsDirectMessagesWithItsAnswer) {
    struct Case {
        JODeboxListener::Behaviour behaviour;
        bool replies;
        // A nullptr here becomes JSON null, which is what the record must hold when the listener
        // stays silent.
        nlohmann::json answer;
    } cases[] = {
        {JODeboxListener::Behaviour::Answer, true, "imported"},
        {JODeboxListener::Behaviour::Refuse, true, "refused"},
        {JODeboxListener::Behaviour::Silent, false, nullptr},
    };
    LogCapture log;
    for (auto& c : cases) {
        ASSERT_TRUE(JODeboxListener::start(c.behaviour));
        auto center = CPDistributedMessagingCenter::centerNamed(JODebox::kCenterName);
        rocketbootstrap_distributedmessagingcenter_apply(center);
        // Set before sending, because the Silent case never gets a reply to end the wait.
        center->setReplyTimeout(10);
        auto reply = center->sendMessageAndReceiveReplyNameUserInfo(
            JODebox::kMessageName,
            NSDictionary::make({{JODebox::kImporterKey, NSArray::make({importDictionary(JODebox::accessKey(), "Direct")})}}));
        EXPECT_EQ(reply != nullptr, c.replies) << c.answer << ::testing::PrintToString(log.lines());
        // The guard also keeps the Silent case away from get, which throws when a JSON null is
        // asked for as a string.
        if (reply) {
            EXPECT_EQ(reply->stringForKey("status"), c.answer.get<std::string>());
        }
        // A message left without a reply is recorded too. The route tells these direct messages
        // apart from those that came through JOCastle.
        auto entry = lastImport();
        EXPECT_EQ(entry["route"], "jodebox");
        EXPECT_EQ(entry["answer"], c.answer);
        EXPECT_EQ(entry["dictionary"]["key"], "valid");
    }
}
