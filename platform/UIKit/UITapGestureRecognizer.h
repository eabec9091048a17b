#pragma once
// A tap recogniser: one quick touch down and up sends its actions (state ended).
#include "UIGestureRecognizer.h"

class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    using UIGestureRecognizer::UIGestureRecognizer;
    static std::shared_ptr<UITapGestureRecognizer> make(const id& target, const std::string& action) {
        return std::make_shared<UITapGestureRecognizer>(target, action);
    }
    long numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(long taps) { taps_ = taps; }

    void touchDown() override {}
    bool touchUp() override;
    bool recognizesTap() const override { return taps_ == 1; }
    std::string className() const override { return "UITapGestureRecognizer"; }

private:
    long taps_ = 1;
};
