/*
 * Answers where an app's folders lie by copying its paths out of the latest reading into a proxy,
 * reached through a class object registered by name during static initialisation.
 */
#include "LSApplicationProxy.h"

#include "InstalledApplications.h"
#include "NSString.h"

namespace {
// Known by name from the start, like every class of the system's own frameworks.
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(std::make_shared<LSApplicationProxyClass>());
    return true;
}();
}  // namespace

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::applicationProxyForIdentifier(const std::string& bundleIdentifier) {
    // Goes through the registry and a virtual method, so the class object registered under the
    // name decides what is made.
    auto cls = cast<LSApplicationProxyClass>(NSClassFromString("LSApplicationProxy"));
    return cls ? cls->applicationProxyForIdentifier(bundleIdentifier) : nullptr;
}

std::shared_ptr<NSURL> LSApplicationProxy::bundleURL() const {
    return bundlePath_.empty() ? nullptr : NSURL::fileURLWithPath(bundlePath_);
}

std::shared_ptr<NSURL> LSApplicationProxy::dataContainerURL() const {
    return dataContainerPath_.empty() ? nullptr : NSURL::fileURLWithPath(dataContainerPath_);
}

std::string LSApplicationProxy::description() const {
    return NSString::stringWithFormat("<LSApplicationProxy %@ %@>", bundleIdentifier_, bundlePath_);
}

LSApplicationProxyClass::LSApplicationProxyClass() : Class("LSApplicationProxy", nullptr) {}

std::shared_ptr<LSApplicationProxy> LSApplicationProxyClass::applicationProxyForIdentifier(const std::string& bundleIdentifier) {
    // Keeps the reading alive while app points into it. The proxy gets copies of the strings, so
    // it outlives the reading and does not follow later ones.
    const auto reading = InstalledApplications::latest();
    const InstalledApplication* app = reading->applicationForIdentifier(bundleIdentifier);
    if (!app) return nullptr;
    return std::make_shared<LSApplicationProxy>(app->bundleIdentifier, app->bundlePath, app->dataContainerPath);
}
