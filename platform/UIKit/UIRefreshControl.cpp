#include "UIRefreshControl.h"

void UIRefreshControl::pull() {
    if (!isEnabled() || refreshing_) return;
    beginRefreshing();
    sendActionsForControlEvents(UIControlEventValueChanged);
}
