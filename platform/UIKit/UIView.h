/*
 * Declares the base view, whose whole geometry is one frame in its superview's coordinates; bounds
 * and centre are computed from it. Subviews are held strongly and the superview weakly, so
 * dropping the top of a tree releases what lies below. Subclasses take part through the virtual
 * setFrame, layoutSubviews, sizeThatFits and didMoveToSuperview. Changes of size set a flag that
 * layoutIfNeeded clears, so layout work is put off until it is asked for.
 */
#pragma once
// Views: frame, bounds and centre, the view tree, tag, background colour and alpha, the
// autoresizing mask, the layer, gesture recognisers, and layout on demand.
#include <vector>

#include "CALayer.h"
#include "CGGeometry.h"
#include "UIColor.h"
#include "UIResponder.h"

class UIGestureRecognizer;
class UIWindow;

// Bit flags, one for each margin and dimension that may stretch; they are combined with | and
// tested with &.
enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};
// Without this overload, | on two flags gives a plain integer, which C++ does not convert back to
// the enum for setAutoresizingMask.
inline UIViewAutoresizing operator|(UIViewAutoresizing a, UIViewAutoresizing b) {
    return static_cast<UIViewAutoresizing>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// The values keep the platform's numbering, which is why 3 is skipped.
enum UIViewContentMode : long {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeCenter = 4,
};

// Create views through make or make_shared. The tree and gesture methods use shared_from_this,
// which throws when no shared_ptr owns the view, as is still the case inside a constructor.
class UIView : public UIResponder {
public:
    // layer_ already exists here, because default member initialisers run before the constructor
    // body.
    UIView() { layer_->view_ = this; }
    explicit UIView(CGRect frame) : frame_(frame) { layer_->view_ = this; }
    // layer() hands out shared ownership, so the layer can outlive the view; its raw back pointer
    // has to be cleared.
    ~UIView() override { layer_->view_ = nullptr; }
    static std::shared_ptr<UIView> make(CGRect frame = CGRectZero) { return std::make_shared<UIView>(frame); }

    CGRect frame() const { return frame_; }
    // A new size resizes the subviews by their autoresizing masks and asks for layout.
    virtual void setFrame(CGRect frame);
    // The origin is fixed at zero; a scroll offset is not part of these bounds.
    CGRect bounds() const { return CGRectMake(0, 0, frame_.size.width, frame_.size.height); }
    void setBounds(CGRect bounds);   // keeps the centre
    CGPoint center() const { return CGPointMake(frame_.midX(), frame_.midY()); }
    // Writes the origin directly and bypasses the virtual setFrame. The size stays the same, so no
    // layout is due, but an override of setFrame does not hear of the move.
    void setCenter(CGPoint c) { frame_.origin = CGPointMake(c.x - frame_.size.width / 2, c.y - frame_.size.height / 2); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    std::shared_ptr<UIColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::shared_ptr<UIColor> color) { backgroundColor_ = std::move(color); }
    UIViewAutoresizing autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(UIViewAutoresizing mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    // The flag lives in the layer alone, so the view and its layer cannot disagree.
    bool clipsToBounds() const { return layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }

    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    // Ordered back to front: the last one is drawn on top.
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    std::shared_ptr<UIView> viewWithTag(long tag);
    bool isDescendantOfView(const UIView* view) const;
    // The window the view is in, nil when it is in none.
    std::shared_ptr<UIWindow> window() const;
    // A rectangle of this view in the coordinates of another (nil: the window's).
    CGRect convertRectToView(CGRect rect, const UIView* view) const;

    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Layout: setNeedsLayout marks the view; layoutIfNeeded lays out every marked view of the
    // tree below it (the screen does this once per turn of the run loop).
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    // The default answers with the current size, so sizeToFit changes nothing until a subclass
    // overrides this.
    virtual CGSize sizeThatFits(CGSize size) const { (void)size; return frame_.size; }
    void sizeToFit();

    std::string className() const override { return "UIView"; }

protected:
    // Runs after attaching and after detaching; superview() is nil in the second case. Moving a
    // view from one parent to another therefore calls it twice.
    virtual void didMoveToSuperview() {}

private:
    void resizeSubviews(CGSize oldSize);
    CGRect frame_;
    long tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    std::shared_ptr<UIColor> backgroundColor_;
    UIViewAutoresizing autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    bool userInteractionEnabled_ = true;
    // Starts true, so a new view gets its first layoutSubviews without being marked.
    bool needsLayout_ = true;
    std::shared_ptr<CALayer> layer_ = std::make_shared<CALayer>();
    // Weak, because a strong pointer here and the parent's strong list would keep both alive for
    // ever.
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
};
