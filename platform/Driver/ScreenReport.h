#pragma once
// Reads the screen model (the key window, its controllers and views, alerts and sheets, the
// stand-ins' records) into one JSON text. Reading changes nothing; the display pass, which a
// device makes at the end of every turn of its run loop, is a separate call.
#include <memory>
#include <string>
#include <vector>

class NSIndexPath;
class UIViewController;
class UITableView;
class UITabBarController;
class UINavigationController;
class UITextField;
class UITableViewCell;
class UIControl;
class UIWindow;

class ScreenReport {
public:
    // Lays out the key window: tables make the cells of their visible rows.
    static void display();
    // The screen as one line of JSON (see docs/driver.md).
    static std::string json();

    // What the screen shows, as the driver's commands find it.
    static std::shared_ptr<UIWindow> window();
    static std::shared_ptr<UITabBarController> tabBarController();
    // The controller whose content is on screen: through presentations, the selected tab, the
    // top of a navigation stack, the first child of other containers.
    static std::shared_ptr<UIViewController> screenController();
    static std::shared_ptr<UINavigationController> screenNavigationController();
    static std::shared_ptr<UITableView> screenTable();
    // The text fields on screen: those outside the table in the order of the view tree, then
    // those in table rows in the order of their rows.
    static std::vector<std::shared_ptr<UITextField>> screenFields();
    // The row of table whose cell holds field; nil outside it.
    static std::shared_ptr<NSIndexPath> fieldPlace(const std::shared_ptr<UITextField>& field,
                                                   const std::shared_ptr<UITableView>& table);
    // The slider or switch of a row's cell (the first in its view tree), nil when it has none.
    static std::shared_ptr<UIControl> rowControl(const std::shared_ptr<UITableViewCell>& cell);
};
