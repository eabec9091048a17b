// Adding one app's catalogued files to the queue in one batch (5,000 files with tags and an
// iTunesMetadata.plist), with the Queue tab on screen:
//   queue.add_ratio              the batch from hand-off to its save, against inserting the same
//                                queued files and tags through Core Data and saving once;
//   queue.add_main_block_us      the longest main-loop block while the batch runs its items (µs);
//   queue.add_refresh_block_us   the longest main-loop block after the save: the merge, the new
//                                fetch and the reload of the list (µs).
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "AudioApp.h"
#include "AudioFile.h"
#include "BenchSupport.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "Foundation.h"
#include "ID3Tag.h"
#include "NSThread.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "TestDevice.h"
#include "UIKit.h"

namespace {
const int kFiles = Bench::size(5000, 50);
const char* const kBundle = "/private/var/containers/Bundle/Application/BENCH000-0000-0000-0000-000000000001";
const char* const kStoreFolder = "/var/mobile/Library/Caches/com.velmora.plus";

struct Catalogue {
    std::shared_ptr<AudioApp> app;
    std::vector<std::shared_ptr<AudioFile>> files;
};

Catalogue makeCatalogue(const TestDevice& device, const std::shared_ptr<NSManagedObjectContext>& context) {
    device.writePlist(std::string(kBundle) + "/Bench.app/Info.plist",
                      "<dict><key>CFBundleIdentifier</key><string>com.example.bench</string></dict>");
    device.writePlist(std::string(kBundle) + "/iTunesMetadata.plist",
                      "<dict><key>artistName</key><string>Bench Artist</string><key>genre</key><string>Music</string></dict>");
    Catalogue catalogue;
    catalogue.app = context->insertNewObject<AudioApp>("AudioApp");
    catalogue.app->setAppName(std::string("Bench"));
    catalogue.app->setBundleID(std::string("com.example.bench"));
    for (int i = 0; i < kFiles; ++i) {
        std::string name = "Track " + std::to_string(i) + ".mp3";
        device.write(std::string(kBundle) + "/Sounds/" + name, "x");
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(name);
        file->setFileRelativePath(std::string("Sounds"));
        file->setLocationType(NSNumber::make(1));
        auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
        tag->setTitle("Title " + std::to_string(i));
        tag->setAlbum("Album " + std::to_string(i % 40));
        tag->setYear(std::string("2016"));
        tag->setApproxDuration(NSNumber::make(180.5 + i % 60));
        tag->setTrackNumber(NSNumber::make(i % 20 + 1));
        tag->setTotalTracks(NSNumber::make(20));
        file->setId3tag(tag);
        file->setTrovixApp(catalogue.app);
        catalogue.files.push_back(file);
    }
    return catalogue;
}

// The same queued files and tags, inserted through Core Data on their own context and saved
// once; taken out again afterwards.
double baseline(const std::shared_ptr<CoreDataHelper>& shared, const Catalogue& catalogue) {
    auto context = NSManagedObjectContext::make();
    context->setPersistentStoreCoordinator(shared->persistentStoreCoordinator());
    auto app = std::dynamic_pointer_cast<AudioApp>(context->existingObjectWithID(catalogue.app->objectID(), nullptr));
    std::vector<std::shared_ptr<QueuedAudioFile>> made;
    double seconds = Bench::bestOf(3, [&] {
        made.clear();
        for (int i = 0; i < kFiles; ++i) {
            auto queued = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
            queued->setTrovixApp(app);
            auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
            queued->setId3tag(tag);
            tag->setTitle("Title " + std::to_string(i));
            tag->setAlbum("Album " + std::to_string(i % 40));
            tag->setArtist(std::string("Bench Artist"));
            tag->setGenre(std::string("Music"));
            tag->setYear(std::string("2016"));
            tag->setApproxDuration(NSNumber::make(180.5 + i % 60));
            tag->setTrackNumber(NSNumber::make(i % 20 + 1));
            tag->setTotalTracks(NSNumber::make(20));
            queued->setFileName("Track " + std::to_string(i) + ".mp3");
            queued->setFilePath(std::string("/var/containers/Bundle/Application/BENCH000-0000-0000-0000-000000000001/Sounds"));
            queued->setQueueType(NSNumber::make(0));
            made.push_back(queued);
        }
        if (!context->save(nullptr)) std::cerr << "baseline save failed\n";
    }, [&] {
        for (const auto& q : made) context->deleteObject(q);
        context->save(nullptr);
    });
    for (const auto& q : made) context->deleteObject(q);
    context->save(nullptr);
    return seconds;
}
}  // namespace

int main() {
    NSThread::markMainThread();
    TestDevice device;
    device.mkdirs(kStoreFolder);
    auto shared = CoreDataHelper::make();
    shared->setInitialDirectoryPath();
    auto context = shared->managedObjectContext();
    Catalogue catalogue = makeCatalogue(device, context);
    if (!context->save(nullptr)) {
        std::cerr << "catalogue save failed\n";
        return 2;
    }
    double base = baseline(shared, catalogue);

    // The queue screen as start-up makes it, on screen in its tab, and the app's file list.
    auto queue = std::make_shared<QueueTableViewController>();
    queue->initWithStyle(UITableViewStyleGrouped);
    queue->setUpListHelperFrom(shared);
    auto helper = queue->coreDataHelper();
    auto list = std::make_shared<ContentTableViewController>();
    list->initWithTrovixApp(catalogue.app);
    auto window = UIWindow::make(UIScreen::mainScreen()->bounds());
    auto tabs = std::make_shared<UITabBarController>();
    tabs->init();
    tabs->setViewControllers({UINavigationController::make(list), UINavigationController::make(queue)});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    tabs->setSelectedIndex(1);
    window->layoutIfNeeded();
    auto loop = NSRunLoop::main();
    loop->runUntilIdle(600);

    std::vector<id> items(catalogue.files.begin(), catalogue.files.end());
    std::atomic<bool> saved{false};
    std::chrono::steady_clock::time_point savedAt;
    long long mainBlock = 0;
    auto observer = std::make_shared<NSObject>();
    auto background = queue->coreDataHelperBackground()->managedObjectContext();
    NSNotificationCenter::defaultCenter()->addObserver(
        observer,
        [&](const std::shared_ptr<NSNotification>& note) {
            if (note->object() != background || saved) return;
            savedAt = std::chrono::steady_clock::now();
            mainBlock = NSRunLoop::longestMainBlockMicroseconds();
            NSRunLoop::resetLongestMainBlock();
            saved = true;
        },
        NSManagedObjectContextDidSaveNotification);

    list->createLoadScreen();
    queue->createLoadScreen();
    NSRunLoop::resetLongestMainBlock();
    auto start = std::chrono::steady_clock::now();
    queue->addAudioFilesToQueueCallBack(NSArray::make(items), 0, list);
    while (!saved) loop->runOnce(0.01);
    double batch = std::chrono::duration<double>(savedAt - start).count();
    loop->runUntilIdle(600);
    long long refreshBlock = NSRunLoop::longestMainBlockMicroseconds();
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());

    if (helper->fetchedResultsController()->numberOfFetchedObjects() != static_cast<size_t>(kFiles)) {
        std::cerr << "the list shows " << helper->fetchedResultsController()->numberOfFetchedObjects() << " of " << kFiles << "\n";
        return 2;
    }
    Bench::figure("queue.add_ratio", batch / base);
    Bench::figure("queue.add_main_block_us", static_cast<double>(mainBlock));
    Bench::figure("queue.add_refresh_block_us", static_cast<double>(refreshBlock));
    return 0;
}
