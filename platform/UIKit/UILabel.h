#pragma once
// A label: text in a font and colour, lines, alignment, shrinking and line-break mode.
#include <string>

#include "NSStringDrawing.h"
#include "UIView.h"

enum NSTextAlignment : long { NSTextAlignmentLeft = 0, NSTextAlignmentCenter = 1, NSTextAlignmentRight = 2 };
using UITextAlignment = NSTextAlignment;

class UILabel : public UIView {
public:
    using UIView::UIView;
    static std::shared_ptr<UILabel> make(CGRect frame = CGRectZero) { return std::make_shared<UILabel>(frame); }

    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }
    std::shared_ptr<UIFont> font() const { return font_; }
    void setFont(std::shared_ptr<UIFont> font) { font_ = font ? std::move(font) : UIFont::systemFontOfSize(17); }
    std::shared_ptr<UIColor> textColor() const { return textColor_; }
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    long numberOfLines() const { return numberOfLines_; }   // 0: any number
    void setNumberOfLines(long lines) { numberOfLines_ = lines; }
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment alignment) { alignment_ = alignment; }
    NSLineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(NSLineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSize_ = on; }
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor) { minimumScaleFactor_ = factor; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The size of the text in the label's font and line-break mode within a size.
    CGSize sizeThatFits(CGSize size) const override;

    std::string className() const override { return "UILabel"; }

private:
    std::string text_;
    std::shared_ptr<UIFont> font_ = UIFont::systemFontOfSize(17);
    std::shared_ptr<UIColor> textColor_ = UIColor::blackColor();
    long numberOfLines_ = 1;
    NSTextAlignment alignment_ = NSTextAlignmentLeft;
    NSLineBreakMode lineBreakMode_ = NSLineBreakByTruncatingTail;
    bool adjustsFontSize_ = false;
    double minimumScaleFactor_ = 0;
    bool enabled_ = true;
};
