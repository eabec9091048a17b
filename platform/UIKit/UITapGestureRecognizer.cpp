/*
 * Turns a touch up into a complete single tap, passing through the ended state and back to
 * possible in one call.
 */
#include "UITapGestureRecognizer.h"

bool UITapGestureRecognizer::touchUp() {
    // A recogniser that needs two or more taps does not fire from here.
    if (taps_ != 1 || !shouldBegin()) return false;
    setState(UIGestureRecognizerStateEnded);
    // Actions are sent between the two state changes, so a target that reads the state sees ended.
    sendActions();
    setState(UIGestureRecognizerStatePossible);
    return true;
}
