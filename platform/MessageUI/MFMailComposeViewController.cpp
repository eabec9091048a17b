/*
 * Holds a mail while it is edited and carries it to exactly one reported result. Recipients and
 * subject live in the form's text fields, while the body and attachments are kept here; message()
 * joins them. Sending and saving share one path: a snapshot is written on a background queue, the
 * outcome returns to the main queue, and finish() records it and queues the delegate's call.
 * sending_ blocks the buttons during the write and finished_ blocks them for good.
 */
#include "MFMailComposeViewController.h"

#include "DispatchQueue.h"
#include "MailAccounts.h"
#include "MailComposeFormController.h"
#include "MailRecord.h"
#include "NSData.h"
#include "NSError.h"
#include "NSLog.h"
#include "NSString.h"

namespace {
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}
}  // namespace

bool MFMailComposeViewController::canSendMail() { return MailAccounts::sender().has_value(); }

std::shared_ptr<MFMailComposeViewController> MFMailComposeViewController::make() {
    MailRecord::installRecords();
    auto composer = std::make_shared<MFMailComposeViewController>();
    composer->form_ = std::make_shared<MailComposeFormController>();
    // The form's fields must exist before a setter of the composer uses them. The update at the
    // end of init() runs without a composer and so counts as not busy.
    composer->form_->init();
    composer->form_->setComposer(composer);
    composer->initWithRootViewController(composer->form_);
    return composer;
}

void MFMailComposeViewController::setSubject(const std::string& subject) {
    form_->subjectField()->setText(subject);
    // Brings the form's title and Send button in line with the new text.
    form_->update();
}

void MFMailComposeViewController::setToRecipients(const std::vector<std::string>& recipients) {
    form_->toField()->setText(joined(recipients));
    form_->update();
}

void MFMailComposeViewController::setCcRecipients(const std::vector<std::string>& recipients) {
    form_->ccField()->setText(joined(recipients));
    form_->update();
}

void MFMailComposeViewController::setMessageBodyIsHTML(const std::string& body, bool isHTML) {
    body_ = body;
    bodyIsHTML_ = isHTML;
    // The form only displays this text, as it is given; the mail is built from body_ and its HTML
    // flag.
    form_->setBodyText(body);
}

void MFMailComposeViewController::addAttachmentDataMimeTypeFileName(const std::shared_ptr<NSData>& data, const std::string& mimeType,
                                                                    const std::string& fileName) {
    // Null data adds neither an attachment nor a line on the screen.
    if (!data) return;
    attachments_.push_back({data, mimeType, fileName});
    form_->addAttachmentLine(NSString::stringWithFormat("%@ (%@, %lu bytes)", fileName, mimeType,
                                                       static_cast<unsigned long>(data->length())));
}

MailMessage MFMailComposeViewController::message() const {
    MailMessage mail;
    // The account is read again here. Without one the sender's address is empty, which
    // writeThenFinish() treats as a failure.
    mail.from = MailAccounts::sender().value_or(MailAccount{});
    mail.to = form_->toField()->text();
    mail.cc = form_->ccField()->text();
    mail.subject = form_->subjectField()->text();
    mail.body = body_;
    mail.bodyIsHTML = bodyIsHTML_;
    mail.attachments = attachments_;
    return mail;
}

void MFMailComposeViewController::cancelTapped() {
    if (finished_ || sending_) return;
    // The form is the sheet's delegate and turns the chosen index into finish() or saveDraft().
    auto sheet = UIActionSheet::make("", form_, "Cancel", "Delete Draft", {"Save Draft"});
    sheet->setOwner("MFMailComposeViewController");
    sheet->showInView(view());
}

namespace {
// Writes the mail into the folder off the main thread; the composer hears the outcome on the
// main queue.
void writeThenFinish(const std::shared_ptr<MFMailComposeViewController>& composer, const std::string& folder,
                     MFMailComposeResult success, MFMailComposeErrorCode failure, const std::string& failureText) {
    // Taken before the work is queued, so the background block reads no text fields and later
    // edits do not change what is written. The blocks hold the composer strongly, which keeps it
    // alive until finish() has run.
    MailMessage mail = composer->message();
    DispatchQueue::global(DispatchQueue::Priority::Default)->async([composer, mail, folder, success, failure, failureText] {
        std::string why;
        // An empty file name stands for failure. Without a sender nothing is written, and the
        // reason is filled in on the next line.
        std::string file = mail.from.address.empty() ? "" : mail.writeToFolder(folder, why);
        if (mail.from.address.empty()) why = "no mail account is set up";
        DispatchQueue::main()->async([composer, file, why, success, failure, failureText] {
            if (!file.empty()) {
                composer->finish(success, file, nullptr);
                return;
            }
            NSLog("MFMailComposeViewController: %@: %@", failureText, why);
            composer->finish(MFMailComposeResultFailed, "", NSError::make(MFMailComposeErrorDomain, failure, failureText + ": " + why + "."));
        });
    });
}
}  // namespace

void MFMailComposeViewController::sendTapped() {
    if (finished_ || sending_) return;
    // Set before update(), which asks isBusy() and so disables Send. It also stops a second tap
    // from writing the mail twice.
    sending_ = true;
    form_->update();
    writeThenFinish(self<MFMailComposeViewController>(), MailAccounts::kOutboxPath, MFMailComposeResultSent,
                    MFMailComposeErrorCodeSendFailed, "The message could not be sent");
}

void MFMailComposeViewController::saveDraft() {
    if (finished_ || sending_) return;
    // The same guard as in sendTapped(), so one composer cannot send and save at once.
    sending_ = true;
    form_->update();
    writeThenFinish(self<MFMailComposeViewController>(), MailAccounts::kDraftsPath, MFMailComposeResultSaved,
                    MFMailComposeErrorCodeSaveFailed, "The draft could not be saved");
}

void MFMailComposeViewController::finish(MFMailComposeResult result, const std::string& file, const std::shared_ptr<NSError>& error) {
    // The first outcome counts; a later call neither records nor reports anything.
    if (finished_) return;
    finished_ = true;
    // The composer still counts as busy through finished_, so the update keeps Send disabled.
    sending_ = false;
    form_->update();
    MailRecord::recordFinished(result, file, message(), error ? error->localizedDescription() : "");
    auto self = this->self<MFMailComposeViewController>();
    auto delegate = delegate_;
    // The delegate hears it on the main queue, also when the user's tap was there already.
    DispatchQueue::main()->async([self, delegate, result, error] {
        // The block's strong reference keeps the raw controller pointer valid during the call. A
        // delegate that has gone by then hears nothing.
        if (auto d = delegate.lock()) d->mailComposeControllerDidFinishWithResultError(self.get(), result, error);
    });
}
