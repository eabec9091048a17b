#include "UILongPressGestureRecognizer.h"

#include "NSRunLoop.h"

UILongPressGestureRecognizer::~UILongPressGestureRecognizer() { stopTimer(); }

void UILongPressGestureRecognizer::stopTimer() {
    if (timer_) NSRunLoop::main()->cancelTimer(timer_);
    timer_ = 0;
}

void UILongPressGestureRecognizer::touchDown() {
    stopTimer();
    pressed_ = true;
    setState(UIGestureRecognizerStatePossible);
    std::weak_ptr<UILongPressGestureRecognizer> weak = std::static_pointer_cast<UILongPressGestureRecognizer>(shared_from_this());
    timer_ = NSRunLoop::main()->addTimer(minimumPressDuration_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->timer_ = 0;
        if (!self->pressed_ || self->state() != UIGestureRecognizerStatePossible) return;
        if (!self->shouldBegin()) {
            self->setState(UIGestureRecognizerStateFailed);
            return;
        }
        self->setState(UIGestureRecognizerStateBegan);
        self->sendActions();
    });
}

bool UILongPressGestureRecognizer::touchUp() {
    stopTimer();
    pressed_ = false;
    bool took = state() == UIGestureRecognizerStateBegan || state() == UIGestureRecognizerStateChanged;
    if (took) {
        setState(UIGestureRecognizerStateEnded);
        sendActions();
    }
    setState(UIGestureRecognizerStatePossible);
    return took;
}

void UILongPressGestureRecognizer::cancel() {
    stopTimer();
    pressed_ = false;
    UIGestureRecognizer::cancel();
}
