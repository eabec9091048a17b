#pragma once
// A long-press recogniser: a touch held for the minimum press duration (on the process clock)
// begins the gesture (state began, actions sent once); lifting the finger ends it (state
// ended, actions sent again). A shorter touch fails and is left to the view as a tap.
#include <cstdint>

#include "UIGestureRecognizer.h"

class UILongPressGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    ~UILongPressGestureRecognizer() override;
    static std::shared_ptr<UILongPressGestureRecognizer> make(const id& target, const std::string& action) {
        return std::make_shared<UILongPressGestureRecognizer>(target, action);
    }
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

    void touchDown() override;
    bool touchUp() override;
    void cancel() override;
    std::string className() const override { return "UILongPressGestureRecognizer"; }

private:
    void stopTimer();
    double minimumPressDuration_ = 0.5;
    bool pressed_ = false;
    uint64_t timer_ = 0;
};
