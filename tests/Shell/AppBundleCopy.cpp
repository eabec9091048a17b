/*
 * Makes a throwaway copy of the built app bundle in a fresh temporary folder and mounts it as the
 * main bundle, so that files can be changed without touching the built one. The constructor and
 * write() mount the copy and then reset the localized strings. remove() and copy() only change the
 * disk. The destructor mounts the built bundle again and then deletes the folder.
 */
#include "AppBundleCopy.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "NSBundle.h"
#include "TrovixLocalizedString.h"

namespace fs = std::filesystem;

AppBundleCopy::AppBundleCopy(bool keepSettings) {
    std::string pattern = (fs::temp_directory_path() / "velmora-bundle-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp fills in the X's in place, so it needs a writable array closed by a null.
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = buffer.data();
    path_ = folder_ + "/Velmora+.app";
    fs::copy(VELMORA_APP_BUNDLE, path_, fs::copy_options::recursive);
    if (!keepSettings) fs::remove_all(path_ + "/Settings.bundle");
    NSBundle::setMainBundleHostPath(path_);
    TrovixLocalizedStrings::reset();
}

AppBundleCopy::~AppBundleCopy() {
    // Mounted back before the deletion, so that the main bundle does not point at a deleted
    // folder.
    NSBundle::setMainBundleHostPath(VELMORA_APP_BUNDLE);
    TrovixLocalizedStrings::reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void AppBundleCopy::write(const std::string& relative, const std::string& contents) const {
    fs::create_directories(fs::path(path_ + "/" + relative).parent_path());
    std::ofstream(path_ + "/" + relative) << contents;
    // Mounted again, so that the main bundle reads the file anew (its Info.plist, say).
    NSBundle::setMainBundleHostPath(path_);
    TrovixLocalizedStrings::reset();
}

void AppBundleCopy::remove(const std::string& relative) const {
    std::error_code ignored;
    fs::remove_all(path_ + "/" + relative, ignored);
}

void AppBundleCopy::copy(const std::string& from, const std::string& to) const {
    fs::copy_file(path_ + "/" + from, path_ + "/" + to, fs::copy_options::overwrite_existing);
}
