// The Queue tab: sections by queue type, header, buttons and badge; deleting a row and
// removing the selected rows on the queue; the main thread going on while the queue is busy.
#include "QueueFixture.h"

#include <sqlite3.h>

#include "Device.h"
#include "DispatchSemaphore.h"
#include "NSPersistentStoreCoordinator.h"

namespace {
// Takes the section first although the factory below wants the row first, so row(5, 0) is the
// first row of the sixth section. Calls in these tests read in the order section, row.
std::shared_ptr<NSIndexPath> row(long section, long r) { return NSIndexPath::indexPathForRowInSection(r, section); }
}  // namespace

class QueueScreen : public QueueFixture {};

TEST_F(QueueScreen, AnEmptyQueueHasNoSectionsNoBadgeTheEmptyHeaderAndItsButtonsDisabled) {
    showTab(2);
    queue->viewWillAppear(false);
    EXPECT_EQ(queue->tableView()->numberOfSections(), 0);
    EXPECT_EQ(badge(), std::nullopt);
    EXPECT_EQ(queue->getHeaderText(), " The queue is currently empty. To add audio files here, use the Apps or Files tab.");
    auto header = std::dynamic_pointer_cast<UILabel>(queue->tableView()->tableHeaderView());
    // The cast gives null for a header that is not a UILabel, and the assertion then ends the test
    // before the pointer is used.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), queue->getHeaderText());
    auto import = queue->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(import);
    EXPECT_EQ(import->title(), "Import");
    EXPECT_FALSE(import->isEnabled());
    EXPECT_EQ(queue->tableView()->sectionIndexTitles(), std::nullopt);

    addQueued({{"one.mp3", 0, "A", 1}});
    queue->viewWillAppear(false);
    // This is still the pointer fetched before the file was queued, so the screen has to enable
    // that same bar item. Putting a new button in its place would leave this one disabled and fail
    // the check.
    EXPECT_TRUE(import->isEnabled());
    EXPECT_EQ(queue->getHeaderText(),
              " Double tap on an audio file in single selection mode to edit its details before importing.");
}

TEST_F(QueueScreen, TheBadgeCountsEveryQueuedFile) {
    struct Case {
        int files;
        std::optional<std::string> badge;
    };
    // Runs on across the cases: the first queues f0, the second adds f1 to f22 to reach 23. The
    // types go round from 0 to 4, so the 23 files lie in five sections, and a badge that counted
    // sections would show 5.
    int queued = 0;
    for (const auto& c : {Case{1, "1"}, Case{23, "23"}}) {
        std::vector<Queued> files;
        while (queued < c.files) {
            files.push_back({"f" + std::to_string(queued) + ".mp3", queued % 5, "A", queued});
            ++queued;
        }
        addQueued(files);
        EXPECT_EQ(badge(), c.badge);
    }
    // Deleting them all takes the badge away.
    showTab(2);
    queue->tableView()->setEditing(true);
    auto table = queue->tableView();
    // The whole selection is made before the removal starts, so the section and row numbers stay
    // valid throughout both loops.
    for (long s = 0; s < table->numberOfSections(); ++s)
        for (long r = 0; r < table->numberOfRowsInSection(s); ++r) table->selectRowAtIndexPathAnimatedScrollPosition(row(s, r), false, UITableViewScrollPositionNone);
    queue->removeSelectedTrovixFilesFromQueue();
    idle();
    EXPECT_EQ(badge(), std::nullopt);
}

TEST_F(QueueScreen, SectionsFollowTheTypeAndRowsTheAlbumTrackAndNameAStrayTypeIsTitledWithItsNumber) {
    addQueued({{"b.mp3", 1, "Live", 2},
               {"a.mp3", 1, "Live", 2},
               {"c.mp3", 1, "Live", 1},
               {"z.mp3", 1, "Abbey", 9},
               {"same.mp3", 0, "X", 1},
               {"same.mp3", 4, "X", 1},
               {"alert.mp3", 2, "X", 1},
               {"cast.mp3", 3, "X", 1},
               {"odd.mp3", 7, "X", 1}});
    showTab(2);
    // Types 0 to 4 each have a file here, so for them the section index equals the type. Type 7
    // has no title of its own and comes last, at index 5.
    EXPECT_EQ(sectionTitles(),
              (std::vector<std::string>{"iPod Library", "Ringtones", "Alert tones", "Podcasts", "Audiobooks", "7"}));
    // The sort keys apply in turn: Abbey comes before Live, in Live track 1 comes before track 2,
    // and on track 2 the name puts a.mp3 before b.mp3. They were inserted as b, a, c, z.
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"z.mp3", "c.mp3", "a.mp3", "b.mp3"}));
    EXPECT_EQ(rowNames(0), std::vector<std::string>{"same.mp3"});
    EXPECT_EQ(rowNames(4), std::vector<std::string>{"same.mp3"});
    EXPECT_EQ(badge(), "9");
    // The stray row can still be swiped away.
    EXPECT_EQ(queue->tableView()->swipeToDelete(row(5, 0)), "");
    idle();
    // odd.mp3 was the one row of its section, so the section goes with it: six titles become five
    // while nine files become eight.
    EXPECT_EQ(sectionTitles().size(), 5u);
    EXPECT_EQ(stored().size(), 8u);
    EXPECT_EQ(badge(), "8");
}

TEST_F(QueueScreen, ASwipeDeletesTheRowAtOnceAndAFailedSaveLeavesItDeletedInTheQueuesContextOnly) {
    addQueued({{"a.mp3", 0, "A", 1}, {"b.mp3", 0, "A", 2}, {"c.mp3", 0, "A", 3}});
    showTab(2);
    EXPECT_EQ(queue->tableView()->swipeToDelete(row(0, 1)), "");
    idle();
    // The number after the # is the queue type, which tells files of the same name in different
    // sections apart.
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"a.mp3#0", "c.mp3#0"}));
    EXPECT_EQ(rowNames(0), (std::vector<std::string>{"a.mp3", "c.mp3"}));
    EXPECT_EQ(badge(), "2");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(cdh->storeURL()->path()).c_str(), &other), SQLITE_OK);
    // A second connection takes SQLite's write lock on the store file. Readers can go on, but a
    // save by the coordinator finds the database busy and fails once its timeout has run out.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Shortens the wait for the lock so that the save fails quickly. The setting is static and
    // outlives this test, which is why it is put back to 5 below.
    NSPersistentStoreCoordinator::setBusyTimeout(0.05);
    EXPECT_EQ(queue->tableView()->swipeToDelete(row(0, 0)), "");
    idle();
    // The lock is given up only after idle(), when the save has been tried. Rolling back any
    // earlier could let the save succeed, and the failure would not be seen.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    NSPersistentStoreCoordinator::setBusyTimeout(5);
    EXPECT_EQ(log.count("error "), 1u);
    // The failed save leaves a.mp3 and c.mp3 in the store and in the table, while the badge
    // already counts one file because the row is gone from the queue's context.
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(rowNames(0).size(), 2u);
    EXPECT_EQ(badge(), "1");
}

TEST_F(QueueScreen, RemovingTheSelectedRowsShowsProgressThenSavesReloadsAndUncovers) {
    struct Case {
        int selected;
        std::vector<std::string> progress;
    };
    std::vector<std::string> of25;
    // Progress is reported for each of the first ten files and then at every tenth, so 25 files
    // give 1 to 10 and 20. There is no closing "25 of 25".
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}) of25.push_back("Removing files from queue\n" + std::to_string(n) + " of 25");
    std::vector<Queued> files;
    // Starting the names at 100 keeps them all at three digits, so they sort as text in the same
    // order as their track numbers.
    for (int i = 0; i < 30; ++i) files.push_back({"f" + std::to_string(100 + i) + ".mp3", 0, "A", i});
    addQueued(files);
    showTab(2);
    auto table = queue->tableView();
    // The empty selection runs first and must leave all 30 rows for the second case. It still
    // shows the overlay and its opening text, but reports no progress and saves nothing.
    for (const auto& c : {Case{0, {}}, Case{25, of25}}) {
        SCOPED_TRACE(c.selected);
        table->setEditing(true);
        for (long r = 0; r < c.selected; ++r) table->selectRowAtIndexPathAnimatedScrollPosition(row(0, r), false, UITableViewScrollPositionNone);
        queue->texts.clear();
        size_t saves = 0;
        auto observer = std::make_shared<NSObject>();
        // The block counts saves through a reference to a local of this loop pass, so the observer
        // has to be removed before the pass ends.
        NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const auto&) { ++saves; }, NSManagedObjectContextDidSaveNotification);
        queue->removeSelectedTrovixFilesFromQueue();
        // Checked before idle(), so the overlay must go up within the call itself and not when the
        // queue gets round to the work.
        EXPECT_TRUE(overlayShown(queue));
        idle();
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        std::vector<std::string> expected = {"Removing files from queue"};
        expected.insert(expected.end(), c.progress.begin(), c.progress.end());
        EXPECT_EQ(queue->texts, expected);
        EXPECT_FALSE(overlayShown(queue));
        // The 25 deletions share a single save; one save per file would give 25 here.
        EXPECT_EQ(saves, c.selected ? 1u : 0u);
    }
    EXPECT_EQ(stored().size(), 5u);
    EXPECT_EQ(table->numberOfRowsInSection(0), 5);
    EXPECT_EQ(badge(), "5");
}

TEST_F(QueueScreen, RemovalSkipsRecordsAlreadyGone) {
    addQueued({{"a.mp3", 0, "A", 1}, {"b.mp3", 0, "A", 2}, {"c.mp3", 0, "A", 3}});
    showTab(2);
    auto table = queue->tableView();
    table->setEditing(true);
    for (long r = 0; r < 3; ++r) table->selectRowAtIndexPathAnimatedScrollPosition(row(0, r), false, UITableViewScrollPositionNone);
    // b goes on the queue first (an import run taking it out, say).
    auto b = queue->coreDataHelper()->fetchedResultsController()->objectAtIndexPath(row(0, 1))->objectID();
    // This block enters the queue ahead of the removal, so b is gone by the time the removal
    // reaches it. It carries the object ID and looks the record up again, because a managed object
    // belongs to the context it came from.
    queue->queueProcessing()->async([this, b] {
        auto context = queue->coreDataHelperBackground()->managedObjectContext();
        context->deleteObject(context->existingObjectWithID(b, nullptr));
        queue->saveDataBackground();
    });
    queue->removeSelectedTrovixFilesFromQueue();
    idle();
    // The missing record must not stop the run: a and c, selected on either side of b, are still
    // deleted.
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(overlayShown(queue));
    EXPECT_EQ(log.count("Caught exception"), 0u);
}

TEST_F(QueueScreen, AppearingDuringABatchKeepsImportAndTheActionButtonDisabled) {
    addQueued({{"a.mp3", 0, "A", 1}});
    std::string path = "/var/mobile/Media/held.wav";
    // On iOS /var is a link to /private/var, so the file is written under the real path while the
    // app is handed the short one.
    device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
    auto hold = DispatchSemaphore::create(0);
    auto started = DispatchSemaphore::create(0);
    auto resumed = DispatchSemaphore::create(0);
    // Parks the batch at its one file. started tells the test that the worker has arrived, hold
    // keeps it there, and resumed tells that it has moved on. The hook refers to locals of this
    // test, so the test waits for resumed and idle() before it returns.
    queue->beforeItem = [&](const QueueTableViewController::QueueItem&) {
        started->signal();
        hold->wait();
        resumed->signal();
    };
    // Gives the screen a right-hand button, so that there is an action button whose state can be
    // checked.
    queue->navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemAction, queue, "showActionButtonMenu"));
    queue->addAudioFilesToQueueCallBack(NSArray::make({NSURL::fileURLWithPath(path)}), 0, folders);
    ASSERT_EQ(started->wait(10), 0);
    EXPECT_TRUE(queue->queueIsProcessing());
    queue->viewWillAppear(false);
    EXPECT_FALSE(queue->navigationItem()->leftBarButtonItem()->isEnabled());
    EXPECT_FALSE(queue->navigationItem()->rightBarButtonItem()->isEnabled());
    hold->signal();
    resumed->wait();
    idle();
    EXPECT_FALSE(queue->queueIsProcessing());
    // The buttons are worked out again when the view appears, so the end of the batch shows after
    // this call.
    queue->viewWillAppear(false);
    EXPECT_TRUE(queue->navigationItem()->leftBarButtonItem()->isEnabled());
    // The load screen up: disabled as well.
    showTab(2);
    // The second reason for a disabled Import button: no batch is running now, just the load
    // screen is up.
    queue->createLoadScreen();
    queue->viewWillAppear(false);
    EXPECT_FALSE(queue->navigationItem()->leftBarButtonItem()->isEnabled());
    queue->removeLoadScreen();
}

TEST_F(QueueScreen, TheMainLoopGoesOnWhileTheQueueIsHeldAndTheWorkFollowsOnceReleased) {
    addQueued({{"a.mp3", 0, "A", 1}, {"b.mp3", 0, "A", 2}, {"c.mp3", 0, "A", 3}, {"d.mp3", 0, "A", 4}});
    std::string path = "/var/mobile/Media/new.wav";
    device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
    showTab(2);
    auto table = queue->tableView();
    auto hold = DispatchSemaphore::create(0);
    auto resumed = DispatchSemaphore::create(0);
    // The block holds both semaphores by value, so they live as long as it does.
    queue->queueProcessing()->async([hold, resumed] {
        hold->wait();
        resumed->signal();
    });

    auto loop = NSRunLoop::main();
    bool fired = false;
    loop->addTimer(0.5, [&] { fired = true; });
    table->reloadData();
    EXPECT_EQ(table->swipeToDelete(row(0, 0)), "");
    table->setEditing(true);
    // Row 1 is still b.mp3, since the swipe's delete of a.mp3 is waiting behind the held block and
    // the table has not changed yet.
    table->selectRowAtIndexPathAnimatedScrollPosition(row(0, 1), false, UITableViewScrollPositionNone);
    queue->removeSelectedTrovixFilesFromQueue();
    handOff({NSURL::fileURLWithPath(path)}, 1, folders);
    // Moves the clock past the timer's 0.5, so the timer is due as soon as the loop runs.
    Clock::shared().advanceTo(Clock::shared().now() + 1.0);
    loop->runUntilIdle(0.3);   // never idle while the queue is held; the due work runs
    EXPECT_TRUE(fired);
    EXPECT_EQ(stored().size(), 4u);

    hold->signal();
    resumed->wait();
    idle();
    // The waiting work ran in full after the release: a.mp3 went by the swipe, b.mp3 by the
    // selection, and new.wav arrived with type 1.
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"c.mp3#0", "d.mp3#0", "new.wav#1"}));
    EXPECT_FALSE(overlayShown(queue));
    EXPECT_EQ(folders->texts.back(), "Added 1 file to queue\n\nSwitch to queue tab to import audio file.");
}

TEST_F(QueueScreen, TwoBatchesBackToBackWithTheQueueOnScreenBothEndWithTheirSummaries) {
    showTab(2);
    std::vector<id> first, second;
    for (int i = 0; i < 3; ++i) {
        std::string a = "/var/mobile/Media/one/" + std::to_string(i) + ".wav", b = "/var/mobile/Media/two/" + std::to_string(i) + ".wav";
        device.copyIn(TestDevice::fixture("tone.wav"), "/private" + a);
        device.copyIn(TestDevice::fixture("tone.wav"), "/private" + b);
        first.push_back(NSURL::fileURLWithPath(a));
        second.push_back(NSURL::fileURLWithPath(b));
    }
    // A second caller, so that each batch reports to its own screen and one summary cannot
    // overwrite the other.
    auto other = std::make_shared<CallingList>("FilesTableViewController");
    other->initWithTrovixApp(nullptr);
    handOff(first, 0, folders);
    // Handed over without waiting for the first batch, so the two overlap in the queue.
    handOff(second, 0, other);
    idle();
    EXPECT_EQ(folders->texts.back(), "Added 3 files to queue\n\nSwitch to queue tab to import audio files.");
    EXPECT_EQ(other->texts.back(), "Added 3 files to queue\n\nSwitch to queue tab to import audio files.");
    // Both folders hold 0.wav, 1.wav and 2.wav; files with equal names from different folders are
    // kept as separate records, 3 + 3 = 6.
    EXPECT_EQ(stored().size(), 6u);
    EXPECT_EQ(queue->tableView()->numberOfRowsInSection(0), 6);
    EXPECT_EQ(badge(), "6");
}
