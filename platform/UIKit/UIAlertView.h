#pragma once
// Alert views: title, message, delegate, tag and buttons (the cancel button first, index 0;
// the others follow in order). A shown alert stays visible until it is dismissed with a
// button index, which tells the delegate that index.
#include <string>
#include <vector>

#include "UIView.h"

class UIAlertView;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView*, long) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView*, long) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView*, long) {}
};

class UIAlertView : public UIView {
public:
    // Nil-terminated lists become vectors: cancel may be empty (no cancel button).
    static std::shared_ptr<UIAlertView> make(const std::string& title, const std::string& message,
                                             const std::shared_ptr<UIAlertViewDelegate>& delegate,
                                             const std::string& cancelButtonTitle,
                                             const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    void setTitle(const std::string& t) { title_ = t; }
    void setMessage(const std::string& m) { message_ = m; }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& d) { delegate_ = d; }
    long addButtonWithTitle(const std::string& title);
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    long cancelButtonIndex() const { return cancelIndex_; }
    std::string buttonTitleAtIndex(long index) const;
    bool isVisible() const { return visible_; }

    // Shows the alert (main thread; from another thread it is handed to the main queue).
    void show();
    // What a tap on a button does: the delegate hears clicked, will and did dismiss.
    void dismissWithClickedButtonIndex(long index, bool animated = true);

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    static std::shared_ptr<UIAlertView> topmostAlert();
    static void dismissAllForTesting();

    std::string className() const override { return "UIAlertView"; }

private:
    std::string title_, message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    bool visible_ = false;
};
