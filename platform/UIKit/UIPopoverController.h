#pragma once
// Popovers (iPad): a content controller shown beside a rect of a view, with the arrow
// directions it may point in. A shown popover is kept until it is dismissed; its content
// counts as presented on top of the screen.
#include <memory>
#include <vector>

#include "CGGeometry.h"
#include "NSObject.h"
#include "UIView.h"
#include "UIViewController.h"

enum UIPopoverArrowDirection : unsigned long {
    UIPopoverArrowDirectionUp = 1UL << 0,
    UIPopoverArrowDirectionDown = 1UL << 1,
    UIPopoverArrowDirectionLeft = 1UL << 2,
    UIPopoverArrowDirectionRight = 1UL << 3,
    UIPopoverArrowDirectionAny = 15,
};

class UIPopoverController;

class UIPopoverControllerDelegate {
public:
    virtual ~UIPopoverControllerDelegate() = default;
};

class UIPopoverController : public NSObject {
public:
    static std::shared_ptr<UIPopoverController> initWithContentViewController(const std::shared_ptr<UIViewController>& content);

    std::shared_ptr<UIViewController> contentViewController() const { return content_; }
    std::shared_ptr<UIPopoverControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIPopoverControllerDelegate>& delegate) { delegate_ = delegate; }

    // rect is in view's coordinates; the content's view goes on view's window (main thread).
    void presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(CGRect rect, const std::shared_ptr<UIView>& view,
                                                                     unsigned long arrows, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return visible_; }
    CGRect presentedRect() const { return rect_; }
    unsigned long permittedArrowDirections() const { return arrows_; }

    // The shown popovers, oldest first; the one whose content is (or holds) controller.
    static std::vector<std::shared_ptr<UIPopoverController>> visiblePopovers();
    static std::shared_ptr<UIPopoverController> popoverShowing(const UIViewController* controller);
    static void dismissAllForTesting();

    std::string className() const override { return "UIPopoverController"; }

private:
    std::shared_ptr<UIViewController> content_;
    std::weak_ptr<UIPopoverControllerDelegate> delegate_;
    CGRect rect_{};
    unsigned long arrows_ = 0;
    bool visible_ = false;
};
