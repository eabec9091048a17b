#pragma once
// What found and queued files share: the file's name and the app it came from.
#include <optional>
#include <string>

#include "NSManagedObject.h"

class TrovixApp;

class GenericTrovixFile : public NSManagedObject {
public:
    std::optional<std::string> fileName() { return textForKey("fileName"); }
    void setFileName(const std::optional<std::string>& name) { setTextForKey(name, "fileName"); }
    // The app the file was found in; for a queued file, the app of the file it was made from.
    std::shared_ptr<TrovixApp> trovixApp();
    void setTrovixApp(const std::shared_ptr<TrovixApp>& app);

    std::string className() const override { return "GenericTrovixFile"; }
};
