#pragma once
// Table cells: default, value and subtitle styles with a text label, a detail label (not in
// the default style), an image view, a content view, the accessory (type or view), the
// selection style, and the selected, editing and editing-style state the table gives them.
#include <string>

#include "UIImageView.h"
#include "UILabel.h"
#include "UIView.h"

enum UITableViewCellStyle : long {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellAccessoryType : long {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
    UITableViewCellAccessoryDetailButton = 4,
};

enum UITableViewCellSelectionStyle : long {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
    UITableViewCellSelectionStyleDefault = 3,
};

// 3 (insert and delete together) is what the table shows as a selection checkmark.
enum UITableViewCellEditingStyle : long {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};
inline constexpr UITableViewCellEditingStyle UITableViewCellEditingStyleMultipleSelection =
    static_cast<UITableViewCellEditingStyle>(3);

class UITableViewCell : public UIView {
public:
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
    static std::shared_ptr<UITableViewCell> make(UITableViewCellStyle style, const std::string& reuseIdentifier) {
        return std::make_shared<UITableViewCell>(style, reuseIdentifier);
    }

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<UILabel>& textLabel();
    // Nil in the default style.
    const std::shared_ptr<UILabel>& detailTextLabel();
    const std::shared_ptr<UIImageView>& imageView();
    const std::shared_ptr<UIView>& contentView();

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type) { accessoryType_ = type; setNeedsLayout(); }
    std::shared_ptr<UIView> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<UIView> view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }

    bool isSelected() const { return selected_; }
    virtual void setSelectedAnimated(bool selected, bool animated);
    void setSelected(bool selected) { setSelectedAnimated(selected, false); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isEditing() const { return editing_; }
    virtual void setEditingAnimated(bool editing, bool animated);
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    // The editing style the table shows on the cell (none outside editing).
    UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(UITableViewCellEditingStyle style) { editingStyle_ = style; }

    // Called when the table hands the cell out again from its reuse queue.
    virtual void prepareForReuse();
    void layoutSubviews() override;
    // The width the accessory takes at the right edge.
    double accessoryWidth() const;

    std::string className() const override { return "UITableViewCell"; }

private:
    void ensureSubviews();
    UITableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UILabel> textLabel_;
    std::shared_ptr<UILabel> detailTextLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    std::shared_ptr<UIView> accessoryView_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
    UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleNone;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
};
