#include "Gremlin.h"

#include <mutex>

#include "DispatchQueue.h"
#include "ImportRecord.h"
#include "NSError.h"
#include "NSString.h"

namespace {
struct State {
    std::mutex mutex;
    bool running = false;
    Gremlin::Answer answer = Gremlin::Answer::Success;
    std::vector<std::shared_ptr<GremlinImport>> imports;
};
State& state() {
    static State instance;
    return instance;
}

std::shared_ptr<DispatchQueue> answerQueue() {
    static const auto queue = DispatchQueue::createSerial("Gremlin");
    return queue;
}
}  // namespace

GremlinClass::GremlinClass() : Class("Gremlin", nullptr) {}

std::shared_ptr<GremlinImport> GremlinClass::importFileAtPathKindMetadataListener(
    const std::string& path, const std::string& kind, const std::shared_ptr<NSDictionary>& metadata, const std::weak_ptr<GremlinListener>& listener) {
    if (path.empty()) return nullptr;
    auto import = std::make_shared<GremlinImport>(path, metadata);
    Gremlin::Answer answer;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().imports.push_back(import);
        answer = state().answer;
    }
    size_t entry = ImportRecord::add("gremlin", kind, metadata ? metadata->stringForKey("title") : "", path, metadata);
    if (answer == Gremlin::Answer::Silence) return import;
    answerQueue()->async([import, listener, answer, entry] {
        auto target = listener.lock();
        if (answer == Gremlin::Answer::Success) {
            ImportRecord::answer(entry, "imported");
            if (target) target->gremlinImportWasSuccessful(import);
        } else {
            ImportRecord::answer(entry, "failed");
            if (target) target->gremlinImportDidFailWithError(import, NSError::make("GremlinErrorDomain", 1, "The import failed."));
        }
    });
    return import;
}

void Gremlin::start() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().running = true;
    state().answer = Answer::Success;
    state().imports.clear();
    ClassRegistry::registerClass(std::make_shared<GremlinClass>());
}

void Gremlin::stop() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().running = false;
    ClassRegistry::unregisterClass("Gremlin");
}

bool Gremlin::isRunning() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().running;
}

void Gremlin::setAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().answer = answer;
}

std::vector<std::shared_ptr<GremlinImport>> Gremlin::imports() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().imports;
}
