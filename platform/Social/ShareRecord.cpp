/*
 * Keeps one process-wide list of shown sheets and hands it out as JSON. An entry's number is its
 * index, so entries are only appended, and noteAnswered() later fills in the one noteShown()
 * numbered. One mutex guards the list throughout.
 */
#include "ShareRecord.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "ScreenRecords.h"

namespace {
struct Share {
    std::string service, text;
    std::optional<std::string> result;
};
std::mutex sharesMutex;
std::vector<Share>& shares() {
    static std::vector<Share> list;
    return list;
}
void provide() {
    static std::once_flag once;
    // Registered once, on the first sheet shown, and before sharesMutex is taken, because json()
    // locks that same non-recursive mutex.
    std::call_once(once, [] { ScreenRecords::setProvider("shares", [] { return ShareRecord::json(); }); });
}
}  // namespace

long ShareRecord::noteShown(const std::string& service, const std::string& text) {
    provide();
    std::lock_guard<std::mutex> lock(sharesMutex);
    shares().push_back({service, text, std::nullopt});
    // The first entry gets 0, which leaves negative numbers free to mean "not shown".
    return static_cast<long>(shares().size()) - 1;
}

void ShareRecord::noteAnswered(long entry, const std::string& text, const std::string& result) {
    std::lock_guard<std::mutex> lock(sharesMutex);
    // A sheet answered before it appeared passes -1 and leaves no trace.
    if (entry < 0 || entry >= static_cast<long>(shares().size())) return;
    auto& share = shares()[static_cast<size_t>(entry)];
    share.text = text;
    share.result = result;
}

std::string ShareRecord::json() {
    std::lock_guard<std::mutex> lock(sharesMutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& share : shares()) {
        nlohmann::json s;
        s["service"] = share.service;
        s["text"] = share.text;
        s["result"] = share.result ? nlohmann::json(*share.result) : nlohmann::json(nullptr);
        list.push_back(s);
    }
    return list.dump();
}

void ShareRecord::reset() {
    std::lock_guard<std::mutex> lock(sharesMutex);
    shares().clear();
}
