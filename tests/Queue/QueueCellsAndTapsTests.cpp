// The queue's rows: text, detail, badge and thumbnail (asked for on the queue, put on the cell
// that shows the record), taps that play or open the editor, rows that vanish meanwhile.
#include "QueueFixture.h"

#include <atomic>

#include "Device.h"
#include "DispatchSemaphore.h"
#include "QueueEditTableViewController.h"

namespace {
// Takes the section first and the row second, the reverse of the factory it calls: row(0, 1) is
// the second row of the first section.
std::shared_ptr<NSIndexPath> row(long section, long r) { return NSIndexPath::indexPathForRowInSection(r, section); }

const char* const kPlaceholder6 = "/System/Library/Frameworks/MediaPlayer.framework/music-noartplaceholder@2x.png";
const char* const kPlaceholder5 = "/System/Library/Frameworks/MediaPlayer.framework/noartplaceholder@2x.png";
}  // namespace

class QueueCells : public QueueFixture {
protected:
    // Queued files of the given names under type 0, with the no-artwork flag where asked; each
    // file is a real WAV file.
    void queueFiles(const std::vector<std::pair<std::string, bool>>& files) {
        // The records belong to the background context, so they are made on its queue. onQueue
        // blocks the calling thread until the save is done; idle() has to come after the block,
        // since the main loop cannot run while that thread waits.
        onQueue([&](NSManagedObjectContext& context) {
            long track = 0;
            for (const auto& [name, noArt] : files) {
                // The file is copied under /private/var while the record names /var: on iOS the
                // second is a link to the first, so both mean the same file.
                device.copyIn(TestDevice::fixture("tone.wav"), "/private/var/mobile/Media/" + name);
                auto queued = context.insertNewObject<QueuedAudioFile>("QueuedAudioFile");
                queued->setFileName(name);
                queued->setFilePath(std::string("/var/mobile/Media"));
                queued->setQueueType(NSNumber::make(0));
                auto tag = context.insertNewObject<ID3Tag>("ID3Tag");
                tag->setTitle(name + " title");
                tag->setAlbum(std::string("A"));
                // Track numbers count up from 1 in the order of the argument, within one album,
                // because the tests look for file n at row n.
                tag->setTrackNumber(NSNumber::make(++track));
                // 65 seconds is what the badge test reads back as "1:05", one minute and five
                // seconds.
                tag->setApproxDuration(NSNumber::make(65.0));
                if (noArt) tag->setNoArtwork(NSNumber::make(true));
                queued->setId3tag(tag);
            }
            queue->saveDataBackground();
        });
        idle();
    }
    void placeholders() {
        apps.png(kPlaceholder6);
        apps.png(kPlaceholder5);
    }
    void setSystemVersion(const std::string& version) {
        // The plist has to be in place before the shared Device is told to load it, since that
        // load is what brings in the new version.
        device.writePlist("/System/Library/CoreServices/SystemVersion.plist",
                          "<dict><key>ProductName</key><string>iPhone OS</string><key>ProductVersion</key><string>" + version +
                              "</string></dict>");
        Device::shared().loadSystemVersion();
    }
    std::shared_ptr<UITableViewCell> cellAt(long section, long r) {
        // Cells exist for laid-out, visible rows; without this step a row just added or scrolled
        // to could give null.
        window->layoutIfNeeded();
        return queue->tableView()->cellForRowAtIndexPath(row(section, r));
    }
    static std::string imageOf(const std::shared_ptr<UITableViewCell>& cell) {
        // A null cell and a cell without an image both give "(none)", so a test that must tell
        // them apart asserts the cell first.
        auto image = cell ? cell->imageView()->image() : nullptr;
        return image ? image->sourcePath() : "(none)";
    }
};

TEST_F(QueueCells, ARowShowsNameTitleDurationAndTheNoArtworkPlaceholderOfItsSystemVersion) {
    struct Case {
        const char* version;
        bool placeholdersThere;
        std::string image;
    };
    // The cases share one store and one device. The files are queued in the first round and
    // reused, and the last case goes back to 10.3.3 so that nothing but the missing placeholder
    // files differs from the first.
    for (const auto& c : {Case{"10.3.3", true, kPlaceholder6}, Case{"5.1", true, kPlaceholder5}, Case{"10.3.3", false, "(none)"}}) {
        SCOPED_TRACE(std::string(c.version) + (c.placeholdersThere ? "" : " without placeholders"));
        setSystemVersion(c.version);
        // Both images are written for both versions, so the one shown tells which was chosen by
        // version, not which happened to exist.
        if (c.placeholdersThere) placeholders();
        else {
            // The earlier rounds left both images on the device; they must go, or this case would
            // repeat the first.
            std::remove(device.host(kPlaceholder6).c_str());
            std::remove(device.host(kPlaceholder5).c_str());
        }
        // The path follows the version even when no such file exists; in the third case it is
        // still the 10.3.3 path, and the cell alone ends up without an image.
        EXPECT_EQ(QueueTableViewController::pathForNoArtPlaceholder(), std::string(c.version) == "5.1" ? kPlaceholder5 : kPlaceholder6);
        if (stored().empty()) queueFiles({{"art.wav", false}, {"noart.wav", true}});
        showTab(2);
        // From the second round on the tab is already showing, with cells made for the previous
        // version; the reload makes the rows ask for their images again.
        queue->tableView()->reloadData();
        window->layoutIfNeeded();
        idle();
        auto plain = std::dynamic_pointer_cast<BadgedTableViewCell>(cellAt(0, 0));
        auto noArt = cellAt(0, 1);
        ASSERT_TRUE(plain);
        ASSERT_TRUE(noArt);
        EXPECT_EQ(plain->textLabel()->text(), "art.wav");
        EXPECT_EQ(plain->detailTextLabel()->text(), "art.wav title");
        EXPECT_EQ(plain->badgeText(), "1:05");
        EXPECT_EQ(imageOf(plain), "(none)");   // default artwork: no artwork file is made
        EXPECT_EQ(imageOf(noArt), c.image);
    }
}

TEST_F(QueueCells, AReusedCellNeverShowsAnotherRecordsImage) {
    placeholders();
    std::vector<std::pair<std::string, bool>> files;
    // Counting from 100 keeps three digits in each name, f100 to f139, so text order equals number
    // order. Rows 0, 3, 6 up to 39 carry the flag, 14 of the 40.
    for (int i = 0; i < 40; ++i) files.push_back({"f" + std::to_string(100 + i) + ".wav", i % 3 == 0});
    queueFiles(files);
    showTab(2);
    auto table = queue->tableView();
    table->reloadData();
    window->layoutIfNeeded();
    idle();
    // A flagged row is checked only once settled, because before that it may rightly be blank or
    // already filled. An unflagged row must be blank at both times: an image there could only be
    // left over from another record.
    auto check = [&](bool settled) {
        for (const auto& indexPath : table->indexPathsForVisibleRows()) {
            auto cell = table->cellForRowAtIndexPath(indexPath);
            bool noArt = (indexPath->row() % 3) == 0;
            SCOPED_TRACE(indexPath->row());
            if (noArt && settled) {
                EXPECT_EQ(imageOf(cell), kPlaceholder6);
            } else if (!noArt) {
                EXPECT_EQ(imageOf(cell), "(none)");
            }
        }
    };
    check(true);
    // The targets leave remainders 1, 2, 0 and 2 when divided by three, so flagged and unflagged
    // rows change places among the reused cells; the last jump goes back up to the start of the
    // list.
    for (long target : {13L, 26L, 39L, 2L}) {
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(row(0, target), UITableViewScrollPositionTop, false);
        window->layoutIfNeeded();
        check(false);   // before the queue has answered: nothing wrong on a reused cell
        idle();
        check(true);
    }
}

TEST_F(QueueCells, ThumbnailsWaitForAHeldQueueWithoutHoldingTheMainThread) {
    placeholders();
    queueFiles({{"a.wav", true}, {"b.wav", true}});
    auto hold = DispatchSemaphore::create(0), resumed = DispatchSemaphore::create(0);
    // The block sits on the queue until hold is signalled, so thumbnail requests line up behind
    // it. Both semaphores are captured by value, which keeps them alive as long as the block needs
    // them.
    queue->queueProcessing()->async([hold, resumed] {
        hold->wait();
        resumed->signal();
    });
    bool fired = false;
    NSRunLoop::main()->addTimer(0.1, [&] { fired = true; });
    showTab(2);
    window->layoutIfNeeded();
    // Moving the clock by 0.2 makes the 0.1 second timer due. It can fire only if the main thread
    // is free, which a row waiting for the held queue would prevent. The result of the next call
    // is not checked, as the queue is still busy.
    Clock::shared().advanceTo(Clock::shared().now() + 0.2);
    NSRunLoop::main()->runUntilIdle(0.2);
    EXPECT_TRUE(fired);
    EXPECT_EQ(cellAt(0, 0)->textLabel()->text(), "a.wav");
    EXPECT_EQ(imageOf(cellAt(0, 0)), "(none)");
    // Wait for the block to finish before idling, so that the requests behind it can run and hand
    // their images to the cells.
    hold->signal();
    resumed->wait();
    idle();
    EXPECT_EQ(imageOf(cellAt(0, 0)), kPlaceholder6);
    EXPECT_EQ(imageOf(cellAt(0, 1)), kPlaceholder6);
}

TEST_F(QueueCells, WhileARunHoldsTheQueueRowsThatHadTheirThumbnailKeepItAndAskTheQueueNothing) {
    placeholders();
    queueFiles({{"a.wav", true}, {"b.wav", true}});
    showTab(2);
    window->layoutIfNeeded();
    idle();
    ASSERT_EQ(imageOf(cellAt(0, 0)), kPlaceholder6);
    // A run holds the queue, waiting on the clock as an importer's wait does: nothing else is
    // in hand, so the process is idle.
    std::atomic<bool> release{false};
    auto resumed = DispatchSemaphore::create(0);
    queue->queueProcessing()->async([this, &release, resumed] {
        queue->setQueueIsProcessing(true);
        // The flag is written on the main thread and read here, hence atomic. The deadline lies
        // 1000 seconds ahead so that the flag, not the clock, ends the wait.
        Clock::shared().waitUntil([&] { return release.load(); }, Clock::shared().now() + 1000);
        queue->setQueueIsProcessing(false);
        resumed->signal();
    });
    ASSERT_TRUE(NSRunLoop::main()->runUntilIdle(5));
    // The run's saves reload the table: the rows show their thumbnails at once, and the process
    // stays idle (no request waits behind the run).
    int made = queue->thumbnailsMade;
    queue->tableView()->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(imageOf(cellAt(0, 0)), kPlaceholder6);
    EXPECT_EQ(imageOf(cellAt(0, 1)), kPlaceholder6);
    EXPECT_TRUE(NSRunLoop::main()->runUntilIdle(0.5));
    release = true;
    // Set the flag first, then notify, so that the waiting block finds it true when it looks
    // again.
    Clock::shared().notify();
    resumed->wait();
    idle();
    // Checked after the run has ended and the queue has drained: requests merely put off during
    // the run would have been counted by now.
    EXPECT_EQ(queue->thumbnailsMade, made);
    // After the run the rows ask again, and keep their thumbnails.
    queue->tableView()->reloadData();
    window->layoutIfNeeded();
    idle();
    // Two rows are visible and each asks once, hence two more.
    EXPECT_EQ(queue->thumbnailsMade, made + 2);
    EXPECT_EQ(imageOf(cellAt(0, 0)), kPlaceholder6);
}

TEST_F(QueueCells, TheQueueCannotBePulledToRefresh) {
    for (const char* version : {"10.3.3", "6.1"}) {
        SCOPED_TRACE(version);
        setSystemVersion(version);
        // A new screen is made for each version, after it is set; the fixture's own queue screen
        // was built before that.
        auto screen = std::make_shared<QueueTableViewController>();
        screen->initWithStyle(UITableViewStyleGrouped);
        screen->view();
        EXPECT_TRUE(screen->tableView()->refreshControls().empty());
        EXPECT_EQ(screen->refreshControl(), nullptr);
        if (screen->tableView()->pullToRefreshView()) {
            EXPECT_FALSE(screen->tableView()->showsPullToRefresh());
        }
        // TearDown unregisters the fixture's queue, not this local screen, whose address must not
        // stay with the centre once it is destroyed.
        NSNotificationCenter::defaultCenter()->removeObserver(screen.get());
    }
}

class QueueTaps : public QueueCells {
protected:
    std::shared_ptr<UIViewController> top() { return queueNavigation->topViewController(); }
    std::shared_ptr<NSURL> playing() {
        auto player = ContentTableViewController::sharedAudioPlayer();
        // A player that exists but has stopped counts as nothing playing, so null covers both
        // cases.
        return player && player->isPlaying() ? player->url() : nullptr;
    }
    void TearDown() override {
        // The player is shared beyond this test, so it is stopped before the base class runs the
        // loop and moves the clock.
        if (auto player = ContentTableViewController::sharedAudioPlayer()) player->stop();
        QueueCells::TearDown();
    }
};

TEST_F(QueueTaps, ASingleTapPlaysAfterTheWaitAndADoubleTapOpensTheEditorAndPlaysNothing) {
    queueFiles({{"a.wav", false}, {"b.wav", false}});
    showTab(2);
    auto table = queue->tableView();
    window->layoutIfNeeded();
    EXPECT_EQ(table->tapRow(row(0, 1)), "");
    // The two steps close in on the wait: nothing plays at 0.19 seconds, and at 0.21 the file
    // does.
    NSRunLoop::main()->advanceClock(0.19);
    EXPECT_EQ(playing(), nullptr);
    NSRunLoop::main()->advanceClock(0.02);
    ASSERT_TRUE(playing());
    EXPECT_EQ(playing()->path(), "/var/mobile/Media/b.wav");
    // Stopped here so that the null expected further down speaks for the double tap alone.
    ContentTableViewController::sharedAudioPlayer()->stop();

    // The clock does not move between the two taps, so the second falls within the wait of the
    // first. The later 0.5 seconds would bring out a single-tap action still pending.
    EXPECT_EQ(table->tapRow(row(0, 0)), "");
    EXPECT_EQ(table->tapRow(row(0, 0)), "");
    idle();
    NSRunLoop::main()->advanceClock(0.5);
    EXPECT_EQ(playing(), nullptr);
    auto editor = std::dynamic_pointer_cast<QueueEditTableViewController>(top());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->qTrovixFile());
    EXPECT_EQ(editor->queueProcessing(), queue->queueProcessing());
    auto helper = editor->coreDataHelperBackground();
    ASSERT_TRUE(helper);
    // The editor's record lives in this context, so its helper must use the same one, on the same
    // queue, for edits and saves to concern that record.
    EXPECT_EQ(helper->managedObjectContext(), queue->coreDataHelperBackground()->managedObjectContext());
    EXPECT_EQ(helper->entityName(), "QueuedAudioFile");
    std::string name;
    // The record is read on the queue that owns its context, and the name is carried out in a
    // plain string. Of the two queued files, the editor's helper fetches just one.
    onQueue([&](NSManagedObjectContext&) {
        name = editor->qTrovixFile()->fileName().value_or("");
        EXPECT_EQ(helper->fetchedResultsController()->numberOfFetchedObjects(), 1u);
    });
    EXPECT_EQ(name, "a.wav");
    EXPECT_EQ(queue->currentTapCount(), 0);
}

TEST_F(QueueTaps, RowsThatVanishBetweenTheTapAndItsActionDoNothing) {
    queueFiles({{"a.wav", false}, {"b.wav", false}});
    showTab(2);
    auto table = queue->tableView();
    window->layoutIfNeeded();
    // Deletes through the queue screen's own background context and saves there, so the table
    // learns of it as it would of other background changes.
    auto removeAll = [&] {
        onQueue([&](NSManagedObjectContext& context) {
            for (const auto& o : queue->coreDataHelperBackground()->fetchedResultsController()->fetchedObjects()) context.deleteObject(o);
            queue->saveDataBackground();
        });
    };
    EXPECT_EQ(table->tapRow(row(0, 1)), "");
    removeAll();
    idle();   // the list is fetched anew: no rows
    // The tap's wait ends now, when its index path points past the end of the list: the action has
    // to look the row up afresh and give up.
    NSRunLoop::main()->advanceClock(0.3);
    EXPECT_EQ(playing(), nullptr);
    EXPECT_EQ(queue->getURLFromIndexPath(row(0, 1)), nullptr);
    EXPECT_EQ(queue->currentTapCount(), 0);
    // An exception caught and logged on the way would leave the other checks satisfied, so the log
    // is searched too.
    EXPECT_EQ(log.count("Caught exception"), 0u);
}

TEST_F(QueueTaps, ADoubleTapWhileTheQueueIsHeldOpensOneEditorOnceReleased) {
    queueFiles({{"a.wav", false}});
    showTab(2);
    auto table = queue->tableView();
    window->layoutIfNeeded();
    auto hold = DispatchSemaphore::create(0), resumed = DispatchSemaphore::create(0);
    queue->queueProcessing()->async([hold, resumed] {
        hold->wait();
        resumed->signal();
    });
    // Four taps, two full double taps, all before the queue can answer the first.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table->tapRow(row(0, 0)), "");
        EXPECT_EQ(table->tapRow(row(0, 0)), "");
    }
    NSRunLoop::main()->runUntilIdle(0.2);
    EXPECT_EQ(top(), queue);
    hold->signal();
    resumed->wait();
    idle();
    EXPECT_TRUE(std::dynamic_pointer_cast<QueueEditTableViewController>(top()));
    // The queue screen plus one editor make 2; an editor for each double tap would make 3.
    EXPECT_EQ(queueNavigation->viewControllers().size(), 2u);
}
