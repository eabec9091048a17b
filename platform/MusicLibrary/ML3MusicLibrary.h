#pragma once
// The device's music library. The class is known by name ("ML3MusicLibrary") from the start
// of the process; an instance is made from its class object and opened with initWithPath.
#include <memory>
#include <string>

#include "ClassRegistry.h"

class MediaLibraryDatabase;

class ML3MusicLibrary : public NSObject {
public:
    ~ML3MusicLibrary() override;
    // The class looked up by name, an instance made and opened; nil without the class, for a
    // missing file or one that is not a music library.
    static std::shared_ptr<ML3MusicLibrary> libraryWithPath(const std::string& devicePath, bool enableWrites);
    // Opens the library at a device path; false (the instance unusable) when it cannot.
    bool initWithPathEnableWrites(const std::string& devicePath, bool enableWrites);
    // Runs one statement; whether it succeeded. A failure is logged with SQLite's message.
    bool executeSQL(const std::string& sql);

    std::string className() const override { return "ML3MusicLibrary"; }

private:
    std::unique_ptr<MediaLibraryDatabase> database_;
};
