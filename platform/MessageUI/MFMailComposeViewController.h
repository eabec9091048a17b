#pragma once
// The mail composer: a modal navigation controller of the platform. Its screen is titled with
// the subject and has "Cancel" on the left, "Send" on the right (enabled once To or Cc holds
// an address), the text fields To, Cc and Subject in this order, the body and the attachments.
// "Cancel" offers "Delete Draft" (cancelled), "Save Draft" (saved into the Drafts folder) and
// "Cancel"; "Send" writes the message into the Outbox folder off the main thread (sent, or
// failed with an error that names the cause). The delegate hears the result on the main queue;
// the composer never dismisses itself.
#include <memory>
#include <string>
#include <vector>

#include "MFMailComposeViewControllerDelegate.h"
#include "MailMessage.h"
#include "UINavigationController.h"

class MailComposeFormController;
class NSData;
class NSError;

class MFMailComposeViewController : public UINavigationController {
public:
    // YES when the device has a mail account whose address parses (read at each call).
    static bool canSendMail();
    // A composer with its screen (call instead of the platform's alloc/init).
    static std::shared_ptr<MFMailComposeViewController> make();

    // Not retained.
    void setMailComposeDelegate(const std::shared_ptr<MFMailComposeViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return delegate_.lock(); }
    void setSubject(const std::string& subject);
    void setToRecipients(const std::vector<std::string>& recipients);
    void setCcRecipients(const std::vector<std::string>& recipients);
    void setMessageBodyIsHTML(const std::string& body, bool isHTML);
    // The data is kept as it is (a mapping stays mapped until the message is written).
    void addAttachmentDataMimeTypeFileName(const std::shared_ptr<NSData>& data, const std::string& mimeType,
                                           const std::string& fileName);

    // The mail as it stands: the fields' texts, body and attachments; the sender is the
    // device's first account.
    MailMessage message() const;
    std::shared_ptr<MailComposeFormController> form() const { return form_; }

    // What the screen's buttons do.
    void cancelTapped();
    void sendTapped();
    void finish(MFMailComposeResult result, const std::string& file, const std::shared_ptr<NSError>& error);
    void saveDraft();
    // Writing or finished: the buttons do nothing more.
    bool isBusy() const { return sending_ || finished_; }

    std::string className() const override { return "MFMailComposeViewController"; }

private:
    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    std::shared_ptr<MailComposeFormController> form_;
    std::string body_;
    bool bodyIsHTML_ = false;
    std::vector<MailAttachment> attachments_;
    bool finished_ = false;
    bool sending_ = false;
};
