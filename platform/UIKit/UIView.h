#pragma once
// Views: frame, tag, the view tree.
#include <vector>

#include "CGGeometry.h"
#include "UIResponder.h"

class UIView : public UIResponder {
public:
    UIView() = default;
    explicit UIView(CGRect frame) : frame_(frame) {}
    static std::shared_ptr<UIView> make(CGRect frame = CGRectZero) { return std::make_shared<UIView>(frame); }

    CGRect frame() const { return frame_; }
    virtual void setFrame(CGRect frame) { frame_ = frame; }
    CGRect bounds() const { return CGRectMake(0, 0, frame_.size.width, frame_.size.height); }
    CGPoint center() const { return CGPointMake(frame_.midX(), frame_.midY()); }
    void setCenter(CGPoint c) { frame_.origin = CGPointMake(c.x - frame_.size.width / 2, c.y - frame_.size.height / 2); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    std::shared_ptr<UIView> viewWithTag(long tag);

    std::string className() const override { return "UIView"; }

private:
    CGRect frame_;
    long tag_ = 0;
    bool hidden_ = false;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
};
