#pragma once
// The About tab: a small tree of table screens, each showing one list of texts chosen by its
// display id; display id 0 is the main list at the root of the tab.
#include <cstdint>
#include <memory>
#include <string>

#include "UITableViewController.h"

class AboutViewController : public UITableViewController {
public:
    // A screen in that style for that list.
    virtual void initWithStyleAndDisplayId(UITableViewStyle style, int64_t displayId);

    int64_t displayId() const { return displayId_; }
    void setDisplayId(int64_t displayId) { displayId_ = displayId; }

    std::string className() const override { return "AboutViewController"; }

private:
    int64_t displayId_ = 0;
};
