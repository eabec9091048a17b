#pragma once
// An app that holds audio files (the store holds AudioApp records).
#include <optional>
#include <string>
#include <vector>

#include "NSManagedObject.h"

class TrovixFile;

class TrovixApp : public NSManagedObject {
public:
    std::optional<std::string> appName() { return textForKey("appName"); }
    void setAppName(const std::optional<std::string>& name) { setTextForKey(name, "appName"); }
    std::optional<std::string> bundleID() { return textForKey("bundleID"); }
    void setBundleID(const std::optional<std::string>& bundleID) { setTextForKey(bundleID, "bundleID"); }

    // The audio files found in the app (an unordered set).
    std::vector<std::shared_ptr<TrovixFile>> trovixFiles();
    size_t trovixFilesCount() { return countForToManyKey("trovixFiles"); }
    void setTrovixFiles(const std::vector<std::shared_ptr<TrovixFile>>& files);
    void addTrovixFilesObject(const std::shared_ptr<TrovixFile>& file);
    void removeTrovixFilesObject(const std::shared_ptr<TrovixFile>& file);

    // Flags, hand-written accessors: YES once the app's folder walk finished; whether the
    // current search met the app (no default: nil until the search sets it).
    std::shared_ptr<NSNumber> searchComplete();
    void setSearchComplete(const std::shared_ptr<NSNumber>& value);
    std::shared_ptr<NSNumber> foundInSearch();
    void setFoundInSearch(const std::shared_ptr<NSNumber>& value);

    // caseInsensitiveCompare: on the two appName texts (-1, 0, 1).
    int caseInsensitiveCompare(const std::shared_ptr<TrovixApp>& other);

    std::string className() const override { return "TrovixApp"; }

protected:
    const MethodTable* methodTable() const override;
};
