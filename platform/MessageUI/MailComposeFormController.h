#pragma once
// The composer's screen: the To, Cc and Subject fields, the body as text, the attachments, the
// bar buttons, and the sheet of "Cancel".
#include <memory>
#include <string>

#include "UIActionSheet.h"
#include "UILabel.h"
#include "UITextField.h"
#include "UIViewController.h"

class MFMailComposeViewController;

class MailComposeFormController : public UIViewController, public UIActionSheetDelegate {
public:
    void init() override;
    void loadView() override;

    void setComposer(const std::shared_ptr<MFMailComposeViewController>& composer) { composer_ = composer; }
    std::shared_ptr<UITextField> toField() const { return to_; }
    std::shared_ptr<UITextField> ccField() const { return cc_; }
    std::shared_ptr<UITextField> subjectField() const { return subject_; }
    void setBodyText(const std::string& text) { body_->setText(text); }
    void addAttachmentLine(const std::string& text);
    // The title follows the subject; "Send" needs an address in To or Cc.
    void update();

    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, long index) override;
    std::string className() const override { return "MailComposeFormController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    std::weak_ptr<MFMailComposeViewController> composer_;
    std::shared_ptr<UITextField> to_, cc_, subject_;
    std::shared_ptr<UILabel> body_;
    double attachmentsY_ = 200;
    std::shared_ptr<UIBarButtonItem> send_;
};
