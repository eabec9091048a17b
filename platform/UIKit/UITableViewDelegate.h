#pragma once
// The table's delegate (a scroll view delegate too); every method has a default, as an
// optional method that is not implemented behaves.
#include <memory>
#include <string>

#include "NSIndexPath.h"
#include "UIScrollViewDelegate.h"
#include "UITableViewCell.h"

class UITableView;

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // A negative height: the table's row height.
    virtual double tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) { return -1; }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(UITableView*, const std::shared_ptr<UITableViewCell>&,
                                                           const std::shared_ptr<NSIndexPath>&) {}
    // Answer another row to select that one instead, nil to select nothing.
    virtual std::shared_ptr<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {
        return "Delete";
    }
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {}
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) {}
};
