#pragma once
// The system's application proxy: where an installed app's bundle and data folders lie. The
// class is known by name ("LSApplicationProxy") from the start of the process; its class object
// makes proxies from the latest reading of the installed apps.
#include <memory>
#include <string>

#include "ClassRegistry.h"
#include "NSURL.h"

class LSApplicationProxy : public NSObject {
public:
    LSApplicationProxy(std::string bundleIdentifier, std::string bundlePath, std::string dataContainerPath)
        : bundleIdentifier_(std::move(bundleIdentifier)), bundlePath_(std::move(bundlePath)),
          dataContainerPath_(std::move(dataContainerPath)) {}

    // The class looked up by name, then its applicationProxyForIdentifier; nil when the class is
    // not known or the app is not installed.
    static std::shared_ptr<LSApplicationProxy> applicationProxyForIdentifier(const std::string& bundleIdentifier);

    // The file URL of the app's ".app" folder, as the device shows it (/var/...).
    std::shared_ptr<NSURL> bundleURL() const;
    // The file URL of the app's data container; nil when it has none.
    std::shared_ptr<NSURL> dataContainerURL() const;

    std::string className() const override { return "LSApplicationProxy"; }
    std::string description() const override;

private:
    std::string bundleIdentifier_;
    std::string bundlePath_;
    std::string dataContainerPath_;
};

class LSApplicationProxyClass : public Class {
public:
    LSApplicationProxyClass();
    // Nil for an identifier that is not installed.
    virtual std::shared_ptr<LSApplicationProxy> applicationProxyForIdentifier(const std::string& bundleIdentifier);
};
