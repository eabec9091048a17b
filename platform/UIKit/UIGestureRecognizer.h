#pragma once
// Gesture recognisers: a view's recogniser sends its actions (target + selector name, the
// recogniser as argument) as its state changes. Touches reach them from the screen (the
// scripted driver or the front end) through touchDown and touchUp.
#include <string>
#include <vector>

#include "UIGestureRecognizerDelegate.h"
#include "UIView.h"

enum UIGestureRecognizerState : long {
    UIGestureRecognizerStatePossible = 0,
    UIGestureRecognizerStateBegan = 1,
    UIGestureRecognizerStateChanged = 2,
    UIGestureRecognizerStateEnded = 3,
    UIGestureRecognizerStateCancelled = 4,
    UIGestureRecognizerStateFailed = 5,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizer : public NSObject {
public:
    UIGestureRecognizer() = default;
    // The target is not retained, as on the platform.
    UIGestureRecognizer(const id& target, const std::string& action) { addTargetAction(target, action); }

    void addTargetAction(const id& target, const std::string& action);
    void removeTargetAction(const id& target, const std::string& action);
    UIGestureRecognizerState state() const { return state_; }
    std::shared_ptr<UIView> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Any object; asked as a UIGestureRecognizerDelegate when it is one. Not retained.
    void setDelegate(const id& delegate) { delegate_ = delegate; }
    id delegate() const { return delegate_.lock(); }

    // A finger goes down on the recogniser's view, and comes up again. touchUp answers whether
    // the recogniser took the touch (then the view under it does not see a tap).
    virtual void touchDown() {}
    virtual bool touchUp() { return false; }
    // The touch is taken by another recogniser.
    virtual void cancel();
    // Whether the recogniser would handle a plain tap (a quick touch down and up).
    virtual bool recognizesTap() const { return false; }

    // Used by UIView::addGestureRecognizer.
    void attachToView(const std::shared_ptr<UIView>& view) { view_ = view; }
    std::string className() const override { return "UIGestureRecognizer"; }

protected:
    void setState(UIGestureRecognizerState state) { state_ = state; }
    bool shouldBegin();
    void sendActions();

private:
    struct Action {
        std::weak_ptr<NSObject> target;
        std::string selector;
    };
    std::vector<Action> actions_;
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    std::weak_ptr<UIView> view_;
    std::weak_ptr<NSObject> delegate_;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
};
