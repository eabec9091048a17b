#include "DCIMPhotos.h"

#include <algorithm>
#include <array>

#include "CFUUID.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "NSURL.h"
#include "TextDigest.h"

namespace {
bool isCameraFolder(const std::string& name) {
    if (name.size() != 8 || name.compare(3, 5, "APPLE") != 0) return false;
    return std::all_of(name.begin(), name.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
}

bool isPhotoName(const std::string& name) {
    std::string ext = NSString::lowercaseString(NSString::pathExtension(name));
    return !name.empty() && name[0] != '.' && (ext == "jpg" || ext == "jpeg" || ext == "png");
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

// A name-based identifier of the photo's path below DCIM.
std::string identifier(const std::string& photoPath) {
    std::string relative = photoPath.substr(std::string(DCIMPhotos::kFolder).size() + 1);
    std::array<uint8_t, 16> bytes{};
    uint64_t a = TextDigest::fnv1a64(relative), b = TextDigest::fnv1a64(relative, 0x84222325cbf29ce4ULL);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(a >> (56 - 8 * i));
        bytes[8 + i] = uint8_t(b >> (56 - 8 * i));
    }
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x50);
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    return CFUUID(bytes).string();
}

// The value of one field of a query "a=1&b=2".
std::optional<std::string> field(const std::string& query, const std::string& key) {
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(at, end - at);
        if (part.size() > key.size() && part.compare(0, key.size() + 1, key + "=") == 0) return part.substr(key.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}
}  // namespace

std::vector<std::string> DCIMPhotos::photoPaths() {
    auto files = NSFileManager::defaultManager();
    std::vector<std::string> folders;
    for (const auto& name : files->contentsOfDirectoryAtPath(kFolder)) {
        bool isFolder = false;
        if (isCameraFolder(name) && files->fileExistsAtPath(std::string(kFolder) + "/" + name, &isFolder) && isFolder)
            folders.push_back(name);
    }
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> photos;
    for (const auto& folder : folders) {
        std::string path = std::string(kFolder) + "/" + folder;
        std::vector<std::string> names;
        for (const auto& name : files->contentsOfDirectoryAtPath(path)) {
            bool isFolder = true;
            if (isPhotoName(name) && files->fileExistsAtPath(path + "/" + name, &isFolder) && !isFolder) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        for (const auto& name : names) photos.push_back(path + "/" + name);
    }
    return photos;
}

std::string DCIMPhotos::assetURLText(const std::string& photoPath) {
    std::string ext = upper(NSString::pathExtension(photoPath));
    return "assets-library://asset/asset." + ext + "?id=" + identifier(photoPath) + "&ext=" + ext;
}

std::optional<std::string> DCIMPhotos::photoPathForURL(const std::shared_ptr<NSURL>& url) {
    if (!url || url->scheme() != "assets-library") return std::nullopt;
    auto id = field(url->query(), "id");
    auto ext = field(url->query(), "ext");
    if (!id || !ext) return std::nullopt;
    for (const auto& path : photoPaths())
        if (identifier(path) == *id && upper(NSString::pathExtension(path)) == *ext) return path;
    return std::nullopt;
}
