#pragma once
// A table cell with a badge: a short text (a count, a duration) in a rounded badge at the
// right of the cell. No badge text, no badge.
#include "UITableViewCell.h"

class BadgedTableViewCell : public UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    static std::shared_ptr<BadgedTableViewCell> make(UITableViewCellStyle style, const std::string& reuseIdentifier) {
        return std::make_shared<BadgedTableViewCell>(style, reuseIdentifier);
    }

    const std::string& badgeText() const { return badgeText_; }
    void setBadgeText(const std::string& text) { badgeText_ = text; }
    std::shared_ptr<UIColor> badgeColor() const { return badgeColor_; }
    void setBadgeColor(std::shared_ptr<UIColor> color) { badgeColor_ = std::move(color); }

    std::string className() const override { return "BadgedTableViewCell"; }

private:
    std::string badgeText_;
    std::shared_ptr<UIColor> badgeColor_ = UIColor::colorWithRedGreenBlueAlpha(0.53, 0.6, 0.738, 1);
};
