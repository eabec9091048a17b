#pragma once
// A table view controller: its view is a table in its style whose data source and delegate
// it is; it reloads the table the first time it appears, clears the selection when it
// appears (unless told not to), and holds the refresh control (added to the table).
// Note: as on the platform, asking for tableView loads the view (loadView, viewDidLoad).
#include "UIRefreshControl.h"
#include "UITableView.h"
#include "UIViewController.h"

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    // The plain style.
    void init() override { style_ = UITableViewStylePlain; }
    virtual void initWithStyle(UITableViewStyle style) { style_ = style; }

    UITableViewStyle tableViewStyle() const { return style_; }
    std::shared_ptr<UITableView> tableView();
    void setTableView(const std::shared_ptr<UITableView>& table) { setView(table); }
    bool clearsSelectionOnViewWillAppear() const { return clearsSelection_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelection_ = clears; }
    std::shared_ptr<UIRefreshControl> refreshControl() const { return refreshControl_; }
    // The control is put on the table, replacing the one set before.
    void setRefreshControl(const std::shared_ptr<UIRefreshControl>& control);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "UITableViewController"; }

private:
    UITableViewStyle style_ = UITableViewStylePlain;
    bool clearsSelection_ = true;
    std::shared_ptr<UIRefreshControl> refreshControl_;
};
