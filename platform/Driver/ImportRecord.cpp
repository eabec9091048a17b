/*
 * Keeps one process-wide list of JSON entries and serves it as text to ScreenRecords under the
 * name "imports". add turns its arguments into an entry and returns the index, which answer later
 * uses to fill in the result. One mutex guards the list for adding, answering, reading and
 * clearing. Indexes hold until clear, after which they may name nothing or a newer entry.
 */
#include "ImportRecord.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "NSArray.h"
#include "NSData.h"
#include "NSDate.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSURL.h"
#include "ScreenRecords.h"

namespace {
std::mutex recordMutex;
// Callers hold recordMutex for as long as they use the reference.
std::vector<nlohmann::json>& entries() {
    static std::vector<nlohmann::json> list;
    return list;
}

nlohmann::json toJSON(const id& object) {
    if (!object) return nullptr;
    if (auto text = cast<NSString>(object)) return text->string();
    if (auto number = cast<NSNumber>(object)) {
        // Keeping the number's kind makes a flag show as true rather than 1.
        switch (number->kind()) {
        case NSNumber::Kind::Bool: return number->boolValue();
        case NSNumber::Kind::Real: return number->doubleValue();
        default: return number->longLongValue();
        }
    }
    if (auto data = cast<NSData>(object)) return data->length();
    if (auto url = cast<NSURL>(object)) return url->absoluteString();
    if (auto date = cast<NSDate>(object)) return date->timeIntervalSince1970();
    if (auto array = cast<NSArray>(object)) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& item : *array) list.push_back(toJSON(item));
        return list;
    }
    if (auto dictionary = cast<NSDictionary>(object)) {
        nlohmann::json map = nlohmann::json::object();
        for (const auto& key : dictionary->allKeys()) map[key] = toJSON(dictionary->objectForKey(key));
        return map;
    }
    // Any other class is shown by its description, so no object is dropped.
    return object->description();
}

void provide() {
    // publish and add both come here, and the provider is registered once however often they do.
    static std::once_flag once;
    std::call_once(once, [] { ScreenRecords::setProvider("imports", [] { return ImportRecord::json(); }); });
}
}  // namespace

void ImportRecord::publish() { provide(); }

size_t ImportRecord::add(const std::string& route, const std::string& kind, const std::string& title, const std::string& file,
                         const std::shared_ptr<NSDictionary>& dictionary, std::optional<std::string> answer) {
    nlohmann::json entry;
    entry["route"] = route;
    entry["kind"] = kind;
    entry["title"] = title;
    entry["file"] = file;
    entry["answer"] = answer ? nlohmann::json(*answer) : nlohmann::json(nullptr);
    entry["dictionary"] = toJSON(dictionary);
    provide();
    // The entry is built before the lock, which then covers both the push and the index, so
    // another thread cannot slip in between.
    std::lock_guard<std::mutex> lock(recordMutex);
    entries().push_back(std::move(entry));
    return entries().size() - 1;
}

void ImportRecord::answer(size_t entry, const std::string& answer) {
    std::lock_guard<std::mutex> lock(recordMutex);
    // An unknown index, such as one from before clear, is ignored.
    if (entry < entries().size()) entries()[entry]["answer"] = answer;
}

std::string ImportRecord::json() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return nlohmann::json(entries()).dump();
}

size_t ImportRecord::count() {
    std::lock_guard<std::mutex> lock(recordMutex);
    return entries().size();
}

void ImportRecord::clear() {
    std::lock_guard<std::mutex> lock(recordMutex);
    entries().clear();
}
