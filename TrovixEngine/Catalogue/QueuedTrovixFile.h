#pragma once
// A file in the queue (the store holds QueuedAudioFile records).
#include "GenericTrovixFile.h"

class QueuedTrovixFile : public GenericTrovixFile {
public:
    // The folder that holds the file; the file is filePath + "/" + fileName.
    std::optional<std::string> filePath() { return textForKey("filePath"); }
    void setFilePath(const std::optional<std::string>& path) { setTextForKey(path, "filePath"); }

    std::string className() const override { return "QueuedTrovixFile"; }
};
