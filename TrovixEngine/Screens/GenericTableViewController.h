#pragma once
// The base of every list screen: sections, rows, titles and the section index from the
// fetched results controller of the screen's Core Data helper; the load-screen overlay; the
// header label; saving, reloading with the selected row kept, and taking in the saves of
// other contexts; one background-task slot; the test for the app-list library.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreDataHelper.h"
#include "NSFetchedResultsController.h"
#include "NSNotification.h"
#include "UIActivityIndicatorView.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UILabel.h"
#include "UITableViewController.h"

class GenericTableViewController : public UITableViewController,
                                   public NSFetchedResultsControllerDelegate,
                                   public UIAlertViewDelegate {
public:
    // The plain initialisation, with a new, unconfigured Core Data helper.
    void init() override;
    // The style's initialisation, without a helper. From iOS 7 the section index has a clear
    // background (this loads the view, as asking for the table does on the platform).
    void initWithStyle(UITableViewStyle style) override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // Sections and rows from the helper's fetched results controller.
    long numberOfSectionsInTableView(UITableView* tableView) override;
    long tableViewNumberOfRowsInSection(UITableView* tableView, long section) override;
    std::string tableViewTitleForHeaderInSection(UITableView* tableView, long section) override;
    // No index for fewer than 11 objects.
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView* tableView) override;
    long tableViewSectionForSectionIndexTitleAtIndex(UITableView* tableView, const std::string& title, long index) override;
    bool tableViewCanEditRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override { return true; }

    // The load-screen overlay (main thread).
    virtual void createLoadScreen();
    virtual void addTextToLoadScreen(const std::string& text);
    virtual void removeIndicatorFromLoadScreen();
    virtual void removeLoadScreen();

    // The header label from getHeaderText ("" when the screen has none).
    void setHeader();
    virtual std::string getHeaderText() { return ""; }
    void saveData();
    void reloadDataHelper();
    void controllerDidChangeContent(NSFetchedResultsController* controller) override;
    // The handler of the context-did-save notification, for subclasses that register it.
    void refreshData(const std::shared_ptr<NSNotification>& notification);

    // The background-task slot (any thread).
    void beginBackgroundUpdateTask();
    void endBackgroundUpdateTask();

    bool checkIfAppListExists(bool showAlert);
    void showAlertAppListMissing();
    bool charIsNum(const std::string& text);

    std::shared_ptr<CoreDataHelper> coreDataHelper() const { return coreDataHelper_; }
    void setCoreDataHelper(std::shared_ptr<CoreDataHelper> helper) { coreDataHelper_ = std::move(helper); }
    std::shared_ptr<UIView> overlay() const { return overlay_; }
    void setOverlay(std::shared_ptr<UIView> overlay) { overlay_ = std::move(overlay); }
    std::shared_ptr<UIActivityIndicatorView> loading() const { return loading_; }
    void setLoading(std::shared_ptr<UIActivityIndicatorView> loading) { loading_ = std::move(loading); }
    std::shared_ptr<UILabel> yourLabel() const { return yourLabel_; }
    void setYourLabel(std::shared_ptr<UILabel> label) { yourLabel_ = std::move(label); }
    UIBackgroundTaskIdentifier backgroundUpdateTask() const;
    void setBackgroundUpdateTask(UIBackgroundTaskIdentifier task);

    std::string className() const override { return "GenericTableViewController"; }

protected:
    // The selectors this class answers by name; subclasses chain their tables to it.
    static const MethodTable* genericTableViewControllerMethods();
    const MethodTable* methodTable() const override { return genericTableViewControllerMethods(); }

    int tapCount = 0;
    std::shared_ptr<NSIndexPath> tableSelection;

private:
    std::shared_ptr<NSFetchedResultsController> fetchedResultsController() const;
    std::shared_ptr<CoreDataHelper> coreDataHelper_;
    std::shared_ptr<UIView> overlay_;
    std::shared_ptr<UIActivityIndicatorView> loading_;
    std::shared_ptr<UILabel> yourLabel_;
    mutable std::mutex taskMutex_;
    UIBackgroundTaskIdentifier backgroundUpdateTask_ = UIBackgroundTaskInvalid;
};
