#pragma once
// What a view controller shows in the navigation bar: title, left and right bar button items,
// and whether the back button is hidden.
#include <string>

#include "UIBarButtonItem.h"

class UINavigationItem : public NSObject {
public:
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { left_ = std::move(item); }
    void setLeftBarButtonItemAnimated(std::shared_ptr<UIBarButtonItem> item, bool) { left_ = std::move(item); }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { right_ = std::move(item); }
    void setRightBarButtonItemAnimated(std::shared_ptr<UIBarButtonItem> item, bool) { right_ = std::move(item); }
    std::shared_ptr<UIBarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }
    void setHidesBackButtonAnimated(bool hides, bool) { hidesBackButton_ = hides; }
    std::string className() const override { return "UINavigationItem"; }

private:
    std::string title_;
    std::shared_ptr<UIBarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
};
