#pragma once
// A tab bar controller: its view controllers, one shown at a time above the tab bar (49
// points), each with its tab bar item.
#include <vector>

#include "UITabBar.h"
#include "UIViewController.h"

class UITabBarController : public UIViewController {
public:
    static constexpr double kBarHeight = 49;

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return controllers_; }
    void setViewControllers(const std::vector<std::shared_ptr<UIViewController>>& controllers) {
        setViewControllersAnimated(controllers, false);
    }
    void setViewControllersAnimated(const std::vector<std::shared_ptr<UIViewController>>& controllers, bool animated);
    long selectedIndex() const { return selected_; }
    void setSelectedIndex(long index);
    std::shared_ptr<UIViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<UIViewController>& controller);
    const std::shared_ptr<UITabBar>& tabBar();
    // What a tap on a tab does: selects it; a tap on the selected tab takes its navigation
    // stack back to the root. Answers "" when done, else why not.
    std::string tapTab(long index);

    void loadView() override;
    std::string className() const override { return "UITabBarController"; }

protected:
    std::shared_ptr<UIViewController> shownChild() const override { return selectedViewController(); }

private:
    void showSelected();
    std::vector<std::shared_ptr<UIViewController>> controllers_;
    long selected_ = 0;
    std::shared_ptr<UITabBar> tabBar_;
};
