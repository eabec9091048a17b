#pragma once
// A scroll view: content size and offset (kept within the content), scrolling a rectangle into
// view, drags reported to the delegate, and the pull-to-refresh control of older systems.
#include <functional>

#include "UIScrollViewDelegate.h"
#include "UIView.h"

class PullToRefreshView;

class UIScrollView : public UIView {
public:
    using UIView::UIView;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    CGPoint contentOffset() const { return contentOffset_; }
    void setContentOffset(CGPoint offset) { setContentOffsetAnimated(offset, false); }
    // The offset is kept between the top and the last screenful of the content.
    virtual void setContentOffsetAnimated(CGPoint offset, bool animated);
    void scrollRectToVisibleAnimated(CGRect rect, bool animated);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // The delegate is not retained.
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { scrollDelegate_ = delegate; }
    std::shared_ptr<UIScrollViewDelegate> delegate() const { return scrollDelegate_.lock(); }

    // A drag of the user's finger that moves the content by dy points.
    void dragBy(double dy);

    // The pull-to-refresh control of older systems. The first handler added stays.
    void addPullToRefreshWithActionHandler(std::function<void()> handler);
    std::shared_ptr<PullToRefreshView> pullToRefreshView() const { return pullToRefresh_; }
    bool showsPullToRefresh() const;
    void setShowsPullToRefresh(bool shows);

    std::string className() const override { return "UIScrollView"; }

protected:
    virtual void didScroll() {}

private:
    CGSize contentSize_;
    CGPoint contentOffset_;
    bool scrollEnabled_ = true;
    std::weak_ptr<UIScrollViewDelegate> scrollDelegate_;
    std::shared_ptr<PullToRefreshView> pullToRefresh_;
};
