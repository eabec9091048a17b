#pragma once
// A file found in an app's folders (the store holds AudioFile records).
#include "GenericTrovixFile.h"

class TrovixFile : public GenericTrovixFile {
public:
    // The folder of the file relative to the walked root, without the file name.
    std::optional<std::string> fileRelativePath() { return textForKey("fileRelativePath"); }
    void setFileRelativePath(const std::optional<std::string>& path) { setTextForKey(path, "fileRelativePath"); }
    // 1: under the app's bundle folder; 2: under its data container.
    std::shared_ptr<NSNumber> locationType() { return numberForKey("locationType"); }
    void setLocationType(const std::shared_ptr<NSNumber>& type) { setNumberForKey(type, "locationType"); }

    // caseInsensitiveCompare: on the two fileName texts (-1, 0, 1).
    int caseInsensitiveCompare(const std::shared_ptr<TrovixFile>& other);

    std::string className() const override { return "TrovixFile"; }

protected:
    const MethodTable* methodTable() const override;
};
