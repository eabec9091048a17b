/*
 * Keeps a spinner's style and the flags that decide whether it is seen. Starting and stopping flip
 * one flag, and the visible state is worked out from the flags on demand, so nothing has to be
 * updated when one of them changes. Setting the style also resizes the view.
 */
#pragma once
// A spinner: spins between startAnimating and stopAnimating; hidden while stopped unless
// told otherwise.
#include "UIView.h"

enum UIActivityIndicatorViewStyle : long {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyleWhite);
    static std::shared_ptr<UIActivityIndicatorView> make(UIActivityIndicatorViewStyle style) {
        return std::make_shared<UIActivityIndicatorView>(style);
    }

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style);
    // A flag, not a count: after two starts a single stop is enough.
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // With the default of true a stopped spinner does not show; with false it stays on screen,
    // still, unless the view itself is hidden.
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }
    // What the screen shows: animating, or stopped but not hidden.
    bool isShowing() const { return !isHidden() && (animating_ || !hidesWhenStopped_); }

    std::string className() const override { return "UIActivityIndicatorView"; }

private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};
