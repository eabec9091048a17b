#include "UIView.h"

#include <algorithm>

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    if (!view || view.get() == this) return;
    view->removeFromSuperview();
    subviews_.push_back(view);
    view->superview_ = std::static_pointer_cast<UIView>(shared_from_this());
}

void UIView::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    auto& siblings = parent->subviews_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
    superview_.reset();
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (auto& child : subviews_)
        if (auto found = child->viewWithTag(tag)) return found;
    return nullptr;
}
