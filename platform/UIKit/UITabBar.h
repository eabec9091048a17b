#pragma once
// The tab bar at the bottom of a tab bar controller's view.
#include "UIView.h"

class UITabBar : public UIView {
public:
    using UIView::UIView;
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    std::string className() const override { return "UITabBar"; }

private:
    bool translucent_ = true;
};
