/*
 * Wraps a MediaLibraryDatabase in an object that is created through the class registry, opened by
 * device path and then given SQL to run.
 */
#include "ML3MusicLibrary.h"

#include "Device.h"
#include "MediaLibraryDatabase.h"
#include "NSLog.h"

namespace {
[[maybe_unused]] const bool registered = [] {
    ClassRegistry::registerClass(std::make_shared<Class>("ML3MusicLibrary", [] { return std::make_shared<ML3MusicLibrary>(); }));
    return true;
}();
}  // namespace

// Defined here because the header only declares MediaLibraryDatabase, and unique_ptr needs the
// complete type to delete it.
ML3MusicLibrary::~ML3MusicLibrary() = default;

std::shared_ptr<ML3MusicLibrary> ML3MusicLibrary::libraryWithPath(const std::string& devicePath, bool enableWrites) {
    auto cls = NSClassFromString("ML3MusicLibrary");
    auto library = cls ? cast<ML3MusicLibrary>(cls->newInstance()) : nullptr;
    if (!library || !library->initWithPathEnableWrites(devicePath, enableWrites)) return nullptr;
    return library;
}

bool ML3MusicLibrary::initWithPathEnableWrites(const std::string& devicePath, bool enableWrites) {
    // Opening again replaces the earlier database, even when the new path fails and leaves none.
    database_ = MediaLibraryDatabase::open(Device::shared().hostPath(devicePath), enableWrites);
    return database_ != nullptr;
}

bool ML3MusicLibrary::executeSQL(const std::string& sql) {
    // Before a successful open this fails quietly, without a log line.
    if (!database_) return false;
    std::string error;
    if (database_->execute(sql, error)) return true;
    NSLog("ML3MusicLibrary: %@", error);
    return false;
}
