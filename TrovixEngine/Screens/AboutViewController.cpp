#include "AboutViewController.h"

#include "TrovixLocalizedString.h"

void AboutViewController::initWithStyleAndDisplayId(UITableViewStyle style, int64_t displayId) {
    UITableViewController::initWithStyle(style);
    displayId_ = displayId;
    // The main list's rows come with its pages; until then it is titled and empty.
    if (displayId_ == 0) setTitle(TrovixLocalizedString("About"));
}
