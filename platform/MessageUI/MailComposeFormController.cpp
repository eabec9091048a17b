/*
 * Builds the composer's screen and passes its buttons on to the composer. Taps and edits arrive as
 * selector names, which methodTable() maps to functions. The form refers to its composer weakly,
 * since the composer owns the form, and does nothing with a tap once the composer is gone.
 * update() derives the title and the Send button from the current fields, so it has to run after
 * each change to them or to the composer's busy state.
 */
#include "MailComposeFormController.h"

#include "MFMailComposeViewController.h"
#include "MailAddresses.h"
#include "UIScreen.h"

namespace {
std::shared_ptr<UITextField> field(const std::string& placeholder, double y) {
    // Each field is 30 high and init() places them 40 apart, which leaves a gap of 10.
    auto f = UITextField::make(CGRectMake(10, y, 300, 30));
    f->setPlaceholder(placeholder);
    f->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    return f;
}
}  // namespace

void MailComposeFormController::init() {
    to_ = field("To", 10);
    cc_ = field("Cc", 50);
    subject_ = field("Subject", 90);
    subject_->setAutocapitalizationType(UITextAutocapitalizationTypeSentences);
    body_ = UILabel::make(CGRectMake(10, 130, 300, 60));
    body_->setNumberOfLines(0);
    auto self = shared_from_this();
    // The selector names given here and to the bar buttons must match the keys in methodTable()
    // exactly.
    for (const auto& f : {to_, cc_, subject_}) f->addTargetActionForControlEvents(self, "fieldChanged:", UIControlEventEditingChanged);
    navigationItem()->setLeftBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction("Cancel", UIBarButtonItemStylePlain, self, "cancel:"));
    send_ = UIBarButtonItem::initWithTitleStyleTargetAction("Send", UIBarButtonItemStyleDone, self, "send:");
    navigationItem()->setRightBarButtonItem(send_);
    // Comes last because it uses the subject field and the Send button made above.
    update();
}

void MailComposeFormController::loadView() {
    UIViewController::loadView();
    for (const auto& v : std::vector<std::shared_ptr<UIView>>{to_, cc_, subject_, body_}) view()->addSubview(v);
}

void MailComposeFormController::addAttachmentLine(const std::string& text) {
    auto line = UILabel::make(CGRectMake(10, attachmentsY_, 300, 20));
    line->setText(text);
    line->setTag(1);
    // Each line is 20 high, so the next one starts 4 below it.
    attachmentsY_ += 24;
    view()->addSubview(line);
}

void MailComposeFormController::update() {
    std::string subject = subject_->text();
    setTitle(subject.empty() ? "New Message" : subject);
    auto composer = composer_.lock();
    bool busy = composer && composer->isBusy();
    bool addressed = !MailAddresses::mailboxes(to_->text()).empty() || !MailAddresses::mailboxes(cc_->text()).empty();
    send_->setEnabled(addressed && !busy);
}

void MailComposeFormController::actionSheetClickedButtonAtIndex(UIActionSheet*, long index) {
    auto composer = composer_.lock();
    if (!composer) return;
    // Index 0 is "Delete Draft" and 1 is "Save Draft", in the order of the sheet that
    // cancelTapped() makes. Any other index, such as that of "Cancel", returns to editing with
    // nothing changed.
    if (index == 0) composer->finish(MFMailComposeResultCancelled, "", nullptr);
    else if (index == 1) composer->saveDraft();
}

const NSObject::MethodTable* MailComposeFormController::methodTable() const {
    // One static table serves all forms, so the functions capture nothing and get their form
    // through the self argument.
    static MethodTable table{nullptr,
                             {{"cancel:",
                               [](NSObject* self, id) -> id {
                                   if (auto c = static_cast<MailComposeFormController*>(self)->composer_.lock()) c->cancelTapped();
                                   return nullptr;
                               }},
                              {"send:",
                               [](NSObject* self, id) -> id {
                                   if (auto c = static_cast<MailComposeFormController*>(self)->composer_.lock()) c->sendTapped();
                                   return nullptr;
                               }},
                              {"fieldChanged:", [](NSObject* self, id) -> id {
                                   static_cast<MailComposeFormController*>(self)->update();
                                   return nullptr;
                               }}}};
    return &table;
}
