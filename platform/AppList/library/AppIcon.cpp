#include "AppIcon.h"

#include <algorithm>
#include <cctype>

#include "ALApplicationList.h"
#include "NSFileManager.h"
#include "NSString.h"

namespace {

// The name without its extension and without a scale suffix ("@2x").
std::string stemOf(const std::string& name) {
    std::string stem = NSString::pathExtension(name).empty() ? name : NSString::stringByDeletingPathExtension(name);
    size_t at = stem.rfind('@');
    if (at != std::string::npos && stem.size() == at + 3 && std::isdigit(static_cast<unsigned char>(stem[at + 1])) &&
        stem[at + 2] == 'x')
        stem.erase(at);
    return stem;
}

// Names come from the app's Info.plist: only names of files inside the bundle are taken.
bool staysInBundle(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    for (const auto& part : NSString::componentsSeparatedByString(name, "/"))
        if (part == "..") return false;
    return true;
}

std::vector<std::string> filesOfName(const std::string& name) {
    std::string extension = NSString::pathExtension(name);
    std::string stem = extension.empty() ? name : NSString::stringByDeletingPathExtension(name);
    if (extension.empty()) extension = "png";
    std::vector<std::string> files;
    for (const std::string& file : {stem + "@2x." + extension, stem + "@3x." + extension, stem + "." + extension})
        if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    return files;
}

}  // namespace

int AppIcon::rankOfName(int size, const std::string& name) {
    std::string stem = NSString::lowercaseString(stemOf(NSString::lastPathComponent(name)));
    bool digits = std::any_of(stem.begin(), stem.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (size == ALApplicationIconSizeSmall) {
        if (stem.find("29") != std::string::npos) return 0;
        if (stem.find("small") != std::string::npos && !digits) return 1;   // "Icon-Small", not "Icon-Small-40"
        return -1;
    }
    if (size == ALApplicationIconSizeLarge) {
        if (stem.find("60") != std::string::npos) return 0;
        if (stem.find("57") != std::string::npos) return 1;
        if (stem == "icon") return 2;
        return -1;
    }
    return -1;
}

std::shared_ptr<UIImage> AppIcon::iconOfSize(int size, const InstalledApplication& app, std::string& problem) {
    std::vector<std::pair<int, std::string>> names;
    for (const auto& name : app.iconFiles) {
        int rank = rankOfName(size, name);
        if (rank >= 0 && staysInBundle(name)) names.emplace_back(rank, name);
    }
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto files = NSFileManager::defaultManager();
    std::string notImages;
    for (const auto& entry : names) {
        for (const auto& file : filesOfName(entry.second)) {
            std::string path = app.bundlePath + "/" + file;
            if (!files->isRegularFileAtPath(path)) continue;
            if (auto image = UIImage::imageWithContentsOfFile(path)) return image;
            notImages += (notImages.empty() ? "" : ", ") + file;
        }
    }
    if (!notImages.empty())
        problem = NSString::stringWithFormat("the icon of size %i is not an image (%@)", size, notImages);
    else
        problem = NSString::stringWithFormat("no icon of size %i", size);
    return nullptr;
}
