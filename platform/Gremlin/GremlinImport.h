#pragma once
// One file handed to Gremlin: its path and metadata dictionary.
#include <memory>
#include <string>

#include "NSDictionary.h"

class GremlinImport : public NSObject {
public:
    GremlinImport(std::string path, std::shared_ptr<NSDictionary> metadata)
        : path_(std::move(path)), metadata_(std::move(metadata)) {}
    const std::string& path() const { return path_; }
    std::shared_ptr<NSDictionary> metadata() const { return metadata_; }
    std::string className() const override { return "GremlinImport"; }

private:
    std::string path_;
    std::shared_ptr<NSDictionary> metadata_;
};
