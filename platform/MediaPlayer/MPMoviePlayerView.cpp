/*
 * Tells the player when its view loses its superview, which ends full screen; a player already
 * gone is skipped.
 */
#include "MPMoviePlayerView.h"

#include "MPMoviePlayerController.h"

MPMoviePlayerView::MPMoviePlayerView(const std::shared_ptr<MPMoviePlayerController>& player)
    : UIView(CGRectMake(0, 0, 320, 480)), player_(player) {}

void MPMoviePlayerView::didMoveToSuperview() {
    if (superview()) return;
    if (auto player = player_.lock()) player->viewLeftWindow();
}
