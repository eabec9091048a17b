#pragma once
// The settings screen's delegate. Its one method is optional: a delegate that does not
// override it hears nothing.
class AppSettingsViewController;

class AppSettingsViewControllerDelegate {
public:
    virtual ~AppSettingsViewControllerDelegate() = default;
    // The user tapped Done (shown only when the screen's Done button is on).
    virtual void settingsViewControllerDidEnd(AppSettingsViewController*) {}
};
