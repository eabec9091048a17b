#pragma once
// Action sheets: buttons in the order they were added; the cancel and destructive indexes
// name buttons among them. A shown sheet stays until a button index dismisses it.
#include <string>
#include <vector>

#include "UIView.h"

class UIActionSheet;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet*, long) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet*, long) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet*, long) {}
};

class UIActionSheet : public UIView {
public:
    static std::shared_ptr<UIActionSheet> make(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate);
    // With preset buttons (nil-terminated lists become vectors, an empty title means none): the
    // destructive button first, then the others in order, the cancel button last.
    static std::shared_ptr<UIActionSheet> make(const std::string& title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                                               const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    long addButtonWithTitle(const std::string& title);
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
    bool isVisible() const { return visible_; }
    // The platform's own sheets (the mail composer's, the open-in menu) name the class that
    // shows them; "" for the app's sheets.
    const std::string& owner() const { return owner_; }
    void setOwner(const std::string& owner) { owner_ = owner; }
    // On an iPad a sheet is shown as a popover (decided when it is shown): it has no cancel row,
    // and a touch beside it answers the cancel index.
    bool isPopover() const { return popover_; }

    // Shows the sheet (main thread; from another thread it is handed to the main queue).
    void showInView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> shownInView() const { return host_.lock(); }
    void dismissWithClickedButtonIndex(long index, bool animated = true);

    static std::shared_ptr<UIActionSheet> visibleSheet();
    static void dismissAllForTesting();
    std::string className() const override { return "UIActionSheet"; }

private:
    std::string title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    bool visible_ = false;
    bool popover_ = false;
    std::string owner_;
    std::weak_ptr<UIView> host_;
};
