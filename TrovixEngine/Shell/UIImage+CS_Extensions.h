#pragma once
// The category CS_Extensions of UIImage: a copy of an image turned on screen.
#include <memory>

#include "UIImage.h"

namespace UIImageCSExtensions {
// Turned clockwise by that many degrees (counter-clockwise when negative), at scale 1: the
// result is as many pixels as the turned image's bounding box has points. Nil for no image or
// an image that cannot be drawn.
std::shared_ptr<UIImage> imageRotatedByDegrees(const std::shared_ptr<UIImage>& image, double degrees);
}
