#include "JODeboxListener.h"

#include <mutex>

#include "ImportRecord.h"
#include "JODebox.h"
#include "MessagingCenterServer.h"
#include "NSArray.h"
#include "NSString.h"

namespace {
std::mutex listenerMutex;
std::unique_ptr<MessagingCenterServer>& server() {
    static std::unique_ptr<MessagingCenterServer> instance;
    return instance;
}

// Every import of the message is checked; one with a wrong key refuses the message.
bool keysValid(const std::shared_ptr<NSArray>& imports) {
    if (!imports || imports->count() == 0) return false;
    for (const auto& item : *imports) {
        auto dictionary = cast<NSDictionary>(item);
        if (!dictionary || dictionary->stringForKey("key") != JODebox::accessKey()) return false;
    }
    return true;
}

void record(const std::shared_ptr<NSArray>& imports, const std::optional<std::string>& answer) {
    if (!imports) return;
    for (const auto& item : *imports) {
        auto dictionary = cast<NSDictionary>(item);
        if (!dictionary) continue;
        auto shown = NSDictionary::make();
        shown->addEntriesFromDictionary(*dictionary);
        shown->setObject(NSString::make(dictionary->stringForKey("key") == JODebox::accessKey() ? "valid" : "invalid"), "key");
        auto metadata = cast<NSDictionary>(dictionary->objectForKey("metadata"));
        ImportRecord::add("jodebox", dictionary->stringForKey("mediaKind"),
                          metadata ? NSString::textOf(metadata->objectForKey("title")) : "", dictionary->stringForKey("path"),
                          shown, answer);
    }
}
}  // namespace

bool JODeboxListener::start(Behaviour behaviour, double lateBy) {
    stop();
    auto handler = [behaviour, lateBy](const std::string& message, const std::shared_ptr<NSDictionary>& userInfo) {
        MessagingCenterServer::Answer answer;
        if (message != JODebox::kMessageName && message != JODebox::kCastleMessageName) return answer;
        auto imports = userInfo ? cast<NSArray>(userInfo->objectForKey(JODebox::kImporterKey)) : nullptr;
        bool taken = behaviour != Behaviour::Refuse && keysValid(imports);
        std::string status = taken ? JODebox::kImported : JODebox::kRefused;
        bool direct = message == JODebox::kMessageName;
        if (behaviour == Behaviour::Silent) {
            if (direct) record(imports, std::nullopt);
            return answer;
        }
        if (direct) record(imports, status);
        answer.reply = NSDictionary::make({{JODebox::kStatusKey, NSString::make(status)}});
        if (behaviour == Behaviour::Late) answer.delay = lateBy;
        return answer;
    };
    auto started = MessagingCenterServer::start(JODebox::kCenterName, handler);
    std::lock_guard<std::mutex> lock(listenerMutex);
    server() = std::move(started);
    return server() != nullptr;
}

void JODeboxListener::stop() {
    std::unique_ptr<MessagingCenterServer> old;
    {
        std::lock_guard<std::mutex> lock(listenerMutex);
        old = std::move(server());
    }
}

bool JODeboxListener::isRunning() {
    std::lock_guard<std::mutex> lock(listenerMutex);
    return server() != nullptr;
}
