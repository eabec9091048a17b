#pragma once
// The Gremlin importer. Its class ("Gremlin") is known by name only while the importer runs
// (start); it takes a file with its metadata dictionary and a listener, records the hand-over
// and answers the listener once, on its own serial queue: success, or an error when asked to
// fail; when asked to be silent it never answers.
#include <memory>
#include <string>
#include <vector>

#include "ClassRegistry.h"
#include "GremlinImport.h"
#include "GremlinListener.h"

class GremlinClass : public Class {
public:
    GremlinClass();
    // Takes a file of a kind ("song", "ringtone", ...) with its metadata; the import made for it,
    // nil when the path is empty.
    virtual std::shared_ptr<GremlinImport> importFileAtPathKindMetadataListener(const std::string& path, const std::string& kind,
                                                                              const std::shared_ptr<NSDictionary>& metadata,
                                                                              const std::weak_ptr<GremlinListener>& listener);
};

class Gremlin {
public:
    enum class Answer { Success, Failure, Silence };
    static void start();
    static void stop();
    static bool isRunning();
    static void setAnswer(Answer answer);
    // Every import handed over since the start, in order.
    static std::vector<std::shared_ptr<GremlinImport>> imports();
};
