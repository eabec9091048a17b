/*
 * Builds a ready-made sheet in the factory, then follows it from appearing on screen to a single
 * answer. The factory makes the text field and the bar buttons, whose "post:" and "cancel:"
 * selectors come back through methodTable() to post() and cancel(). The first viewDidAppear opens
 * an entry in ShareRecord and keeps its number in record_, which also closes the text to
 * setInitialText. The answer then completes that entry with the text as it stands and dismisses
 * the sheet.
 */
#include "SLComposeViewController.h"

#include "NSUserDefaults.h"
#include "ShareRecord.h"
#include "UIBarButtonItem.h"
#include "UITextField.h"

std::string SLComposeViewController::serviceName(const std::string& serviceType) {
    if (serviceType == SLServiceTypeFacebook) return "Facebook";
    if (serviceType == SLServiceTypeTwitter) return "Twitter";
    return "";
}

std::shared_ptr<SLComposeViewController> SLComposeViewController::composeViewControllerForServiceType(const std::string& serviceType) {
    std::string name = serviceName(serviceType);
    // An empty name marks an unknown service, so a new service has to be added to serviceName()
    // before a sheet can be made for it.
    if (name.empty() || NSUserDefaults::standardUserDefaults()->boolForKey("ShareSheetUnavailable")) return nullptr;
    auto sheet = std::make_shared<SLComposeViewController>();
    sheet->serviceType_ = serviceType;
    sheet->setTitle(name);

    // The sheet's own screen: the text to post under a bar with the two answers.
    auto content = std::make_shared<UIViewController>();
    content->setTitle(name);
    auto view = content->view();
    view->setBackgroundColor(UIColor::whiteColor());
    sheet->field_ = UITextField::make(CGRectMake(10, 10, 300, 140));
    sheet->field_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(sheet->field_);
    auto item = content->navigationItem();
    item->setLeftBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction("Cancel", UIBarButtonItemStylePlain, sheet, "cancel:"));
    item->setRightBarButtonItem(UIBarButtonItem::initWithTitleStyleTargetAction("Post", UIBarButtonItemStyleDone, sheet, "post:"));
    sheet->initWithRootViewController(content);
    return sheet;
}

bool SLComposeViewController::setInitialText(const std::string& text) {
    // record_ is -1 until the first appearance and 0 or more afterwards, so it doubles as the
    // "already shown" flag.
    if (record_ >= 0) return false;
    field_->setText(text);
    return true;
}

std::string SLComposeViewController::text() const { return field_->text(); }

void SLComposeViewController::viewDidAppear(bool animated) {
    UINavigationController::viewDidAppear(animated);
    // Appearing again, for example after another screen covered the sheet, must not add a second
    // entry.
    if (record_ < 0) record_ = ShareRecord::noteShown(serviceName(serviceType_), text());
}

void SLComposeViewController::post() { answer("posted"); }
void SLComposeViewController::cancel() { answer("cancelled"); }

void SLComposeViewController::answer(const char* result) {
    // A second tap while the sheet is being dismissed must not overwrite the first answer.
    if (answered_) return;
    answered_ = true;
    // Dismissal may drop the last other reference to the sheet, so this one keeps it alive until
    // the method returns.
    auto keep = shared_from_this();
    field_->resignFirstResponder();
    ShareRecord::noteAnswered(record_, text(), result);
    dismissViewControllerAnimatedCompletion(true);
}

const NSObject::MethodTable* SLComposeViewController::methodTable() const {
    static MethodTable table{nullptr,
                             {{"post:", [](NSObject* self, id) {
                                   static_cast<SLComposeViewController*>(self)->post();
                                   return id();
                               }},
                              {"cancel:", [](NSObject* self, id) {
                                   static_cast<SLComposeViewController*>(self)->cancel();
                                   return id();
                               }}}};
    return &table;
}
