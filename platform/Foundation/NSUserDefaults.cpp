/*
 * Keeps preferences in two dictionaries, one of registered fallbacks held in memory and one of
 * stored values backed by a plist. Reads try the stored values first; the setters all end in
 * setObject, which marks the data dirty and writes the file under the same lock. One mutex guards
 * the shared instance and another guards the contents of each instance.
 */
#include "NSUserDefaults.h"

#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSString.h"
#include "PropertyList.h"

namespace {
std::mutex sharedMutex;
std::shared_ptr<NSUserDefaults> sharedDefaults;
}  // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    if (!sharedDefaults) {
        // Without a main bundle, or with one that has no identifier, a fixed name is used so that
        // the file name is never just ".plist".
        std::string identifier = NSBundle::mainBundle() ? NSBundle::mainBundle()->bundleIdentifier() : "";
        if (identifier.empty()) identifier = "velmora";
        sharedDefaults = std::make_shared<NSUserDefaults>("/var/mobile/Library/Preferences/" + identifier + ".plist");
    }
    return sharedDefaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    std::lock_guard<std::mutex> lock(sharedMutex);
    // Callers that still hold the old instance keep it alive; the next request builds a new one,
    // which reads its file afresh.
    sharedDefaults.reset();
}

NSUserDefaults::NSUserDefaults(std::string preferencesPath) : path_(std::move(preferencesPath)) {
    if (NSFileManager::defaultManager()->fileExistsAtPath(path_)) {
        try {
            // A plist whose root is not a dictionary leaves stored_ as the empty dictionary it
            // starts as, so stored_ is never null.
            if (auto stored = cast<NSDictionary>(PropertyList::readFile(path_))) stored_ = stored;
        } catch (const NSException& e) {
            NSLog("Ignoring unreadable preferences %@", e.reason());
        }
    }
}

void NSUserDefaults::registerDefaults(const std::shared_ptr<NSDictionary>& defaults) {
    std::lock_guard<std::mutex> lock(mutex_);
    // dirty_ is left alone, so registering defaults causes no write.
    if (defaults) registered_->addEntriesFromDictionary(*defaults);
}

id NSUserDefaults::objectForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (id value = stored_->objectForKey(key)) return value;
    return registered_->objectForKey(key);
}

void NSUserDefaults::setObject(id value, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    stored_->setObject(std::move(value), key);
    // If the write fails the flag stays set, which is how a later synchronize knows there is work
    // left.
    dirty_ = true;
    // A stored value reaches the file at once, as the platform keeps it without being asked:
    // a process that ends before synchronize loses nothing.
    writeLocked();
}

// Passing nil through setObject gives removal the same lock and the same immediate write.
void NSUserDefaults::removeObjectForKey(const std::string& key) { setObject(nullptr, key); }

std::string NSUserDefaults::stringForKey(const std::string& key) {
    // objectForKey takes and releases the mutex itself. The mutex is not recursive, so the typed
    // readers and setters must not hold it when they call on.
    id value = objectForKey(key);
    if (auto s = cast<NSString>(value)) return s->string();
    // A number reads as its printed text; other kinds of object give "".
    if (auto n = cast<NSNumber>(value)) return n->description();
    return "";
}

long long NSUserDefaults::integerForKey(const std::string& key) { return Numbers::integerValue(objectForKey(key)); }
bool NSUserDefaults::boolForKey(const std::string& key) { return Numbers::boolValue(objectForKey(key)); }
double NSUserDefaults::doubleForKey(const std::string& key) { return Numbers::doubleValue(objectForKey(key)); }
void NSUserDefaults::setInteger(long long value, const std::string& key) { setObject(NSNumber::make(value), key); }
void NSUserDefaults::setBool(bool value, const std::string& key) { setObject(NSNumber::make(value), key); }

bool NSUserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeLocked();
}

// The caller must hold mutex_. With nothing changed it reports success without touching the file.
bool NSUserDefaults::writeLocked() {
    if (!dirty_) return true;
    auto fm = NSFileManager::defaultManager();
    fm->createDirectoryAtPath(NSString::stringByDeletingLastPathComponent(path_), true);
    if (!PropertyList::writeFile(stored_, path_, true)) {
        NSLog("Could not write preferences %@", path_);
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again at the next call.
    dirty_ = false;
    return true;
}
