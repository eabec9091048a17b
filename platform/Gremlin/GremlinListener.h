#pragma once
// What Gremlin tells the one who handed it a file, once per import, on Gremlin's own queue.
#include <memory>

class GremlinImport;
class NSError;

class GremlinListener {
public:
    virtual ~GremlinListener() = default;
    virtual void gremlinImportWasSuccessful(const std::shared_ptr<GremlinImport>&) {}
    virtual void gremlinImportDidFailWithError(const std::shared_ptr<GremlinImport>&, const std::shared_ptr<NSError>&) {}
};
