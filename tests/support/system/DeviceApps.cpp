/*
 * Puts app bundles, data containers, an image and libraries on a test device. The functions that
 * make an app or container return its path as the caller would name it, such as "/var/...", while
 * the files themselves are written below "/private/var". The kinds of app differ only in their
 * folder and share one Info.plist writer.
 */
#include "DeviceApps.h"

#include "AppDelegate.h"
#include "NSString.h"

// "/var" is only a link on the test device, and building its paths resolves no links, so files go
// to the link's target: "/var/stash/x" becomes "/private/var/stash/x". "/Applications/x" and paths
// already below "/private" stay as they are.
std::string DeviceApps::stored(const std::string& devicePath) {
    return NSString::hasPrefix(devicePath, "/var/") ? "/private" + devicePath : devicePath;
}

void DeviceApps::writeInfo(const std::string& bundlePath, const std::string& identifier, const std::string& extra) const {
    // An empty identifier leaves the key out altogether instead of writing an empty string. The
    // identifier and extra go into the XML unescaped, so extra must be whole key and value pairs,
    // with "&" written as an entity.
    std::string body = identifier.empty() ? "" : "<key>CFBundleIdentifier</key><string>" + identifier + "</string>";
    device_.writePlist(stored(bundlePath) + "/Info.plist", "<dict>" + body + extra + "</dict>");
}

std::string DeviceApps::userApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                                const std::string& extra) const {
    std::string path = "/var/containers/Bundle/Application/" + uuid + "/" + name + ".app";
    writeInfo(path, identifier, extra);
    // The path goes back without "/private"; passing it to the other functions here is fine, since
    // they convert it when they write.
    return path;
}

std::string DeviceApps::legacyApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                                  const std::string& extra) const {
    std::string path = "/var/mobile/Applications/" + uuid + "/" + name + ".app";
    writeInfo(path, identifier, extra);
    return path;
}

std::string DeviceApps::systemApp(const std::string& name, const std::string& identifier, const std::string& extra) const {
    std::string path = "/Applications/" + name + ".app";
    writeInfo(path, identifier, extra);
    return path;
}

std::string DeviceApps::stashedApp(const std::string& name, const std::string& identifier, const std::string& extra) const {
    std::string path = "/var/stash/Applications/" + name + ".app";
    writeInfo(path, identifier, extra);
    return path;
}

std::string DeviceApps::dataContainer(const std::string& uuid, const std::string& identifier) const {
    std::string path = "/var/mobile/Containers/Data/Application/" + uuid;
    // The folder is named by the uuid alone, so this identifier is what ties the container to an
    // app. An empty one makes a container that names no app.
    std::string body = identifier.empty() ? "" : "<key>MCMMetadataIdentifier</key><string>" + identifier + "</string>";
    device_.writePlist(stored(path) + "/.com.apple.mobile_container_manager.metadata.plist",
                       "<dict>" + body + "<key>MCMMetadataContentClass</key><integer>2</integer></dict>");
    return path;
}

void DeviceApps::png(const std::string& devicePath) const {
    static const char bytes[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00"
        "\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9"
        "\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // The 1 taken off is the zero that the compiler adds to the literal.
    device_.write(stored(devicePath), std::string(bytes, sizeof bytes - 1));
}

// Both libraries go to the paths the app's own constants name, so a change there moves the test's
// copy too.
void DeviceApps::installAppList() const { device_.installLibrary("libapplist.dylib", AppDelegate::kAppListLibraryPath); }

void DeviceApps::installSpringBoardServices() const {
    device_.installLibrary("SpringBoardServices", AppDelegate::kSpringBoardServicesPath);
}
