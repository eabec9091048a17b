#pragma once
// Bar button items: plain ones with a title, or the system's items (Refresh, Action, ...); a
// tap sends the action (a selector name) to the target with the item as argument.
#include <string>

#include "UIImage.h"
#include "UIView.h"

enum UIBarButtonItemStyle : long { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1, UIBarButtonItemStyleDone = 2 };

enum UIBarButtonSystemItem : long {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
    UIBarButtonSystemItemCompose = 7,
    UIBarButtonSystemItemReply = 8,
    UIBarButtonSystemItemAction = 9,
    UIBarButtonSystemItemOrganize = 10,
    UIBarButtonSystemItemBookmarks = 11,
    UIBarButtonSystemItemSearch = 12,
    UIBarButtonSystemItemRefresh = 13,
    UIBarButtonSystemItemStop = 14,
    UIBarButtonSystemItemCamera = 15,
    UIBarButtonSystemItemTrash = 16,
    UIBarButtonSystemItemPlay = 17,
    UIBarButtonSystemItemPause = 18,
};

class UIBarButtonItem : public NSObject {
public:
    // The target is not retained, as on the platform.
    static std::shared_ptr<UIBarButtonItem> initWithTitleStyleTargetAction(const std::string& title, UIBarButtonItemStyle style,
                                                                         const id& target, const std::string& action);
    static std::shared_ptr<UIBarButtonItem> initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItem item, const id& target,
                                                                                  const std::string& action);
    static std::shared_ptr<UIBarButtonItem> initWithCustomView(const std::shared_ptr<UIView>& view);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    bool isSystemItem() const { return system_; }
    UIBarButtonSystemItem systemItem() const { return systemItem_; }
    // The name a reader of the screen gives a system item ("Refresh", "Action", ...).
    std::string systemItemName() const;
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    id target() const { return target_.lock(); }
    void setTarget(const id& target) { target_ = target; }
    const std::string& action() const { return action_; }
    void setAction(const std::string& action) { action_ = action; }
    std::shared_ptr<UIView> customView() const { return customView_; }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }

    // What a tap does. Answers "" when the action was sent, else why not.
    std::string tap();

    std::string className() const override { return "UIBarButtonItem"; }

private:
    std::string title_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    bool system_ = false;
    UIBarButtonSystemItem systemItem_ = UIBarButtonSystemItemDone;
    bool enabled_ = true;
    std::weak_ptr<NSObject> target_;
    std::string action_;
    std::shared_ptr<UIView> customView_;
    long tag_ = 0;
};
