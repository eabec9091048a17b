/*
 * Walks the device's app folders and turns what it finds into one immutable list of apps. A fresh
 * Reader gathers the bundles root by root, then attaches data containers to the apps it has
 * accepted, so the bundle passes have to come first. read() moves the Reader's list into a shared
 * const object, numbers it and publishes it under a mutex. latest() hands that same object out
 * again while the device root is unchanged. A caller holding an older reading keeps it alive
 * through its own pointer.
 */
#include "InstalledApplications.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include "Device.h"
#include "NSArray.h"
#include "NSDictionary.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "PropertyList.h"

namespace {

// Guards the pointer in latestReading(), not the scan. It is not recursive, so read() must not be
// called while it is held.
std::mutex& latestMutex() {
    static std::mutex m;
    return m;
}

// Allocated once and not deleted, so code that still runs while the process exits finds a living
// pointer. Touch it only with latestMutex() held.
std::shared_ptr<const InstalledApplications>& latestReading() {
    static auto* reading = new std::shared_ptr<const InstalledApplications>();
    return *reading;
}

// Atomic because read() raises it before taking the mutex, and readingCount() loads it without the
// mutex.
std::atomic<unsigned long> readings{0};

void passOver(const std::string& folder, const std::string& why) { NSLog("Installed apps: passed over %@: %@", folder, why); }

// A missing key and a value that is not a string both give "", so callers need only test for
// empty.
std::string textFor(const std::shared_ptr<NSDictionary>& dictionary, const std::string& key) {
    auto text = cast<NSString>(dictionary->objectForKey(key));
    return text ? text->string() : "";
}

// A device path whose entry exists itself (a link counts, even a broken one).
bool entryExists(const std::string& path) { return NSFileManager::defaultManager()->attributesOfItemAtPath(path) != nullptr; }

bool isFolder(const std::string& path) {
    bool folder = false;
    return NSFileManager::defaultManager()->fileExistsAtPath(path, &folder) && folder;
}

// The names in a folder, sorted so that every reading lists the apps in the same order. A
// folder that is not there is empty; one that is there but cannot be listed is logged.
std::vector<std::string> listing(const std::string& folder) {
    // The entry itself is tested, not its target: an absent root stays silent, while a broken link
    // goes on and is logged as one that cannot be listed.
    if (!entryExists(folder)) return {};
    bool ok = false;
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder, nullptr, &ok);
    if (!ok) {
        passOver(folder, "cannot be listed");
        return {};
    }
    // More than cosmetic: the first bundle with an identifier and the first container naming it
    // win, so the order decides which one is kept.
    std::sort(names.begin(), names.end());
    return names;
}

// A plist file that must hold a dictionary; nullptr (with the reason) otherwise.
std::shared_ptr<NSDictionary> readDictionary(const std::string& path, std::string& why) {
    // Reading can throw an NSException; it is turned into a reason here so that one bad plist
    // costs only its own folder and not the whole reading.
    try {
        auto dictionary = cast<NSDictionary>(PropertyList::readFile(path));
        if (!dictionary) why = NSString::lastPathComponent(path) + " is not a dictionary";
        return dictionary;
    } catch (const NSException&) {
        why = NSString::lastPathComponent(path) + " cannot be read";
        return nullptr;
    }
}

// Takes an array of strings or a lone string and skips anything else, empty strings and names
// already present. Names are appended, so several calls on one vector merge without duplicates:
// {"A", "B"} followed by {"B", "C"} leaves A, B, C.
void addNames(const id& value, std::vector<std::string>& names) {
    auto add = [&](const id& item) {
        auto text = cast<NSString>(item);
        if (text && !text->string().empty() && std::find(names.begin(), names.end(), text->string()) == names.end())
            names.push_back(text->string());
    };
    if (auto array = cast<NSArray>(value)) {
        for (const auto& item : *array) add(item);
    } else {
        add(value);
    }
}

// Stricter than addNames: a lone string gives an empty list here, because only an array is
// accepted.
std::vector<std::string> namesOf(const id& value) {
    std::vector<std::string> names;
    if (cast<NSArray>(value)) addNames(value, names);
    return names;
}

// Each dictionary under CFBundleDocumentTypes becomes its own DocumentType, even if all three of
// its lists are empty. The URL schemes of all entries run together into one list without
// duplicates.
void readDocumentTypes(const std::shared_ptr<NSDictionary>& info, InstalledApplication& app) {
    if (auto types = cast<NSArray>(info->objectForKey("CFBundleDocumentTypes")))
        for (const auto& item : *types)
            if (auto entry = cast<NSDictionary>(item)) {
                DocumentType type;
                type.contentTypes = namesOf(entry->objectForKey("LSItemContentTypes"));
                type.extensions = namesOf(entry->objectForKey("CFBundleTypeExtensions"));
                type.mimeTypes = namesOf(entry->objectForKey("CFBundleTypeMIMETypes"));
                app.documentTypes.push_back(std::move(type));
            }
    if (auto urlTypes = cast<NSArray>(info->objectForKey("CFBundleURLTypes")))
        for (const auto& item : *urlTypes)
            if (auto entry = cast<NSDictionary>(item)) addNames(entry->objectForKey("CFBundleURLSchemes"), app.urlSchemes);
}

// Holds the state of a single reading. Apps are only appended, never removed or reordered, because
// takenBy_ refers to them by index; pointers would dangle when the vector grows.
class Reader {
public:
    std::vector<InstalledApplication> applications;

    // <root>/<UUID>/<Name>.app
    void readContainerLayout(const std::string& root) {
        for (const auto& name : listing(root)) {
            std::string holder = root + "/" + name;
            if (!isFolder(holder)) continue;
            bool found = false;
            // A holder with several ".app" entries contributes each of them. The extension is
            // compared with regard to case.
            for (const auto& entry : listing(holder)) {
                if (NSString::pathExtension(entry) != "app") continue;
                // Set before addBundle judges the bundle, so a rejected one gets its own log line
                // and not "no app bundle in it" as well.
                found = true;
                addBundle(holder + "/" + entry, false);
            }
            if (!found) passOver(holder, "no app bundle in it");
        }
    }

    // <root>/<Name>.app
    void readFlatLayout(const std::string& root, bool system) {
        for (const auto& entry : listing(root))
            if (NSString::pathExtension(entry) == "app") addBundle(root + "/" + entry, system);
    }

    // Looks each container's identifier up in takenBy_, so it gives nothing until the layouts have
    // been read. An app that no container names keeps an empty dataContainerPath.
    void matchDataContainers() {
        const std::string root = InstalledApplications::kDataContainersPath;
        std::unordered_map<std::string, std::string> containerOf;
        for (const auto& name : listing(root)) {
            std::string container = root + "/" + name;
            if (!isFolder(container)) continue;
            std::string metadataPath = container + "/" + InstalledApplications::kContainerMetadataName;
            if (!NSFileManager::defaultManager()->fileExistsAtPath(metadataPath)) {
                passOver(container, "no container metadata");
                continue;
            }
            std::string why;
            auto metadata = readDictionary(metadataPath, why);
            if (!metadata) {
                passOver(container, why);
                continue;
            }
            std::string identifier = textFor(metadata, "MCMMetadataIdentifier");
            if (identifier.empty()) {
                passOver(container, "the container metadata names no app");
                continue;
            }
            auto app = takenBy_.find(identifier);
            if (app == takenBy_.end()) {
                passOver(container, "the container metadata names an app that is not installed: " + identifier);
                continue;
            }
            // Two containers may name the same app. The first in sorted order stays, and the later
            // one is logged with the path of the one that holds the place.
            if (auto taken = containerOf.find(identifier); taken != containerOf.end()) {
                passOver(container, identifier + " has its container at " + taken->second);
                continue;
            }
            containerOf.emplace(identifier, container);
            applications[app->second].dataContainerPath = container;
        }
    }

private:
    std::unordered_map<std::string, size_t> takenBy_;     // identifier -> index in applications
    std::unordered_set<std::string> seenFolders_;         // bundles with links resolved

    // Adds the bundle to applications or passes it over. The resolved path is noted before any
    // check, so a rejected bundle met again through a link is not logged twice. The first path
    // seen is the one recorded: a bundle in /var/stash/Applications that is also linked from
    // /Applications keeps its stash path and isSystemApplication false, as the stash is read
    // first.
    void addBundle(const std::string& bundlePath, bool system) {
        // One bundle seen through a link (a stash linked into /Applications) is one app.
        if (!seenFolders_.insert(Device::shared().resolveDevicePath(bundlePath)).second) return;
        if (!isFolder(bundlePath)) {
            passOver(bundlePath, "not a folder");
            return;
        }
        std::string infoPath = bundlePath + "/Info.plist";
        if (!NSFileManager::defaultManager()->fileExistsAtPath(infoPath)) {
            passOver(bundlePath, "no Info.plist");
            return;
        }
        std::string why;
        auto info = readDictionary(infoPath, why);
        if (!info) {
            passOver(bundlePath, why);
            return;
        }
        InstalledApplication app;
        app.bundleIdentifier = textFor(info, "CFBundleIdentifier");
        if (app.bundleIdentifier.empty()) {
            passOver(bundlePath, "no CFBundleIdentifier");
            return;
        }
        // Here two different folders claim one identifier. The earlier one stays, which makes the
        // order of the calls in read() a ranking of the roots.
        if (auto taken = takenBy_.find(app.bundleIdentifier); taken != takenBy_.end()) {
            passOver(bundlePath, app.bundleIdentifier + " is the identifier of " + applications[taken->second].bundlePath);
            return;
        }
        // The name falls back from CFBundleDisplayName to CFBundleName and then to the folder:
        // "/Applications/Foo.app" with neither key shows as "Foo".
        app.displayName = textFor(info, "CFBundleDisplayName");
        if (app.displayName.empty()) app.displayName = textFor(info, "CFBundleName");
        if (app.displayName.empty())
            app.displayName = NSString::stringByDeletingPathExtension(NSString::lastPathComponent(bundlePath));
        app.bundlePath = bundlePath;
        app.isSystemApplication = system;
        // The order of these calls puts the primary icon's names in front; a name repeated under a
        // later key keeps its earlier place.
        if (auto icons = cast<NSDictionary>(info->objectForKey("CFBundleIcons")))
            if (auto primary = cast<NSDictionary>(icons->objectForKey("CFBundlePrimaryIcon")))
                addNames(primary->objectForKey("CFBundleIconFiles"), app.iconFiles);
        addNames(info->objectForKey("CFBundleIconFiles"), app.iconFiles);
        addNames(info->objectForKey("CFBundleIconFile"), app.iconFiles);
        readDocumentTypes(info, app);
        // size() is the index the app is about to get, so this has to come before push_back. It
        // also has to come before the move, which may empty app.bundleIdentifier.
        takenBy_.emplace(app.bundleIdentifier, applications.size());
        applications.push_back(std::move(app));
    }
};

}  // namespace

// Indexes the list by identifier. emplace does not overwrite, so if a given list repeats an
// identifier, the lookup finds its first app.
InstalledApplications::InstalledApplications(std::vector<InstalledApplication> applications, std::string root,
                                             unsigned long generation)
    : applications_(std::move(applications)), root_(std::move(root)), generation_(generation) {
    for (size_t i = 0; i < applications_.size(); ++i) byIdentifier_.emplace(applications_[i].bundleIdentifier, i);
}

std::shared_ptr<const InstalledApplications> InstalledApplications::read() {
    // Taken before the scan: if the root changes meanwhile, the reading carries the old root and
    // the next latest() reads again.
    std::string root = Device::shared().root();
    Reader reader;
    reader.readContainerLayout(kUserApplicationsPath);
    reader.readContainerLayout(kLegacyApplicationsPath);
    reader.readFlatLayout(kStashedApplicationsPath, false);
    reader.readFlatLayout(kSystemApplicationsPath, true);
    reader.matchDataContainers();
    // Numbered and built outside the lock, so other threads wait only for the pointer to be
    // swapped, not for the folder scan.
    auto reading = std::make_shared<const InstalledApplications>(std::move(reader.applications), root, ++readings);
    std::lock_guard<std::mutex> lock(latestMutex());
    latestReading() = reading;
    return reading;
}

// The inner block releases the mutex before read() takes it again; holding it across that call
// would deadlock. Two threads that both find no usable reading may both scan, and the one that
// publishes last stays the latest.
std::shared_ptr<const InstalledApplications> InstalledApplications::latest() {
    {
        std::lock_guard<std::mutex> lock(latestMutex());
        if (latestReading() && latestReading()->root_ == Device::shared().root()) return latestReading();
    }
    return read();
}

unsigned long InstalledApplications::readingCount() { return readings.load(); }

// The pointer leads into this reading's own vector, so it is valid only while the caller holds the
// reading.
const InstalledApplication* InstalledApplications::applicationForIdentifier(const std::string& bundleIdentifier) const {
    auto it = byIdentifier_.find(bundleIdentifier);
    return it == byIdentifier_.end() ? nullptr : &applications_[it->second];
}
