/*
 * Keeps the view tree, its geometry and its layout flags consistent as views are resized, moved
 * and removed. A size change in setFrame passes down through the autoresizing masks and marks the
 * view, and layoutIfNeeded later works those marks off from the top. A parent owns its subviews
 * and is known to them through a weak pointer, so each change to the tree updates both sides
 * before didMoveToSuperview runs. Many methods call shared_from_this, so a view must already be
 * held by a shared_ptr.
 */
#include "UIView.h"

#include <algorithm>

#include "UIGestureRecognizer.h"
#include "UIWindow.h"

// The new frame is stored before the subviews are resized, because resizeSubviews reads it to work
// out the change. A mere move leaves subviews and layout flag alone.
void UIView::setFrame(CGRect frame) {
    CGSize oldSize = frame_.size;
    frame_ = frame;
    if (!(oldSize == frame.size)) {
        if (autoresizesSubviews_) resizeSubviews(oldSize);
        needsLayout_ = true;
    }
}

// Goes through setFrame, so subclass overrides and autoresizing take part; the origin passed in is
// not used.
void UIView::setBounds(CGRect bounds) {
    CGPoint c = center();
    setFrame(CGRectMake(c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width, bounds.size.height));
}

// Each flexible part of a subview's frame takes an equal share of the change of its
// superview's size, as the platform's autoresizing does.
void UIView::resizeSubviews(CGSize oldSize) {
    auto share = [](double delta, bool a, bool b, bool c) {
        int parts = (a ? 1 : 0) + (b ? 1 : 0) + (c ? 1 : 0);
        return parts ? delta / parts : 0.0;
    };
    double dw = frame_.size.width - oldSize.width, dh = frame_.size.height - oldSize.height;
    for (auto& child : subviews_) {
        unsigned m = child->autoresizingMask_;
        if (m == UIViewAutoresizingNone) continue;
        CGRect f = child->frame_;
        bool l = m & UIViewAutoresizingFlexibleLeftMargin, w = m & UIViewAutoresizingFlexibleWidth,
             r = m & UIViewAutoresizingFlexibleRightMargin;
        bool t = m & UIViewAutoresizingFlexibleTopMargin, h = m & UIViewAutoresizingFlexibleHeight,
             b = m & UIViewAutoresizingFlexibleBottomMargin;
        // With the width going from 320 to 480, a child with flexible left margin and width gets
        // 160 / 2 = 80 for each: it moves right by 80 and widens by 80. A flexible right margin
        // counts as a part but needs no assignment, since it is simply the space left over.
        double sx = share(dw, l, w, r), sy = share(dh, t, h, b);
        if (l) f.origin.x += sx;
        if (w) f.size.width += sx;
        if (t) f.origin.y += sy;
        if (h) f.size.height += sy;
        // setFrame rather than a plain store, so the change carries on into the child's own
        // subviews.
        child->setFrame(f);
    }
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    // A view counts as its own descendant, and an ancestor is refused because the strong subview
    // pointers would then form a cycle.
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
    view->didMoveToSuperview();
}

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, long index) {
    if (!view || view.get() == this || isDescendantOfView(view.get())) return;
    view->removeFromSuperview();
    // The index is clamped after the removal. Moving the first of three siblings to index 3 finds
    // two left, so it lands at 2, the end.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(at), view);
    view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
    view->didMoveToSuperview();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
}

void UIView::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    // The parent's list may hold the last strong reference; without this copy the erase could
    // destroy the view while its method still runs.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    superview_.reset();
    didMoveToSuperview();
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    // Depth first, the view itself before its subviews. Tags start at 0, so asking an untagged
    // view for 0 returns that view.
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (auto& child : subviews_)
        if (auto found = child->viewWithTag(tag)) return found;
    return nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    if (!view) return false;
    for (auto v = shared_from_this(); v;) {
        auto current = static_cast<const UIView*>(v.get());
        if (current == view) return true;
        auto parent = current->superview_.lock();
        v = parent;
    }
    return false;
}

std::shared_ptr<UIWindow> UIView::window() const {
    std::shared_ptr<const NSObject> v = shared_from_this();
    while (v) {
        auto view = static_cast<const UIView*>(v.get());
        if (dynamic_cast<const UIWindow*>(view))
            return std::const_pointer_cast<UIWindow>(std::static_pointer_cast<const UIWindow>(v));
        v = view->superview_.lock();
    }
    return nullptr;
}

namespace {
CGPoint originInWindow(const UIView* view) {
    CGPoint p;
    for (const UIView* v = view; v; v = v->superview().get()) {
        // The window's own origin is left out, so the sums are window coordinates. Outside a
        // window they run up to the top of the tree.
        if (dynamic_cast<const UIWindow*>(v)) break;
        p.x += v->frame().origin.x;
        p.y += v->frame().origin.y;
    }
    return p;
}
}  // namespace

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    // A rectangle at (5, 5) in a view whose origin sums to (10, 84), converted to one at (0, 64),
    // comes out at (15, 25).
    CGPoint mine = originInWindow(this), theirs = view ? originInWindow(view) : CGPoint{};
    return CGRectMake(rect.origin.x + mine.x - theirs.x, rect.origin.y + mine.y - theirs.y, rect.size.width, rect.size.height);
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recogniser sits on one view at a time. Adding it again to the same view takes it off
    // first, so it is not listed twice.
    if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
    recognizers_.push_back(recognizer);
    recognizer->attachToView(std::static_pointer_cast<UIView>(shared_from_this()));
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end()) return;
    recognizers_.erase(it);
    recognizer->attachToView(nullptr);
}

void UIView::layoutIfNeeded() {
    auto keep = shared_from_this();
    if (needsLayout_) {
        // Cleared before the call, so a setNeedsLayout made during layoutSubviews survives for the
        // next pass.
        needsLayout_ = false;
        layoutSubviews();
    }
    // Taken after this view's layout, so children it added or resized are handled in the same
    // pass; the copy keeps the loop valid if a child's layout changes the list.
    auto children = subviews_;
    for (auto& child : children) child->layoutIfNeeded();
}

void UIView::sizeToFit() {
    CGSize s = sizeThatFits(frame_.size);
    setFrame(CGRectMake(frame_.origin.x, frame_.origin.y, s.width, s.height));
}
