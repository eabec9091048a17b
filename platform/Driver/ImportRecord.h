#pragma once
// The record "imports": every hand-over of an audio file that reached an importer stand-in (the
// download queue, JOCastle, the JODebox listener, Gremlin), in order, with the answer it got.
// An entry is {"route", "kind", "title", "file", "answer", "dictionary"}; "answer" is null until
// the importer answers ("imported", "refused" or "failed").
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "NSDictionary.h"

class ImportRecord {
public:
    // Makes the record readable ("imports", [] until the first entry).
    static void publish();
    // Adds an entry; its number, for answer(). The dictionary is shown as JSON, data as its
    // byte count.
    static size_t add(const std::string& route, const std::string& kind, const std::string& title, const std::string& file,
                      const std::shared_ptr<NSDictionary>& dictionary, std::optional<std::string> answer = std::nullopt);
    static void answer(size_t entry, const std::string& answer);
    static std::string json();
    static size_t count();
    // Forgets every entry (a test's start).
    static void clear();
};
