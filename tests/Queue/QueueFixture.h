/*
 * Builds a working queue screen over a store on the test device before each test and winds it down
 * afterwards. Records go in either through the main context, followed by a save, or through the
 * background context on the screen's own queue. Tests then drive the screen by taps or hand-offs
 * and read the outcome from the table, from its fetched list or from the store. Between an action
 * and its check comes idle(), since background work reaches the table only when the main loop
 * runs. The two screen subclasses record what passes through them and then go on to the real code,
 * except where a test supplies its own tag reader.
 */
#pragma once
// The queue screen as start-up makes it (list helper on the shared store, background helper on
// its queue), in a tab beside a calling file list, on a test device with apps and their files.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AudioApp.h"
#include "AudioFile.h"
#include "ContentTableViewController.h"
#include "CoreData.h"
#include "CoreDataHelper.h"
#include "DeviceApps.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "LogCapture.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "TestDevice.h"
#include "UIKit.h"

// The queue screen with the batch's seams open to a test.
class SeamQueue : public QueueTableViewController {
public:
    // Left empty, this hook does nothing; when set, it is called with each item just before that
    // item is located.
    std::function<void(const QueueItem&)> beforeItem;
    // When set, this replaces the reading of tags altogether; when empty, the real reading is
    // used.
    std::function<std::shared_ptr<ID3Tag>(const std::shared_ptr<NSURL>&)> readTag;
    // Lets a readTag function fall back on the real reading. Going through the virtual method
    // instead would lead straight back into readTag and recurse without end.
    std::shared_ptr<ID3Tag> baseReadTag(const std::shared_ptr<NSURL>& url) { return QueueTableViewController::readTagOfFileAtURL(url); }
    void addTextToLoadScreen(const std::string& text) override {
        texts.push_back(text);
        QueueTableViewController::addTextToLoadScreen(text);
    }
    std::vector<std::string> texts;
    // Atomic because it is raised on the processing queue and read from the test's thread.
    std::atomic<int> thumbnailsMade{0};

protected:
    std::optional<std::string> thumbnailPathOnQueue(const std::shared_ptr<NSManagedObjectID>& objectID) override {
        // Counts requests, not images: a request that yields no path counts as well.
        ++thumbnailsMade;
        return QueueTableViewController::thumbnailPathOnQueue(objectID);
    }
    LocatedItem locateQueueItem(const QueueItem& item, const std::shared_ptr<NSManagedObject>& record,
                                const std::shared_ptr<ContentTableViewController>& callBack) override {
        // The hook comes before the lookup, so a test can change or remove the item's file or
        // record at the last moment and see how the batch copes.
        if (beforeItem) beforeItem(item);
        return QueueTableViewController::locateQueueItem(item, record, callBack);
    }
    std::shared_ptr<ID3Tag> readTagOfFileAtURL(const std::shared_ptr<NSURL>& url) override {
        return readTag ? readTag(url) : QueueTableViewController::readTagOfFileAtURL(url);
    }
};

// A calling list that keeps every text its load screen showed. It answers to the class name it
// is given: "ContentTableViewController" (an app's file list) or another (a folder list).
class CallingList : public ContentTableViewController {
public:
    explicit CallingList(std::string name = "ContentTableViewController") : name_(std::move(name)) {}
    void addTextToLoadScreen(const std::string& text) override {
        texts.push_back(text);
        ContentTableViewController::addTextToLoadScreen(text);
    }
    std::string className() const override { return name_; }
    std::vector<std::string> texts;

private:
    std::string name_;
};

class QueueFixture : public ::testing::Test {
protected:
    static constexpr const char* kStoreFolder = "/var/mobile/Library/Caches/com.velmora.plus";

    void SetUp() override {
        // The order matters from here: the folder before the helper that keeps its store there,
        // and the helper before the queue screen that takes its list from it.
        device.mkdirs(kStoreFolder);
        cdh = CoreDataHelper::make();
        cdh->setInitialDirectoryPath();
        // Called for its effect, not its result: the shared context is to be there before the
        // queue screen is set up from the helper.
        cdh->managedObjectContext();
        queue = std::make_shared<SeamQueue>();
        queue->initWithStyle(UITableViewStyleGrouped);
        queue->setUpListHelperFrom(cdh);
        list = std::make_shared<CallingList>();
        list->initWithTrovixApp(nullptr);
        folders = std::make_shared<CallingList>("FilesTableViewController");
        folders->initWithTrovixApp(nullptr);
        window = UIWindow::make(UIScreen::mainScreen()->bounds());
        tabs = std::make_shared<UITabBarController>();
        tabs->init();
        queueNavigation = UINavigationController::make(queue);
        // Fixes the tab numbers used by showTab: 0 is the file list, 1 the folder list, 2 the
        // queue.
        tabs->setViewControllers({UINavigationController::make(list), UINavigationController::make(folders), queueNavigation});
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        queue->setTabbarBadge(true);
        // Start-up work is drained here, so a test begins with nothing pending.
        idle();
    }
    void TearDown() override {
        // Outstanding work finishes first, then ten seconds of clock let delayed actions come due
        // while the screens still exist. The queue is unregistered last, before its address
        // becomes invalid.
        idle();
        NSRunLoop::main()->advanceClock(10);
        NSNotificationCenter::defaultCenter()->removeObserver(queue.get());
    }

    // A failed ASSERT leaves only this function: the failure is recorded, but the calling test
    // carries on.
    static void idle() { ASSERT_TRUE(NSRunLoop::main()->runUntilIdle()); }
    void showTab(long index) {
        tabs->setSelectedIndex(index);
        // Lays the tab out at once, so its cells exist when the call returns.
        window->layoutIfNeeded();
    }

    // A user app (files beside its .app) and its record in the shared store.
    std::shared_ptr<AudioApp> addApp(const std::string& uuid, const std::string& name, const std::string& identifier,
                                     const std::string& metadataPlist = "") {
        std::string bundle = apps.userApp(uuid, name, identifier);
        if (!metadataPlist.empty()) device.write(appFolder(uuid) + "/iTunesMetadata.plist", metadataPlist);
        // The record goes into the main context unsaved; other contexts cannot find it until
        // saveCatalogue() has run.
        auto context = cdh->managedObjectContext();
        auto app = context->insertNewObject<AudioApp>("AudioApp");
        app->setAppName(name);
        app->setBundleID(identifier);
        return app;
    }
    static std::string appFolder(const std::string& uuid) { return "/private/var/containers/Bundle/Application/" + uuid; }
    // A catalogued WAV file beside the app's bundle, with a tag unless told otherwise.
    std::shared_ptr<AudioFile> addFile(const std::shared_ptr<AudioApp>& app, const std::string& uuid, const std::string& name,
                                       bool tagged = true) {
        device.copyIn(TestDevice::fixture("tone.wav"), appFolder(uuid) + "/" + name);
        auto context = cdh->managedObjectContext();
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(name);
        file->setFileRelativePath(std::string(""));
        file->setLocationType(NSNumber::make(1));
        // An untagged file has no ID3Tag record at all, rather than one with blank fields.
        if (tagged) {
            auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
            tag->setTitle(name + " title");
            tag->setApproxDuration(NSNumber::make(3.0));
            file->setId3tag(tag);
        }
        file->setTrovixApp(app);
        return file;
    }
    // Until this save, what addApp and addFile made exists only in the main context, under
    // temporary object IDs. Call it before handing such records to the queue, whose background
    // context can look up only what is in the store.
    void saveCatalogue() { ASSERT_TRUE(cdh->managedObjectContext()->save(nullptr)); idle(); }

    // Runs work on the queue, in its background context, and waits for it.
    void onQueue(const std::function<void(NSManagedObjectContext&)>& work) {
        // Blocks until the work is done, and also until whatever is ahead of it has finished.
        // Calling it from the queue itself, or while a test holds the queue with a semaphore,
        // would deadlock.
        queue->queueProcessing()->sync([&] { work(*queue->coreDataHelperBackground()->managedObjectContext()); });
    }
    // Queued files written through the background context and saved there, as a batch does.
    struct Queued {
        std::string name;
        int type;
        // Without a value the tag is stored with no album.
        std::optional<std::string> album;
        long track;
    };
    void addQueued(const std::vector<Queued>& files) {
        onQueue([&](NSManagedObjectContext& context) {
            for (const auto& f : files) {
                auto queued = context.insertNewObject<QueuedAudioFile>("QueuedAudioFile");
                queued->setFileName(f.name);
                // No file is copied to the device for these records, unlike queueFiles in the cell
                // tests; they serve checks of lists and the store, not playing.
                queued->setFilePath(std::string("/var/mobile/Media"));
                queued->setQueueType(NSNumber::make(f.type));
                auto tag = context.insertNewObject<ID3Tag>("ID3Tag");
                tag->setTitle(f.name + " title");
                tag->setAlbum(f.album);
                tag->setTrackNumber(NSNumber::make(f.track));
                tag->setApproxDuration(NSNumber::make(65.0));
                queued->setId3tag(tag);
            }
            // One save after the loop, still on the queue, so the whole set arrives at the list
            // together.
            queue->saveDataBackground();
        });
        idle();
    }
    // The texts of the rows of a section of the queue's table, as the list has them.
    std::vector<std::string> rowNames(long section) {
        std::vector<std::string> names;
        // Read from the main side's fetched list, so it shows background changes only once they
        // have been merged; call idle() first.
        auto list = queue->coreDataHelper()->fetchedResultsController();
        auto sections = list->sections();
        // A section number past the end throws here instead of reading outside the list.
        for (const auto& o : sections.at(static_cast<size_t>(section))->objects())
            names.push_back(std::dynamic_pointer_cast<QueuedAudioFile>(o)->fileName().value_or(""));
        return names;
    }
    std::vector<std::string> sectionTitles() {
        auto table = queue->tableView();
        std::vector<std::string> titles;
        // Asks the table itself, whereas rowNames asks the list behind it.
        for (long s = 0; s < table->numberOfSections(); ++s) titles.push_back(table->titleForHeaderInSection(s));
        return titles;
    }

    // What a file list does when "Add to..." is chosen: both load screens, then the hand-off.
    void handOff(const std::vector<id>& items, int type, const std::shared_ptr<ContentTableViewController>& caller) {
        // Both load screens are created before a text is added to either. The hand-off comes last,
        // and the batch's work may still be under way when this returns; handOffAndWait also waits
        // for it.
        caller->createLoadScreen();
        queue->createLoadScreen();
        caller->addTextToLoadScreen("Adding audio files to queue");
        queue->addTextToLoadScreen("Adding audio files to queue");
        queue->addAudioFilesToQueueCallBack(NSArray::make(items), type, caller);
    }
    void handOffAndWait(const std::vector<id>& items, int type, const std::shared_ptr<ContentTableViewController>& caller) {
        handOff(items, type, caller);
        idle();
    }

    // The queued files in the store, by file name.
    std::vector<std::shared_ptr<QueuedAudioFile>> stored() {
        // A new context on each call has no objects of its own yet, so the result shows what was
        // really saved, not pending changes in the screen's contexts.
        auto context = NSManagedObjectContext::make();
        context->setPersistentStoreCoordinator(cdh->persistentStoreCoordinator());
        // A managed object does not keep its context alive, so the fixture holds on to it for as
        // long as the test may use the records returned.
        storeContexts.push_back(context);
        auto request = NSFetchRequest::fetchRequestWithEntityName("QueuedAudioFile");
        // The type settles the order when one file is queued under several types, so comparisons
        // do not depend on the order of insertion.
        request->setSortDescriptors({NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("fileName", true, "compare:"),
                                     NSSortDescriptor::sortDescriptorWithKeyAscendingSelector("queueType", true, "compare:")});
        std::vector<std::shared_ptr<QueuedAudioFile>> out;
        for (const auto& o : context->executeFetchRequest(request, nullptr)) out.push_back(std::dynamic_pointer_cast<QueuedAudioFile>(o));
        return out;
    }
    static std::vector<std::string> namesOf(const std::vector<std::shared_ptr<QueuedAudioFile>>& files) {
        std::vector<std::string> names;
        // A file a.wav queued under type 2 reads "a.wav#2". The type must be set, as it is read
        // without a check for null.
        for (const auto& f : files) names.push_back(f->fileName().value_or("(none)") + "#" + std::to_string(f->queueType()->intValue()));
        return names;
    }
    std::shared_ptr<UIAlertView> topAlert() { return UIAlertView::topmostAlert(); }
    bool overlayShown(const std::shared_ptr<GenericTableViewController>& screen) {
        auto overlay = screen->overlay();
        // An overlay can exist without being on screen; it counts as shown only while it sits in a
        // superview.
        return overlay && overlay->superview() != nullptr;
    }
    // Has no value when the tab carries no badge.
    std::optional<std::string> badge() { return queueNavigation->tabBarItem()->badgeValue(); }

    // Declared first because apps is built from it, and because members are destroyed in reverse
    // order: the device outlasts the screens, the helper and the contexts declared below.
    TestDevice device;
    DeviceApps apps{device};
    LogCapture log;
    std::shared_ptr<CoreDataHelper> cdh;
    std::shared_ptr<SeamQueue> queue;
    std::shared_ptr<CallingList> list, folders;
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<UINavigationController> queueNavigation;
    std::vector<std::shared_ptr<NSManagedObjectContext>> storeContexts;
};
