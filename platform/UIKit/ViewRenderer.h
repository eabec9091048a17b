#pragma once
// Draws a view and its visible subviews into a context as the screen shows them: backgrounds
// with alpha, corner radius, border and clipping; labels' text (pango, on the lines
// NSStringDrawing breaks); image views by content mode; table cells, section headers, the
// navigation and tab bars of the controllers, switches, sliders, text fields and spinners.
// It only reads the model.
#include "CGContext.h"

class UIView;

class ViewRenderer {
public:
    // In the context's current transform, the view's bounds at its origin.
    static void render(const UIView& view, const CGContextRef& context);
};
