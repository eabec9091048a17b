/*
 * Builds a cell's subviews on demand and places them by hand. The part accessors and
 * layoutSubviews all go through ensureSubviews, so the parts exist whichever is called first. The
 * selection and editing setters only record state, while a new accessory view also asks for
 * layout. Layout takes the accessory's width off the right edge first, then shares what is left
 * between the image and the labels.
 */
#include "UITableViewCell.h"

#include <algorithm>

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::whiteColor());
}

// The parts are made on first use, when the cell is owned by a shared pointer.
void UITableViewCell::ensureSubviews() {
    // contentView_ doubles as the mark that the parts exist, so later calls make nothing twice.
    if (contentView_) return;
    contentView_ = UIView::make(bounds());
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    imageView_ = UIImageView::make();
    contentView_->addSubview(imageView_);
    textLabel_ = UILabel::make();
    textLabel_->setFont(UIFont::boldSystemFontOfSize(style_ == UITableViewCellStyleSubtitle ? 18 : 20));
    contentView_->addSubview(textLabel_);
    // In the default style detailTextLabel_ stays null, which is why layoutSubviews tests it
    // before use.
    if (style_ != UITableViewCellStyleDefault) {
        detailTextLabel_ = UILabel::make();
        detailTextLabel_->setFont(UIFont::systemFontOfSize(14));
        detailTextLabel_->setTextColor(UIColor::grayColor());
        contentView_->addSubview(detailTextLabel_);
    }
}

const std::shared_ptr<UILabel>& UITableViewCell::textLabel() {
    ensureSubviews();
    return textLabel_;
}

const std::shared_ptr<UILabel>& UITableViewCell::detailTextLabel() {
    ensureSubviews();
    return detailTextLabel_;
}

const std::shared_ptr<UIImageView>& UITableViewCell::imageView() {
    ensureSubviews();
    return imageView_;
}

const std::shared_ptr<UIView>& UITableViewCell::contentView() {
    ensureSubviews();
    return contentView_;
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // The old view must be detached before the pointer is replaced, or it would stay a subview
    // that this cell no longer tracks.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void UITableViewCell::setSelectedAnimated(bool selected, bool) { selected_ = selected; }

void UITableViewCell::setEditingAnimated(bool editing, bool) {
    editing_ = editing;
    // Leaving editing also drops the style; entering it does not choose one, so the caller sets
    // that separately.
    if (!editing) editingStyle_ = UITableViewCellEditingStyleNone;
}

void UITableViewCell::prepareForReuse() {
    // Text, image, accessory and editing state survive reuse, so code that fills a reused cell
    // must set or clear them itself.
    selected_ = false;
    highlighted_ = false;
}

double UITableViewCell::accessoryWidth() const {
    // A view wins over the accessory type. The 15 is the right margin that layoutSubviews leaves:
    // a view 50 wide takes 65.
    if (accessoryView_) return accessoryView_->frame().size.width + 15;
    switch (accessoryType_) {
        case UITableViewCellAccessoryDisclosureIndicator: return 33;
        case UITableViewCellAccessoryDetailDisclosureButton: return 67;
        case UITableViewCellAccessoryCheckmark: return 39;
        case UITableViewCellAccessoryDetailButton: return 48;
        default: return 0;
    }
}

void UITableViewCell::layoutSubviews() {
    ensureSubviews();
    CGRect b = bounds();
    double w = b.size.width - accessoryWidth();
    // A cell 320 wide with a disclosure indicator leaves 320 - 33 = 287; an accessory wider than
    // the cell gives 0, not a negative width.
    contentView_->setFrame(CGRectMake(0, 0, w < 0 ? 0 : w, b.size.height));
    double x = 15;
    if (imageView_->image()) {
        CGSize s = imageView_->image()->size();
        // The image gets a square as high as itself, capped at the cell's height; its own width is
        // not used. An image 30 high in a cell 44 high sits at y 7, and x moves from 15 to 60.
        double side = std::min(s.height, b.size.height);
        imageView_->setFrame(CGRectMake(x, (b.size.height - side) / 2, side, side));
        x += side + 15;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    // With content 287 wide and x at 60, the labels get 287 - 60 - 15 = 212.
    double labelW = contentView_->frame().size.width - x - 15;
    if (labelW < 0) labelW = 0;
    if (detailTextLabel_ && style_ == UITableViewCellStyleSubtitle) {
        // At height 44 the title starts at y 4 and is 20 high; the detail starts at y 22 and is 18
        // high, ending 4 above the bottom.
        textLabel_->setFrame(CGRectMake(x, 4, labelW, b.size.height / 2 - 2));
        detailTextLabel_->setFrame(CGRectMake(x, b.size.height / 2, labelW, b.size.height / 2 - 4));
    } else {
        textLabel_->setFrame(CGRectMake(x, 0, labelW, b.size.height));
        // The value styles put the detail in the right half of the text label's frame.
        if (detailTextLabel_) detailTextLabel_->setFrame(CGRectMake(x + labelW / 2, 0, labelW / 2, b.size.height));
    }
    if (accessoryView_) {
        CGRect f = accessoryView_->frame();
        // The accessory view keeps its own size; only its position is set, 15 from the right edge
        // and centred vertically.
        accessoryView_->setFrame(CGRectMake(b.size.width - f.size.width - 15, (b.size.height - f.size.height) / 2, f.size.width,
                                            f.size.height));
    }
}
