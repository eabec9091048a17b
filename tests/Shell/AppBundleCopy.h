#pragma once
// A copy of the built app bundle, mounted as the main bundle while it lives, which a test
// changes (its settings bundles, its icons). The copy has no Settings.bundle to begin with
// unless keepSettings is true.
#include <string>

class AppBundleCopy {
public:
    explicit AppBundleCopy(bool keepSettings = false);
    ~AppBundleCopy();
    AppBundleCopy(const AppBundleCopy&) = delete;
    AppBundleCopy& operator=(const AppBundleCopy&) = delete;

    // Writes a file of the bundle (a path relative to it).
    void write(const std::string& relative, const std::string& contents) const;
    void remove(const std::string& relative) const;
    // Copies a file of the bundle to another path of it.
    void copy(const std::string& from, const std::string& to) const;

private:
    std::string folder_, path_;
};
