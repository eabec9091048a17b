#pragma once
// The pull-to-refresh control that table views use before iOS 7: a pull starts its spinner
// and calls its handler; the owner stops the spinner when the refresh is done. Switched off
// (showsPullToRefresh NO) it ignores pulls.
#include <functional>

#include "UIView.h"

class PullToRefreshView : public UIView {
public:
    explicit PullToRefreshView(std::function<void()> handler) : UIView(CGRectMake(0, -60, 320, 60)), handler_(std::move(handler)) {}

    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    bool isShowing() const { return shows_; }
    void setShowing(bool shows) { shows_ = shows; }
    // What the user's pull does: the spinner starts and the handler runs. False when off.
    bool pull();

    std::string className() const override { return "SVPullToRefreshView"; }

private:
    std::function<void()> handler_;
    bool animating_ = false;
    bool shows_ = true;
};
