#pragma once
// The About tab: a small tree of table screens, each showing one list of texts chosen by its
// display id (0 the main list at the root of the tab, 1 the About text, 2 the FAQ, 3 help,
// 4 further apps, 5 sharing). The main list also owns the settings screen.
#include <cstdint>
#include <memory>
#include <string>

#include "AppSettingsViewController.h"
#include "NSArray.h"
#include "NSNotification.h"
#include "NSNotificationCenter.h"
#include "UITableViewController.h"

class AboutViewController : public UITableViewController, public AppSettingsViewControllerDelegate {
public:
    ~AboutViewController() override;

    // A screen in that style for that list; registers for kAppSettingChanged (the
    // registration does not keep the screen alive).
    virtual void initWithStyleAndDisplayId(UITableViewStyle style, int64_t displayId);
    // The ringtone-duration rule: a new slider value becomes "ringtoneDurationValue".
    void settingDidChange(const std::shared_ptr<NSNotification>& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The shared texts and this screen's rows; calls the audio build's setTextsHelper.
    void setTexts();
    void setTextsHelper();

    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    double tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* table,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& indexPath) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    int64_t displayId() const { return displayId_; }
    void setDisplayId(int64_t displayId) { displayId_ = displayId; }
    std::shared_ptr<NSArray> texts() const { return texts_; }
    void setTexts(std::shared_ptr<NSArray> texts) { texts_ = std::move(texts); }
    std::shared_ptr<NSArray> images() const { return images_; }
    void setImages(std::shared_ptr<NSArray> images) { images_ = std::move(images); }
    std::shared_ptr<NSArray> aboutTexts() const { return aboutTexts_; }
    void setAboutTexts(std::shared_ptr<NSArray> texts) { aboutTexts_ = std::move(texts); }
    std::shared_ptr<NSArray> FAQTexts() const { return FAQTexts_; }
    void setFAQTexts(std::shared_ptr<NSArray> texts) { FAQTexts_ = std::move(texts); }
    const std::string& shareText() const { return shareText_; }
    void setShareText(const std::string& text) { shareText_ = text; }
    const std::string& commonLicenseText() const { return commonLicenseText_; }
    void setCommonLicenseText(const std::string& text) { commonLicenseText_ = text; }
    std::shared_ptr<AppSettingsViewController> appSettingsViewController() const { return appSettingsViewController_; }
    void setAppSettingsViewController(std::shared_ptr<AppSettingsViewController> controller) {
        appSettingsViewController_ = std::move(controller);
    }

    std::string className() const override { return "AboutViewController"; }

    // The other build of the engine whose FAQ also has the queue question ("" when none).
    static std::string otherBuildName();
    // The address of the app's page on the package manager's web site.
    static std::string packagePageAddress();

private:
    // The text of a row of this screen ("" past the rows).
    std::string textAt(long row) const;

    int64_t displayId_ = 0;
    std::shared_ptr<NSArray> texts_, images_, aboutTexts_, FAQTexts_;
    std::string shareText_, commonLicenseText_;
    std::shared_ptr<AppSettingsViewController> appSettingsViewController_;
    std::weak_ptr<NSNotificationCenter> center_;   // where it is registered
};
