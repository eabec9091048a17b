/*
 * Drives the mail composer on a test device, from the check for a usable account to a message that
 * is sent, cancelled, saved as a draft or failed. The tests write the accounts file first, then
 * act on the composer through its form, its action sheet or a direct call, and let the main run
 * loop settle before they look at the outcome. That outcome shows in three places which must
 * agree: the delegate's results, the mail folders on the device and the mail record. The record is
 * shared by the whole process, so the tests that read it clear it first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "LogCapture.h"
#include "MFMailComposeViewController.h"
#include "MailComposeFormController.h"
#include "MailRecord.h"
#include "NSData.h"
#include "NSError.h"
#include "NSFileManager.h"
#include "NSRunLoop.h"
#include "NSString.h"
#include "NSThread.h"
#include "PythonCheck.h"
#include "ScreenRecords.h"
#include "TestDevice.h"
#include "UIActionSheet.h"

using nlohmann::json;

namespace {
// Collects what the delegate is told. The two vectors grow together, so errors[i] belongs to
// results[i], with an empty text when no error came.
class Listener : public NSObject, public MFMailComposeViewControllerDelegate {
public:
    std::vector<long> results;
    std::vector<std::string> errors;
    // Once a call has arrived on another thread this stays false, whatever thread later calls use.
    bool onMainThread = true;
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController*, MFMailComposeResult result,
                                                       const std::shared_ptr<NSError>& error) override {
        results.push_back(result);
        errors.push_back(error ? error->localizedDescription() : "");
        onMainThread = onMainThread && NSThread::isMainThread();
    }
};

// Replaces the whole accounts file. The text goes into the property list as it stands, so it must
// be well-formed elements of an array.
void writeAccounts(const TestDevice& device, const std::string& accounts) {
    device.writePlist("/var/mobile/Library/Mail/Accounts.plist", "<dict><key>Accounts</key><array>" + accounts + "</array></dict>");
}

const char* kAccount = "<dict><key>Address</key><string>me@example.org</string><key>FullName</key><string>Me Myself</string></dict>";

std::vector<std::string> folderNames(const std::string& folder) {
    return NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
}

// Lets the work waiting on the main run loop finish. The delegate's results and the written files
// are looked at only after this.
void settle() { NSRunLoop::main()->runUntilIdle(30); }

// Reads the message with Python's email package; prints what a receiver sees.
const char* kReadMessage = R"(
import sys, email, email.policy
raw = open(sys.argv[1], "rb").read()
assert b"\n" not in raw.replace(b"\r\n", b""), "a line ends without CR"
m = email.message_from_bytes(raw, policy=email.policy.default)
for h in ["From", "To", "Cc", "Subject", "MIME-Version"]:
    print(h + ": " + str(m.get(h, "")))
print("Date: " + ("yes" if m["Date"] and m["Date"].datetime else "no"))
print("Message-ID: " + ("yes" if m["Message-ID"] else "no"))
print("Bcc: " + str(len(m.get_all("Bcc", []))) + ", Subject headers: " + str(len(m.get_all("Subject", []))))
print("type: " + m.get_content_type())
parts = list(m.iter_parts())
print("body: " + parts[0].get_content_type() + " " + str(parts[0].get_content_charset()) + " " + parts[0].get_content().replace("\r\n", "\n").strip())
for p in parts[1:]:
    data = p.get_payload(decode=True)
    print("attachment: " + p.get_content_type() + " " + str(p.get_content_disposition()) + " " + p.get_filename() + " " + str(len(data)) + " " + data[:8].decode("latin-1"))
)";
}  // namespace

TEST(MailComposer, CanSendMailNeedsAnAccountWhoseAddressParses) {
    TestDevice device;
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());   // no accounts file
    writeAccounts(device, "");
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    // Neither entry counts: one has an address that does not parse, the other is a string where a
    // dictionary belongs.
    writeAccounts(device, "<dict><key>Address</key><string>not an address</string></dict><string>odd</string>");
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    // One usable account is enough, even when it comes after a bad one.
    writeAccounts(device, "<dict><key>Address</key><string>no</string></dict>" + std::string(kAccount));
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    {
        LogCapture log;
        // An unreadable file means no account, as a missing one does, but it is also logged once
        // with its path.
        device.write("/var/mobile/Library/Mail/Accounts.plist", "this is no property list");
        EXPECT_FALSE(MFMailComposeViewController::canSendMail());
        EXPECT_EQ(log.count("/var/mobile/Library/Mail/Accounts.plist"), 1u);
    }
    // This one is a valid property list whose root is an array, so there is no Accounts key to
    // look up.
    device.writePlist("/var/mobile/Library/Mail/Accounts.plist", "<array/>");
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
}

TEST(MailComposer, SendWritesAMessageThatAReceiverReadsAsItWasComposed) {
    TestDevice device;
    MailRecord::clearForTesting();
    writeAccounts(device, kAccount);
    // The first eight bytes are replaced by eight others, so the size stays 300000. The script
    // prints the size and those eight bytes, which shows that the attachment was decoded whole and
    // from its start.
    std::string payload(300000, 'A');
    payload.replace(0, 8, "ID3\x04zzzz");
    // Multi-byte UTF-8, quotes and characters with a meaning in URLs must all come back byte for
    // byte, both in the subject and as the attachment's name.
    const std::string name = "e\xCC\x81t\xC3\xA9 \xE2\x80\x8F\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB \"q\" ?#%;.mp3";
    device.write("/var/mobile/" + name, payload);
    std::shared_ptr<NSError> error;
    // The attachment must come from a mapped file here, so the send is tested with data that is
    // read from disk on demand.
    auto data = NSData::dataWithContentsOfFileOptionsError("/var/mobile/" + name, NSDataReadingMappedIfSafe, &error);
    ASSERT_TRUE(data && data->isMapped());

    auto listener = std::make_shared<Listener>();
    auto composer = MFMailComposeViewController::make();
    composer->setMailComposeDelegate(listener);
    // The line break would start a second header if it were written as it is. The receiver must
    // see one Subject header in which CR and LF have each become a space, and no Bcc header at
    // all.
    composer->setSubject(name + "\r\nBcc: victim@example.org");
    composer->addAttachmentDataMimeTypeFileName(data, "audio/mpeg", name);
    composer->setMessageBodyIsHTML("File sent using Velmora+\n<b>https://packages.example.org/package/com.velmora.plus</b>", true);
    auto form = composer->form();
    auto nav = composer->navigationItem();
    EXPECT_EQ(form->navigationItem()->leftBarButtonItem()->title(), "Cancel");
    auto send = form->navigationItem()->rightBarButtonItem();
    EXPECT_EQ(send->title(), "Send");
    // Send stays disabled until there is a recipient. Typing one into the To field enables it.
    EXPECT_FALSE(send->isEnabled());
    // The form's title keeps the subject unchanged, line break included. Only the written message
    // has it replaced.
    EXPECT_EQ(form->title(), name + "\r\nBcc: victim@example.org");
    EXPECT_EQ(form->toField()->typeText("friend@example.org"), "");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_EQ(send->tap(), "");
    EXPECT_FALSE(send->isEnabled());   // one send per composer
    settle();
    ASSERT_EQ(listener->results, std::vector<long>{MFMailComposeResultSent});
    EXPECT_TRUE(listener->onMainThread);

    auto outbox = folderNames("/var/mobile/Library/Mail/Outbox");
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(NSString::pathExtension(outbox[0]), "eml");
    int status = -1;
    // Python runs on the host and needs the host's path. The status is checked as well, because
    // the script's assertion on line ends shows up as a non-zero exit.
    std::string read = runPython(kReadMessage, {device.host("/private/var/mobile/Library/Mail/Outbox/" + outbox[0])}, &status);
    EXPECT_EQ(status, 0) << read;
    EXPECT_EQ(read, "From: Me Myself <me@example.org>\nTo: friend@example.org\nCc: \nSubject: " + name +
                        "  Bcc: victim@example.org\nMIME-Version: 1.0\nDate: yes\nMessage-ID: yes\nBcc: 0, Subject headers: 1\n"
                        "type: multipart/mixed\nbody: text/html utf-8 File sent using Velmora+\n"
                        "<b>https://packages.example.org/package/com.velmora.plus</b>\nattachment: audio/mpeg attachment " +
                        name + " 300000 ID3\x04zzzz\n");

    // The record names the file by its device path and gives the attachment's size, not its
    // content.
    json mails = json::parse(MailRecord::finishedJSON());
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["result"], "sent");
    EXPECT_EQ(mails[0]["file"], "/var/mobile/Library/Mail/Outbox/" + outbox[0]);
    EXPECT_EQ(mails[0]["to"], "friend@example.org");
    EXPECT_EQ(mails[0]["attachments"][0]["name"], name);
    EXPECT_EQ(mails[0]["attachments"][0]["size"], 300000);
    EXPECT_EQ(mails[0]["error"], nullptr);
}

TEST(MailComposer, CancelOffersDeleteAndSaveDraft) {
    TestDevice device;
    MailRecord::clearForTesting();
    writeAccounts(device, kAccount);
    // The numbers are the sheet's button indexes in order: delete, save, and back to the composer.
    for (long button : {0L, 1L, 2L}) {
        SCOPED_TRACE(button);
        // A fresh listener per round keeps the results apart, whereas the device and the mail
        // record are shared by all three rounds and are checked after the loop.
        auto listener = std::make_shared<Listener>();
        auto composer = MFMailComposeViewController::make();
        composer->setMailComposeDelegate(listener);
        composer->setSubject("a.mp3");
        composer->addAttachmentDataMimeTypeFileName(NSData::make("abc", 3), "audio/mpeg", "a.mp3");
        EXPECT_EQ(composer->form()->navigationItem()->leftBarButtonItem()->tap(), "");
        // The visible sheet is looked up globally, so its owner is checked before its buttons are.
        auto sheet = UIActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->owner(), "MFMailComposeViewController");
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Delete Draft", "Save Draft", "Cancel"}));
        EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet->cancelButtonIndex(), 2);
        sheet->dismissWithClickedButtonIndex(button);
        settle();
        if (button == 2) EXPECT_TRUE(listener->results.empty());   // back to the composer
        else EXPECT_EQ(listener->results, std::vector<long>{button == 0 ? MFMailComposeResultCancelled : MFMailComposeResultSaved});
    }
    // Of the three rounds only "Save Draft" writes a file, and none of them may create the Outbox.
    EXPECT_EQ(folderNames("/var/mobile/Library/Mail/Drafts").size(), 1u);
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath("/var/mobile/Library/Mail/Outbox"));
    json mails = json::parse(MailRecord::finishedJSON());
    // Going back to the composer finishes nothing, so three rounds leave two records, in the order
    // of the buttons. The cancelled one has no file.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0]["result"], "cancelled");
    EXPECT_EQ(mails[0]["file"], nullptr);
    EXPECT_EQ(mails[1]["result"], "saved");
    EXPECT_EQ(NSString::hasPrefix(mails[1]["file"].get<std::string>(), "/var/mobile/Library/Mail/Drafts/"), true);
}

TEST(MailComposer, AFolderThatCannotTakeTheMailOrAnAttachmentThatShrankFailsAndLeavesNothing) {
    TestDevice device;
    MailRecord::clearForTesting();
    writeAccounts(device, kAccount);
    // A plain file at this path keeps the folder from being created, so the first send has nowhere
    // to write.
    device.write("/var/mobile/Library/Mail/Outbox", "a plain file where the folder goes");
    auto listener = std::make_shared<Listener>();
    auto composer = MFMailComposeViewController::make();
    composer->setMailComposeDelegate(listener);
    composer->setToRecipients({"friend@example.org"});
    composer->addAttachmentDataMimeTypeFileName(NSData::make("abc", 3), "audio/mpeg", "a.mp3");
    composer->sendTapped();
    settle();
    ASSERT_EQ(listener->results, std::vector<long>{MFMailComposeResultFailed});
    EXPECT_NE(listener->errors[0].find("Outbox is not a folder"), std::string::npos) << listener->errors[0];

    // The obstacle must go first, or the second send would fail for the same reason as the first
    // and the attachment would never be tested.
    ASSERT_TRUE(NSFileManager::defaultManager()->removeItemAtPath("/var/mobile/Library/Mail/Outbox"));
    std::string big(1 << 20, 'x');
    device.write("/var/mobile/big.mp3", big);
    // The mapping is made while the file still has 1048576 bytes. It is then cut to 100, so the
    // data claims far more than the file holds. Touching mapped pages beyond the new end raises
    // SIGBUS on POSIX systems, so the send has to notice the loss and report an error instead.
    auto mapped = NSData::dataWithContentsOfFileOptionsError("/var/mobile/big.mp3", NSDataReadingMappedIfSafe, nullptr);
    ASSERT_TRUE(mapped);
    ASSERT_EQ(::truncate(device.host("/private/var/mobile/big.mp3").c_str(), 100), 0);
    auto second = MFMailComposeViewController::make();
    second->setMailComposeDelegate(listener);
    second->setToRecipients({"friend@example.org"});
    second->addAttachmentDataMimeTypeFileName(mapped, "audio/mpeg", "big.mp3");
    second->sendTapped();
    settle();
    // Both composers report to the same listener, so the second outcome is at index 1.
    ASSERT_EQ(listener->results.size(), 2u);
    EXPECT_EQ(listener->results[1], MFMailComposeResultFailed);
    EXPECT_NE(listener->errors[1].find("could not be read whole"), std::string::npos) << listener->errors[1];
    EXPECT_TRUE(folderNames("/var/mobile/Library/Mail/Outbox").empty());   // no partial message
    json mails = json::parse(MailRecord::finishedJSON());
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[1]["result"], "failed");
    // The record must carry the same error text that the delegate received.
    EXPECT_EQ(mails[1]["error"], listener->errors[1]);
}
