#pragma once
// The built-in player's view: tells its player when it leaves its window.
#include <memory>

#include "UIView.h"

class MPMoviePlayerController;

class MPMoviePlayerView : public UIView {
public:
    explicit MPMoviePlayerView(const std::shared_ptr<MPMoviePlayerController>& player);
    std::string className() const override { return "MPMoviePlayerView"; }

protected:
    void didMoveToSuperview() override;

private:
    std::weak_ptr<MPMoviePlayerController> player_;
};
