// The Gremlin stand-in: known by name only while started, answers each import once on its own
// queue, as asked.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "Clock.h"
#include "Gremlin.h"
#include "ImportRecord.h"
#include "NSError.h"
#include "NSString.h"
#include "NSThread.h"

namespace {
struct Listener : GremlinListener {
    std::atomic<int> successes{0}, failures{0};
    std::atomic<bool> onMainThread{false};
    void gremlinImportWasSuccessful(const std::shared_ptr<GremlinImport>&) override {
        onMainThread = onMainThread || NSThread::isMainThread();
        ++successes;
        Clock::shared().notify();
    }
    void gremlinImportDidFailWithError(const std::shared_ptr<GremlinImport>&, const std::shared_ptr<NSError>& error) override {
        if (error) ++failures;
        Clock::shared().notify();
    }
    int answers() const { return successes + failures; }
};

std::shared_ptr<GremlinClass> gremlin() { return cast<GremlinClass>(NSClassFromString("Gremlin")); }
}  // namespace

TEST(Gremlin, AnswersEachImportOnceAsAsked) {
    EXPECT_FALSE(gremlin());
    Gremlin::start();
    ImportRecord::clear();
    ASSERT_TRUE(gremlin());
    auto listener = std::make_shared<Listener>();
    struct Case {
        Gremlin::Answer answer;
        int successes, failures;
        nlohmann::json recorded;
    } cases[] = {
        {Gremlin::Answer::Success, 1, 0, "imported"},
        {Gremlin::Answer::Failure, 1, 1, "failed"},
        {Gremlin::Answer::Silence, 1, 1, nullptr},
    };
    for (auto& c : cases) {
        Gremlin::setAnswer(c.answer);
        auto import = gremlin()->importFileAtPathKindMetadataListener(
            "/tmp/a.mp3", "song", NSDictionary::make({{"title", NSString::make("A")}}), listener);
        ASSERT_TRUE(import);
        Clock::shared().waitUntil([&] { return listener->successes == c.successes && listener->failures == c.failures; },
                                  Clock::shared().now() + 5);
        EXPECT_EQ(listener->successes.load(), c.successes);
        EXPECT_EQ(listener->failures.load(), c.failures);
        auto entry = nlohmann::json::parse(ImportRecord::json()).back();
        EXPECT_EQ(entry["route"], "gremlin");
        EXPECT_EQ(entry["kind"], "song");
        EXPECT_EQ(entry["file"], "/tmp/a.mp3");
        EXPECT_EQ(entry["answer"], c.recorded);
    }
    EXPECT_FALSE(listener->onMainThread.load());
    EXPECT_EQ(Gremlin::imports().size(), 3u);
    EXPECT_FALSE(gremlin()->importFileAtPathKindMetadataListener("", "song", nullptr, listener));
    Gremlin::stop();
    EXPECT_FALSE(gremlin());
}
