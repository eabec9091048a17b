#pragma once
// The system's menu of the other installed apps that can take a file. An app takes it when one
// of its CFBundleDocumentTypes has an LSItemContentTypes entry the file's type conforms to, a
// CFBundleTypeExtensions entry equal to the file's extension (case ignored) or a
// CFBundleTypeMIMETypes entry equal to its MIME type. The app itself is never offered, nor are
// actions of the system. The menu is a sheet of the platform: the apps' names in installed
// order, then "Cancel"; choosing an app hands it the file, which is recorded.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CGGeometry.h"
#include "InstalledApplication.h"
#include "NSURL.h"
#include "UIActionSheet.h"

class UIDocumentInteractionController;

class UIDocumentInteractionControllerDelegate {
public:
    virtual ~UIDocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillBeginSendingToApplication(UIDocumentInteractionController*,
                                                                            const std::string&) {}
    virtual void documentInteractionControllerDidEndSendingToApplication(UIDocumentInteractionController*, const std::string&) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(UIDocumentInteractionController*) {}
    virtual void documentInteractionControllerDidDismissOptionsMenu(UIDocumentInteractionController*) {}
};

class UIDocumentInteractionController : public NSObject, public UIActionSheetDelegate {
public:
    // What an app was handed: its bundle identifier, its name, the file's device path.
    struct Handed {
        std::string app, name, file;
    };

    static std::shared_ptr<UIDocumentInteractionController> interactionControllerWithURL(const std::shared_ptr<NSURL>& url);

    std::shared_ptr<NSURL> URL() const { return url_; }
    // The file's type identifier (from its extension) and name.
    std::string UTI() const;
    std::string name() const { return url_ ? url_->lastPathComponent() : ""; }
    // Not retained.
    void setDelegate(const std::shared_ptr<UIDocumentInteractionControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<UIDocumentInteractionControllerDelegate> delegate() const { return delegate_.lock(); }

    // The installed apps that take the file, in installed order.
    std::vector<InstalledApplication> applications() const;
    // Show the menu; NO, and nothing shown, when no app takes the file.
    bool presentOptionsMenuFromRectInViewAnimated(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    bool presentOpenInMenuFromRectInViewAnimated(CGRect rect, const std::shared_ptr<UIView>& view, bool animated);
    // The menu on screen (nil when none).
    std::shared_ptr<UIActionSheet> menu() const { return menu_; }

    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, long index) override;

    // Every hand-over of the process, in order.
    static std::vector<Handed> handedDocuments();
    static void clearHandedDocumentsForTesting();

    std::string className() const override { return "UIDocumentInteractionController"; }

private:
    bool present(const std::shared_ptr<UIView>& view, bool options);
    std::shared_ptr<NSURL> url_;
    std::weak_ptr<UIDocumentInteractionControllerDelegate> delegate_;
    std::shared_ptr<UIActionSheet> menu_;
    std::vector<InstalledApplication> offered_;
    bool optionsMenu_ = false;
};
