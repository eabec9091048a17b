/*
 * Checks the queue's badge after a launch and what the delegate tells the playing screens when the
 * app is left. Playback calls are recorded by two controllers that override pause and stop and
 * append to one shared list, so a comparison covers the order across both screens as well as the
 * calls. That list outlives a test, so it is cleared once the set-up is done and before the event
 * under test.
 */
#include <gtest/gtest.h>

#include "AppsTableViewController.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "NSEntityDescription.h"
#include "NSNumber.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "ShellHarness.h"

namespace {
// Files left in the queue by an earlier run, saved in the app's store.
void queueFiles(const TestDevice& device, int count) {
    // The app has not started yet, so the store folder that its start-up would make has to be made
    // here.
    device.mkdirs("/private/var/mobile/Library/Caches/com.velmora.plus");
    auto helper = CoreDataHelper::make();
    helper->setInitialDirectoryPath();
    auto context = helper->managedObjectContext();
    // ASSERT macros return from the function they stand in, which is why this helper returns
    // nothing.
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < count; ++i) {
        auto file = std::dynamic_pointer_cast<QueuedAudioFile>(
            NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext("QueuedAudioFile", context));
        ASSERT_NE(file, nullptr);
        file->setFileName("song" + std::to_string(i) + ".mp3");
        file->setFilePath("/var/mobile/Media");
        // Spreads the files over the queue types 0 to 4: of 23 files, types 0 to 2 get five each
        // and types 3 and 4 get four. The badge must count across the types.
        file->setQueueType(NSNumber::make(i % 5));
    }
    std::shared_ptr<NSError> error;
    ASSERT_TRUE(context->save(&error));
}

// Lists that note what they are told about playback, in one shared order.
std::vector<std::string> told;

class NotingList : public ContentTableViewController {
public:
    void pauseActiveSoundFile() override { told.push_back("list pause"); }
    void stopSoundFile() override { told.push_back("list stop"); }
};

class NotingQueue : public QueueTableViewController {
public:
    void pauseActiveSoundFile() override { told.push_back("queue pause"); }
    void stopSoundFile() override { told.push_back("queue stop"); }
};
}  // namespace

TEST(Lifecycle, TheQueueBadgeShowsTheFilesLeftFromTheLastRun) {
    struct Case {
        int queued;
        nlohmann::json badge;
    };
    // An empty queue shows no badge at all, which the JSON gives as null, not as "0".
    for (const auto& c : std::vector<Case>{{0, nullptr}, {1, "1"}, {23, "23"}}) {
        SCOPED_TRACE(c.queued);
        ShellHarness shell;
        // Filled before the launch, so that the badge comes from what start-up reads in the store.
        queueFiles(shell.device(), c.queued);
        shell.launch();
        auto items = shell.show()["tabs"]["items"];
        EXPECT_EQ(items[2]["badge"], c.badge);
        for (size_t i : {0u, 1u, 3u}) EXPECT_TRUE(items[i]["badge"].is_null());
    }
}

TEST(Lifecycle, LeavingTheAppStopsPlaybackInTheOpenListAndInTheQueue) {
    struct Case {
        std::string name;
        bool listOpen;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"a file list open", true, {"list pause", "list stop", "queue pause", "queue stop"}},
        {"no file list open", false, {"queue pause", "queue stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShellHarness shell;
        auto delegate = shell.launch();
        if (c.listOpen) delegate->appsTableViewController()->setContentTableViewController(std::make_shared<NotingList>());
        auto queue = delegate->queue();
        delegate->setQueue(std::make_shared<NotingQueue>());
        // Cleared once both noting controllers are in place, so that only the calls made by
        // resigning are compared.
        told.clear();
        ASSERT_EQ(shell.run("resign"), "");
        EXPECT_EQ(told, c.expected);
        // The launched queue goes back before the harness takes the app down.
        delegate->setQueue(queue);
    }
}

TEST(Lifecycle, OtherLifecycleEventsChangeNothing) {
    ShellHarness shell;
    auto delegate = shell.launch();
    delegate->appsTableViewController()->setContentTableViewController(std::make_shared<NotingList>());
    // Taken after the list is set, so that the later comparison sees only what the four events
    // did.
    auto screen = shell.show();
    told.clear();
    auto app = UIApplication::sharedApplication();
    delegate->applicationDidEnterBackground(app.get());
    delegate->applicationWillEnterForeground(app.get());
    delegate->applicationDidBecomeActive(app.get());
    delegate->applicationWillTerminate(app.get());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(shell.show(), screen);
}
