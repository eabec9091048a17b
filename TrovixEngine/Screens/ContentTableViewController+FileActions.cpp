// The file menus of a file list: the Action button's sheet, a row's detail-button menu and
// their dispatch. Not built yet: the buttons show and do nothing.
#include "ContentTableViewController.h"

void ContentTableViewController::initActionSheetMenus() {}

void ContentTableViewController::showActionButtonMenu() {}

void ContentTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView*,
                                                                                  const std::shared_ptr<NSIndexPath>&) {}

void ContentTableViewController::actionSheetClickedButtonAtIndex(UIActionSheet*, long) {}
