#pragma once
// The system's compose sheet for a social service: a navigation stack of its own whose bar has
// "Cancel" on the left and "Post" on the right, and the text to post as a text field. Either
// answer dismisses the sheet; nothing goes out to a network, the answer is recorded
// (ShareRecord). No sheet is given while the user default "ShareSheetUnavailable" is on, as on
// a device without the service.
#include <string>

#include "UINavigationController.h"

inline const char* const SLServiceTypeFacebook = "com.apple.social.facebook";
inline const char* const SLServiceTypeTwitter = "com.apple.social.twitter";

class UITextField;

class SLComposeViewController : public UINavigationController {
public:
    // Nil for a service the system does not know, or when no sheet can be shown.
    static std::shared_ptr<SLComposeViewController> composeViewControllerForServiceType(const std::string& serviceType);

    const std::string& serviceType() const { return serviceType_; }
    // The name the sheet shows ("Facebook", "Twitter"); "" for another service.
    static std::string serviceName(const std::string& serviceType);
    // False once the sheet is on screen, as on the platform.
    bool setInitialText(const std::string& text);
    // The text as it stands in the sheet.
    std::string text() const;

    // What the bar's buttons do.
    void post();
    void cancel();

    void viewDidAppear(bool animated) override;
    std::string className() const override { return "SLComposeViewController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    void answer(const char* result);
    std::string serviceType_;
    std::shared_ptr<UITextField> field_;
    long record_ = -1;   // its entry in the record once shown
    bool answered_ = false;
};
