/*
 * A pull starts the spinner, then runs the handler; when switched off it does neither.
 */
#include "PullToRefreshView.h"

bool PullToRefreshView::pull() {
    if (!shows_) return false;
    startAnimating();
    if (handler_) {
        // The local copy keeps the callable alive even if the handler releases this view.
        auto handler = handler_;
        handler();
    }
    return true;
}
