#include "UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "PullToRefreshView.h"

void UIScrollView::setContentOffsetAnimated(CGPoint offset, bool) {
    double maxY = std::max(0.0, contentSize_.height - frame().size.height);
    double maxX = std::max(0.0, contentSize_.width - frame().size.width);
    offset.y = std::clamp(offset.y, 0.0, maxY);
    offset.x = std::clamp(offset.x, 0.0, maxX);
    if (offset == contentOffset_) return;
    contentOffset_ = offset;
    setNeedsLayout();
    didScroll();
    if (auto d = delegate()) d->scrollViewDidScroll(this);
}

void UIScrollView::scrollRectToVisibleAnimated(CGRect rect, bool animated) {
    CGPoint offset = contentOffset_;
    double h = frame().size.height;
    if (rect.minY() < offset.y) offset.y = rect.minY();
    else if (rect.maxY() > offset.y + h) offset.y = rect.maxY() - h;
    setContentOffsetAnimated(offset, animated);
}

void UIScrollView::dragBy(double dy) {
    if (!scrollEnabled_) return;
    auto keep = shared_from_this();
    auto d = delegate();
    if (d) d->scrollViewWillBeginDragging(this);
    CGPoint target = CGPointMake(contentOffset_.x, contentOffset_.y + dy);
    if (d) d->scrollViewWillEndDraggingWithVelocityTargetContentOffset(this, CGPointMake(0, dy > 0 ? 1 : -1), &target);
    setContentOffsetAnimated(target, false);
    if (d = delegate(); d) d->scrollViewDidEndDraggingWillDecelerate(this, false);
}

void UIScrollView::addPullToRefreshWithActionHandler(std::function<void()> handler) {
    if (pullToRefresh_) return;
    pullToRefresh_ = std::make_shared<PullToRefreshView>(std::move(handler));
    addSubview(pullToRefresh_);
}

bool UIScrollView::showsPullToRefresh() const { return pullToRefresh_ && pullToRefresh_->isShowing(); }

void UIScrollView::setShowsPullToRefresh(bool shows) {
    if (pullToRefresh_) pullToRefresh_->setShowing(shows);
}
