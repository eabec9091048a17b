#pragma once
// An app's icon file for a size, chosen among the icon names of its Info.plist: 29 takes a name
// that says 29 or "Small", 59 one that says 60, then 57, then the plain "Icon". Of each name the
// @2x file is taken first, then @3x, then the file as named.
#include <memory>
#include <string>

#include "InstalledApplication.h"
#include "UIImage.h"

class AppIcon {
public:
    // Nil when no named file of that size is an image; problem then says why.
    static std::shared_ptr<UIImage> iconOfSize(int size, const InstalledApplication& app, std::string& problem);
    // How well a name serves a size: 0 best, -1 not at all.
    static int rankOfName(int size, const std::string& name);
};
