#pragma once
// The queue's folders inside the app's temporary folder (made at start-up):
// <temporary directory><bundle identifier>/images/ for artwork and .../audio/ for the files
// prepared for import. Each call makes its folder (one level, mode 0755) when it is missing.
#include <optional>
#include <string>

class TemporaryFolders {
public:
    // The folder's path, ending in "/"; nullopt without a main bundle identifier.
    static std::optional<std::string> imagesFolder();
    static std::optional<std::string> audioFolder();

private:
    static std::optional<std::string> folder(const char* format);
};
