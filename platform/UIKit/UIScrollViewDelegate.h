#pragma once
#include "CGGeometry.h"

class UIScrollView;

// Every method is optional.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView*) {}
    virtual void scrollViewWillBeginDragging(UIScrollView*) {}
    virtual void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*, CGPoint, CGPoint*) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(UIScrollView*, bool) {}
};
