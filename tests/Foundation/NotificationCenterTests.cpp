/*
 * Exercises NSNotificationCenter through centers that live on the test's stack, and in the last
 * test through the process-wide default center. Handlers are lambdas that write into locals of the
 * test, and a post has called its handlers by the time it returns, so the locals can be checked
 * right after it. Observers are shared objects whose lifetime counts: a registration falls silent
 * once its observer is destroyed. The last test forks, and the parent judges the child by its exit
 * status and by what it wrote to stderr.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "NSNotificationCenter.h"
#include "NSString.h"
#include "NSThread.h"

namespace {
// Adds nothing to NSObject: the tests need only an identity to remove by and a lifetime to end.
struct Observer : NSObject {};
}  // namespace

TEST(NotificationCenter, DeliversByNameAndSenderInTheOrderObserversWereAdded) {
    NSNotificationCenter center;
    auto first = std::make_shared<Observer>();
    auto second = std::make_shared<Observer>();
    auto sender = NSStr("ringtoneDurationValue");
    std::vector<std::string> heard;
    center.addObserver(first, [&](const auto& n) { heard.push_back("first " + n->name()); }, "kAppSettingChanged");
    // The extra argument narrows this entry to posts whose object is `sender`, so the second post
    // passes it by.
    center.addObserver(second, [&](const auto& n) { heard.push_back("second " + n->name()); }, "kAppSettingChanged", sender);
    center.addObserver(second, [&](const auto& n) { heard.push_back("any " + n->name()); }, "");

    center.postNotificationName("kAppSettingChanged", sender,
                                NSDictionary::make({{"ringtoneDurationValue", NSStr("Full length")}}));
    center.postNotificationName("kAppSettingChanged", NSStr("other sender"));
    center.postNotificationName("Unrelated", nullptr);
    // Three posts make six calls: three for the first, two for the second because its object is
    // another one, and one for "Unrelated". Within a post the order is that of registration, so
    // the entry with the sender filter gets no precedence.
    EXPECT_EQ(heard, (std::vector<std::string>{"first kAppSettingChanged", "second kAppSettingChanged", "any kAppSettingChanged",
                                               "first kAppSettingChanged", "any kAppSettingChanged", "any Unrelated"}));
}

TEST(NotificationCenter, UserInfoAndObjectArriveAsPosted) {
    NSNotificationCenter center;
    auto observer = std::make_shared<Observer>();
    std::shared_ptr<NSNotification> got;
    center.addObserver(observer, [&](const auto& n) { got = n; }, "kAppSettingChanged");
    auto key = NSStr("useGremlin");
    center.postNotificationName("kAppSettingChanged", key, NSDictionary::make({{"useGremlin", NSStr("YES")}}));
    // Stops the test here on a null pointer, since the next checks dereference it. Copying the
    // pointer in the handler keeps the notification alive after the post.
    ASSERT_TRUE(got);
    // Compares pointers: the very object that was posted must arrive, not an equal copy.
    EXPECT_EQ(got->object(), key);
    EXPECT_EQ(got->userInfo()->stringForKey("useGremlin"), "YES");
}

TEST(NotificationCenter, RemovedAndVanishedObserversHearNothing) {
    NSNotificationCenter center;
    auto kept = std::make_shared<Observer>();
    auto removedByName = std::make_shared<Observer>();
    auto vanished = std::make_shared<Observer>();
    int keptCount = 0, removedCount = 0, vanishedCount = 0, blockCount = 0;
    center.addObserver(kept, [&](const auto&) { ++keptCount; }, "A");
    center.addObserver(removedByName, [&](const auto&) { ++removedCount; }, "A");
    center.addObserver(removedByName, [&](const auto&) { ++removedCount; }, "B");
    center.addObserver(vanished, [&](const auto&) { ++vanishedCount; }, "A");
    uint64_t token = center.addObserver(nullptr, [&](const auto&) { ++blockCount; }, "A");   // a handler without observer

    // Takes away only this observer's "A" entry; its "B" entry must survive the call.
    center.removeObserver(removedByName.get(), "A");
    // Drops the test's only reference without telling the center. The count of 0 below shows that
    // the entry goes quiet with no removeObserver call.
    vanished.reset();
    center.postNotificationName("A", nullptr);
    center.postNotificationName("B", nullptr);
    EXPECT_EQ(keptCount, 1);
    EXPECT_EQ(removedCount, 1);   // only "B" is still observed
    EXPECT_EQ(vanishedCount, 0);
    EXPECT_EQ(blockCount, 1);
    // With no observer to name, the entry is removed by the token its registration returned.
    center.removeObserverToken(token);
    // Without a name, what is left of this observer goes, here the "B" entry, so the second round
    // leaves removedCount at 1.
    center.removeObserver(removedByName.get());
    center.postNotificationName("A", nullptr);
    center.postNotificationName("B", nullptr);
    EXPECT_EQ(keptCount, 2);
    EXPECT_EQ(removedCount, 1);
    EXPECT_EQ(blockCount, 1);
}

TEST(NotificationCenter, AnObserverRemovedByAnEarlierHandlerHearsNoMore) {
    NSNotificationCenter center;
    auto first = std::make_shared<Observer>();
    auto second = std::make_shared<Observer>();
    int secondCount = 0;
    // This removal happens in the middle of a post. The center must therefore accept calls from
    // inside a handler without locking itself out, and must not call an entry merely because it
    // was registered when the post began.
    center.addObserver(first, [&](const auto&) { center.removeObserver(second.get()); }, "A");
    center.addObserver(second, [&](const auto&) { ++secondCount; }, "A");
    center.postNotificationName("A", nullptr);
    EXPECT_EQ(secondCount, 0);
}

TEST(NotificationCenter, DeliveryIsOnThePostingThread) {
    NSNotificationCenter center;
    auto observer = std::make_shared<Observer>();
    // Both ids are written on the posting thread and read after join(), which orders the accesses,
    // so they need no lock.
    std::thread::id heardOn;
    center.addObserver(observer, [&](const auto&) { heardOn = std::this_thread::get_id(); }, "NSManagedObjectContextDidSaveNotification");
    std::thread::id postedOn;
    std::thread([&] {
        postedOn = std::this_thread::get_id();
        center.postNotificationName("NSManagedObjectContextDidSaveNotification", nullptr);
    }).join();
    EXPECT_EQ(heardOn, postedOn);
    EXPECT_NE(heardOn, std::this_thread::get_id());
}

// An observer that leaves while the process exits still finds the default center: a screen
// torn down at exit (held by another static, or by a thread still at work) removes itself from
// it. (The sanitizers report the use after free, and a normal build may corrupt its heap; the
// exit itself may end the process first, so the test reads what the child wrote.)
TEST(NotificationCenter, AnObserverLeavingWhileTheProcessExitsFindsTheDefaultCenter) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child sends its stderr into the pipe for the parent to read. It has to end in std::exit:
    // returning from here would let it run the remaining tests as a second copy of the program.
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 2);
        auto observer = std::make_shared<Observer>();
        NSNotificationCenter::defaultCenter()->addObserver(observer, [](const auto&) {}, "kAppSettingChanged");
        std::atomic<bool> started{false};
        // The thread holds its own reference to the observer. `started` is captured by reference,
        // which works because std::exit does not unwind this stack frame.
        std::thread([&started, observer] {
            started = true;
            for (;;) {
                NSNotificationCenter::defaultCenter()->addObserver(observer, [](const auto&) {}, "kAppSettingChanged");
                NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
            }
        }).detach();
        while (!started) std::this_thread::yield();
        // Static destructors run here while the detached thread keeps adding and removing, which
        // is the overlap under test.
        std::exit(0);
    }
    ::close(pipeEnds[1]);
    // Reading ends when the last write end is closed: the parent's copy just above, the child's
    // when it exits. Draining the pipe before waitpid also keeps a long report from filling it and
    // blocking the child.
    std::string written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) written.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(written.find("ERROR:"), std::string::npos) << written;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
