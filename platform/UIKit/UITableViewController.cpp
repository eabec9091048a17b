/*
 * Makes a table the controller's view, connects the controller to it as data source and delegate,
 * and clears the table's selection when the view is about to appear.
 */
#include "UITableViewController.h"

#include "UIScreen.h"

// Null when the view that was set is not a table, so callers must check.
std::shared_ptr<UITableView> UITableViewController::tableView() { return std::dynamic_pointer_cast<UITableView>(view()); }

void UITableViewController::loadView() {
    auto table = UITableView::make(UIScreen::mainScreen()->bounds(), style_);
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    // shared_from_this needs the controller to be owned by a shared pointer already. The table
    // holds it weakly, so the two form no ownership cycle.
    auto self = std::static_pointer_cast<UITableViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    setView(table);
    // Picks up a control that was set before the view was loaded.
    if (refreshControl_) table->addSubview(refreshControl_);
}

void UITableViewController::setRefreshControl(const std::shared_ptr<UIRefreshControl>& control) {
    if (refreshControl_ == control) return;
    if (refreshControl_) refreshControl_->removeFromSuperview();
    refreshControl_ = control;
    // isViewLoaded is asked first, so that setting a control does not itself load the view;
    // loadView adds the control later.
    if (refreshControl_ && isViewLoaded()) view()->addSubview(refreshControl_);
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    auto table = tableView();
    if (!table) return;
    // The list is returned by value, so deselecting rows does not disturb the loop.
    if (clearsSelection_)
        for (auto& p : table->indexPathsForSelectedRows()) table->deselectRowAtIndexPathAnimated(p, animated);
}
