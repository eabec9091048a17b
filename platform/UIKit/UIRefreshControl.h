#pragma once
// The system's refresh control (from iOS 6): a table view controller's pull to refresh. A pull
// begins refreshing and sends the value-changed actions; endRefreshing stops the spinner.
#include "UIControl.h"

class UIRefreshControl : public UIControl {
public:
    UIRefreshControl() : UIControl(CGRectMake(0, -60, 320, 60)) {}
    static std::shared_ptr<UIRefreshControl> make() { return std::make_shared<UIRefreshControl>(); }

    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing() { refreshing_ = true; }
    void endRefreshing() { refreshing_ = false; }
    // What the user's pull does.
    void pull();

    std::string className() const override { return "UIRefreshControl"; }

private:
    bool refreshing_ = false;
};
