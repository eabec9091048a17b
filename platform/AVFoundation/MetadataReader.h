#pragma once
// Reads the metadata items of a media file with TagLib: the iTunes item list of an MP4 file
// (every data atom one item, with its well-known type and its bytes as stored) and the ID3v2
// frames of an MPEG audio file. Items that the framework also names in the common key space
// get their common key.
#include <memory>
#include <string>
#include <vector>

#include "MediaContainer.h"

class AVMetadataItem;

class MetadataReader {
public:
    struct Result {
        std::vector<std::string> formats;   // the formats the file carries, even when empty
        std::vector<std::shared_ptr<AVMetadataItem>> iTunes;
        std::vector<std::shared_ptr<AVMetadataItem>> id3;
    };
    static Result read(const std::string& hostPath, MediaContainer::Kind kind);
};
