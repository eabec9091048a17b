#pragma once
// The layer behind a view: corner radius, border and clipping; it draws its view.
#include "CGContext.h"
#include "UIColor.h"

class UIView;

class CALayer : public NSObject {
public:
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    std::shared_ptr<UIColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::shared_ptr<UIColor> color) { borderColor_ = std::move(color); }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    // Draws the layer's view and its visible subviews into the context (ViewRenderer).
    void renderInContext(const CGContextRef& context) const;
    std::string className() const override { return "CALayer"; }

private:
    friend class UIView;
    const UIView* view_ = nullptr;   // the view it backs, set and cleared by the view
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    std::shared_ptr<UIColor> borderColor_ = UIColor::blackColor();
    bool masksToBounds_ = false;
};
