#pragma once
// The photos of the device's camera roll: the JPG, JPEG and PNG files (any case) in the
// folders /var/mobile/Media/DCIM/NNNAPPLE/, folders then files by name, and their asset URLs,
// "assets-library://asset/asset.JPG?id=UUID&ext=JPG": the extension in capitals, the UUID made
// from the photo's path below DCIM, so that it stays the same from one start to the next.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSURL;

class DCIMPhotos {
public:
    static constexpr const char* kFolder = "/var/mobile/Media/DCIM";

    // Device paths, in the library's order.
    static std::vector<std::string> photoPaths();
    static std::string assetURLText(const std::string& photoPath);
    // The photo an asset URL names; nullopt when it names none (or the photo is gone).
    static std::optional<std::string> photoPathForURL(const std::shared_ptr<NSURL>& url);
};
