#pragma once
// One installed app as the device's folders show it.
#include <string>
#include <vector>

// One entry of an app's CFBundleDocumentTypes: the files it takes.
struct DocumentType {
    std::vector<std::string> contentTypes;   // LSItemContentTypes
    std::vector<std::string> extensions;     // CFBundleTypeExtensions
    std::vector<std::string> mimeTypes;      // CFBundleTypeMIMETypes
};

struct InstalledApplication {
    std::string bundleIdentifier;
    std::string displayName;
    // The ".app" folder as the device shows it ("/var/containers/Bundle/Application/UUID/X.app",
    // "/Applications/X.app", "/var/stash/Applications/X.app", "/var/mobile/Applications/UUID/X.app").
    std::string bundlePath;
    // The data container found by its metadata plist; "" when the app has none.
    std::string dataContainerPath;
    // Only the apps in /Applications.
    bool isSystemApplication = false;
    // The icon names of the Info.plist, primary icon first (CFBundleIcons, CFBundleIconFiles,
    // CFBundleIconFile), as written there.
    std::vector<std::string> iconFiles;
    // The files it opens, and the URL schemes it declares (CFBundleURLTypes, CFBundleURLSchemes).
    std::vector<DocumentType> documentTypes;
    std::vector<std::string> urlSchemes;
};
