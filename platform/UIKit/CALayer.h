#pragma once
// The layer behind a view: corner radius, border and clipping.
#include "UIColor.h"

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
    std::string className() const override { return "CALayer"; }

private:
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    std::shared_ptr<UIColor> borderColor_ = UIColor::blackColor();
    bool masksToBounds_ = false;
};
