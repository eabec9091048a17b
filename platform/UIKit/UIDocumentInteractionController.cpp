/*
 * Finds the installed apps that accept a file, offers them in an action sheet and records the one
 * chosen. present() saves the matches in offered_ and adds one button per entry in the same order,
 * so the clicked index also selects from offered_. The delegate hears of the sending before and
 * after the record is written, then of the menu's dismissal. The record is one list for the
 * process, guarded by handedMutex, while the menu state belongs to each controller.
 */
#include "UIDocumentInteractionController.h"

#include "InstalledApplications.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSString.h"
#include "UTType.h"

namespace {
std::mutex handedMutex;
// Callers hold handedMutex while they use the returned reference. The list is never deleted, so it
// outlives the static objects destroyed at exit.
std::vector<UIDocumentInteractionController::Handed>& handed() {
    static auto* list = new std::vector<UIDocumentInteractionController::Handed>();
    return *list;
}

bool sameText(const std::string& a, const std::string& b) { return NSString::lowercaseString(a) == NSString::lowercaseString(b); }

// One match in one document type is enough. An empty extension or MIME type is skipped, so a file
// without one can't match an empty entry in an app's declaration.
bool takes(const InstalledApplication& app, const std::string& uti, const std::string& extension, const std::string& mime) {
    for (const auto& type : app.documentTypes) {
        for (const auto& content : type.contentTypes)
            if (UTTypeConformsTo(uti, content)) return true;
        for (const auto& e : type.extensions)
            if (!extension.empty() && sameText(e, extension)) return true;
        for (const auto& m : type.mimeTypes)
            if (!mime.empty() && sameText(m, mime)) return true;
    }
    return false;
}
}  // namespace

std::shared_ptr<UIDocumentInteractionController> UIDocumentInteractionController::interactionControllerWithURL(
    const std::shared_ptr<NSURL>& url) {
    auto controller = std::make_shared<UIDocumentInteractionController>();
    controller->url_ = url;
    return controller;
}

std::string UIDocumentInteractionController::UTI() const {
    std::string extension = url_ ? url_->pathExtension() : "";
    // When no identifier is found for the extension, kUTTypeData stands in, so apps that declare
    // that general type can still match.
    return UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension).value_or(kUTTypeData);
}

std::vector<InstalledApplication> UIDocumentInteractionController::applications() const {
    std::vector<InstalledApplication> out;
    if (!url_ || !url_->isFileURL()) return out;
    std::string uti = UTI();
    std::string extension = url_->pathExtension();
    std::string mime = UTTypeCopyPreferredTagWithClass(uti, kUTTagClassMIMEType).value_or("");
    auto main = NSBundle::mainBundle();
    std::string self = main ? main->bundleIdentifier() : "";
    for (const auto& app : InstalledApplications::latest()->applications())
        if (app.bundleIdentifier != self && takes(app, uti, extension, mime)) out.push_back(app);
    return out;
}

bool UIDocumentInteractionController::presentOptionsMenuFromRectInViewAnimated(CGRect, const std::shared_ptr<UIView>& view, bool) {
    return present(view, true);
}

bool UIDocumentInteractionController::presentOpenInMenuFromRectInViewAnimated(CGRect, const std::shared_ptr<UIView>& view, bool) {
    return present(view, false);
}

bool UIDocumentInteractionController::present(const std::shared_ptr<UIView>& view, bool options) {
    offered_ = applications();
    if (offered_.empty()) return false;
    optionsMenu_ = options;
    auto self = std::static_pointer_cast<UIDocumentInteractionController>(shared_from_this());
    menu_ = UIActionSheet::make("", self);
    menu_->setOwner("UIDocumentInteractionController");
    for (const auto& app : offered_) menu_->addButtonWithTitle(app.displayName);
    // Cancel is added last, so its index equals offered_.size(): with two apps it is 2, which
    // fails the range check on a click and hands nothing over.
    menu_->setCancelButtonIndex(menu_->addButtonWithTitle("Cancel"));
    menu_->showInView(view);
    return true;
}

void UIDocumentInteractionController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, long index) {
    if (!menu_ || sheet != menu_.get()) return;
    // Resetting menu_ and calling the delegate may drop the last other reference to this
    // controller; keep holds it until the method returns.
    auto keep = shared_from_this();
    // Cleared before the delegate is called, so a second click from the same sheet is ignored and
    // menu() is already nil inside the callbacks.
    menu_.reset();
    auto d = delegate();
    if (index >= 0 && index < static_cast<long>(offered_.size())) {
        const auto& app = offered_[static_cast<size_t>(index)];
        if (d) d->documentInteractionControllerWillBeginSendingToApplication(this, app.bundleIdentifier);
        {
            // The lock covers the push alone, so a delegate can call handedDocuments() from either
            // callback without deadlock.
            std::lock_guard<std::mutex> lock(handedMutex);
            handed().push_back({app.bundleIdentifier, app.displayName, url_->path()});
        }
        NSLog("Handed %@ to %@", url_->path(), app.bundleIdentifier);
        if (d) d->documentInteractionControllerDidEndSendingToApplication(this, app.bundleIdentifier);
    }
    if (d) {
        if (optionsMenu_) d->documentInteractionControllerDidDismissOptionsMenu(this);
        else d->documentInteractionControllerDidDismissOpenInMenu(this);
    }
}

std::vector<UIDocumentInteractionController::Handed> UIDocumentInteractionController::handedDocuments() {
    std::lock_guard<std::mutex> lock(handedMutex);
    return handed();
}

void UIDocumentInteractionController::clearHandedDocumentsForTesting() {
    std::lock_guard<std::mutex> lock(handedMutex);
    handed().clear();
}
