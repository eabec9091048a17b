#pragma once
// The in-app settings screen, driven by the app's settings bundle ("Settings.bundle", else
// "InAppSettings.bundle"; "Root.plist", else "Root.inApp.plist"). A group entry opens a section
// with its title; a switch, a slider and a title-value entry make rows; other entries are
// passed over with a log line. Values come from the standard user defaults. A change the user
// makes is stored under its key, posted as kAppSettingChanged on the main thread (object: the
// key; user info: {key: value}), and the rows are read again.
#include <memory>
#include <string>
#include <vector>

#include "AppSettingsViewControllerDelegate.h"
#include "UITableViewController.h"

inline const char* const kAppSettingChanged = "kAppSettingChanged";

class AppSettingsViewController : public UITableViewController {
public:
    // The grouped style; reads the settings bundle's entries.
    void init() override;

    // Not retained.
    void setDelegate(const std::shared_ptr<AppSettingsViewControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AppSettingsViewControllerDelegate> delegate() const { return delegate_.lock(); }
    bool showDoneButton() const { return showDoneButton_; }
    void setShowDoneButton(bool show) { showDoneButton_ = show; }
    // Writes the user defaults to the device.
    void synchronizeSettings();

    void viewWillAppear(bool animated) override;
    long numberOfSectionsInTableView(UITableView*) override;
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    std::string tableViewTitleForHeaderInSection(UITableView*, long section) override;
    std::string tableViewTitleForFooterInSection(UITableView*, long section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    std::shared_ptr<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override {
        return nullptr;
    }

    std::string className() const override { return "AppSettingsViewController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    enum class Kind { Switch, Slider, TitleValue };
    struct Entry {
        Kind kind;
        std::string key, title;
        double minimum = 0, maximum = 1;
    };
    struct Section {
        std::string title, footer;
        std::vector<Entry> entries;
    };
    static constexpr long kTagsPerSection = 1000;
    void readEntries();
    const Entry* entryAt(long section, long row) const;
    // The user changed the control of an entry (its tag: section * kTagsPerSection + row).
    void controlChanged(const id& control);
    void doneTapped();

    std::weak_ptr<AppSettingsViewControllerDelegate> delegate_;
    bool showDoneButton_ = true;
    std::vector<Section> sections_;
};
