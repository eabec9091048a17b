#pragma once
// An audio file found in an app (entity "AudioFile"), with the tags read when it was found.
#include "TrovixFile.h"

class ID3Tag;

class AudioFile : public TrovixFile {
public:
    std::shared_ptr<ID3Tag> id3tag();
    void setId3tag(const std::shared_ptr<ID3Tag>& tag);

    std::string className() const override { return "AudioFile"; }
};
