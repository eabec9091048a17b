/*
 * Creates bar button items and carries out their taps. An item is made from a title, a system item
 * or a custom view, and a tap checks that it is enabled and that its target is alive and answers
 * the selector before sending the action.
 */
#include "UIBarButtonItem.h"

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithTitleStyleTargetAction(const std::string& title, UIBarButtonItemStyle style,
                                                                                const id& target, const std::string& action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->title_ = title;
    item->style_ = style;
    item->target_ = target;
    item->action_ = action;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItem systemItem,
                                                                                         const id& target, const std::string& action) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->system_ = true;
    item->systemItem_ = systemItem;
    item->target_ = target;
    item->action_ = action;
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::initWithCustomView(const std::shared_ptr<UIView>& view) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->customView_ = view;
    return item;
}

std::string UIBarButtonItem::systemItemName() const {
    // Indexed by the enum's value, so the order must follow UIBarButtonSystemItem: Refresh is 13
    // and finds the fourteenth name.
    static const char* const names[] = {"Done",   "Cancel",  "Edit",      "Save",   "Add",    "FlexibleSpace", "FixedSpace",
                                        "Compose", "Reply",  "Action",    "Organize", "Bookmarks", "Search", "Refresh",
                                        "Stop",   "Camera",  "Trash",     "Play",   "Pause"};
    if (!system_) return "";
    // A negative value turns into a huge unsigned one, so the single upper bound check covers it
    // too and gives "System".
    auto i = static_cast<size_t>(systemItem_);
    return i < sizeof names / sizeof names[0] ? names[i] : "System";
}

std::string UIBarButtonItem::tap() {
    if (!enabled_) return "the button is disabled";
    // The target is held weakly; locking it keeps it alive for the whole call, or yields null if
    // it is gone.
    auto target = target_.lock();
    if (!target || action_.empty()) return "the button has no target";
    if (!target->respondsToSelector(action_)) return "the target does not answer " + action_;
    // Keeps the item alive while the action runs, even if the target drops it from its bar.
    auto keep = shared_from_this();
    target->performSelector(action_, keep);
    return "";
}
