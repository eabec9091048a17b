/*
 * Questions a recogniser puts to its delegate; the defaults let a gesture begin and refuse
 * simultaneous recognition.
 */
#pragma once
class UIGestureRecognizer;

// Every method is optional.
class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer*) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer*, UIGestureRecognizer*) {
        return false;
    }
};
