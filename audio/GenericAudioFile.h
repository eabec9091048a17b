#pragma once
// The tag record on the common file base; no entity uses this class.
#include "GenericTrovixFile.h"

class ID3Tag;

class GenericAudioFile : public GenericTrovixFile {
public:
    std::shared_ptr<ID3Tag> id3tag();
    void setId3tag(const std::shared_ptr<ID3Tag>& tag);

    std::string className() const override { return "GenericAudioFile"; }
};
