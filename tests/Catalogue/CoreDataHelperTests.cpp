// The catalogue store helper: folder, file name, opening with recovery, context, list, copy.
#include <sqlite3.h>

#include "CatalogueFixture.h"
#include "TrovixLocalizedString.h"

namespace {
class CoreDataHelperTests : public CatalogueFixture {
protected:
    std::vector<std::string> sortKeys(const std::shared_ptr<CoreDataHelper>& helper) {
        std::vector<std::string> keys;
        for (auto& d : helper->fetchedResultsController()->fetchRequest()->sortDescriptors()) keys.push_back(d->key());
        return keys;
    }
    void lockStore(sqlite3** db) {
        ASSERT_EQ(sqlite3_open(Device::shared().hostPath(kStorePath).c_str(), db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(*db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
};

TEST_F(CoreDataHelperTests, WithoutAFolderThereIsNoStoreUntilTheFolderIsSet) {
    auto helper = CoreDataHelper::make();
    helper->setEntityName("AudioApp");
    EXPECT_FALSE(helper->persistentStoreCoordinator());
    auto alert = UIAlertView::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Core Data Error");
    EXPECT_EQ(alert->message(), "Directory not found.");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK"}));
    EXPECT_FALSE(helper->managedObjectContext());
    EXPECT_FALSE(helper->fetchedResultsController());
    helper->setInitialDirectoryPath();
    EXPECT_TRUE(helper->persistentStoreCoordinator());
    EXPECT_TRUE(helper->managedObjectContext());
    EXPECT_TRUE(helper->fetchedResultsController());
}

TEST_F(CoreDataHelperTests, TheStoreLivesInTheCachesFolderNamedAfterTheBundle) {
    auto helper = storeHelper();
    ASSERT_TRUE(helper->directoryPath());
    EXPECT_EQ(helper->directoryPath()->scheme(), "file");
    EXPECT_EQ(helper->directoryPath()->host(), "localhost");
    EXPECT_EQ(helper->directoryPath()->path(), kStoreFolder);
    EXPECT_EQ(helper->storeURL()->path(), kStorePath);
    struct Case {
        const char* bundleName;
        const char* fileName;
    };
    const Case cases[] = {
        {"Velmora+", "Velmora.sqldata"},
        {"++Velmora+", "Velmora.sqldata"},
        {"+Vel+mora++", "Vel+mora.sqldata"},
        {"Velmora", "Velmora.sqldata"},
    };
    for (const auto& c : cases) EXPECT_EQ(CoreDataHelper::storeFileNameForBundleName(c.bundleName), c.fileName) << c.bundleName;
    ASSERT_TRUE(helper->persistentStoreCoordinator());
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(kStorePath));
}

TEST_F(CoreDataHelperTests, AnUnreadableStoreIsReplacedAndTheAlertFollowsTwoSecondsLater) {
    device.write(kStorePath, std::string(8192, '\x07'));
    device.write(std::string(kStorePath) + "-wal", "old pages");
    device.write(std::string(kStorePath) + "-shm", "old index");
    auto helper = appsHelper();
    ASSERT_TRUE(helper->persistentStoreCoordinator());
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    NSRunLoop::main()->advanceClock(1.9);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    NSRunLoop::main()->advanceClock(0.2);
    auto alert = UIAlertView::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Core Data Error");
    EXPECT_EQ(alert->message(),
              TrovixLocalizedString("There is a problem with the file cache, most likely due to an upgrade to the storage format. The "
                                    "cache will be deleted and a new file search will be started."));
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(alert->delegate().get(), static_cast<UIAlertViewDelegate*>(helper.get()));
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
    // The old journal went with the file: the catalogue is empty and takes saves.
    auto wal = NSData::dataWithContentsOfFile(std::string(kStorePath) + "-wal");
    EXPECT_TRUE(!wal || std::string(wal->bytes().begin(), wal->bytes().end()) != "old pages");
    EXPECT_EQ(helper->fetchedResultsController()->numberOfFetchedObjects(), 0u);
    auto context = helper->managedObjectContext();
    insertFile(context, insertApp(context, "App", "com.app"), "a.mp3");
    EXPECT_TRUE(context->save(nullptr));
}

TEST_F(CoreDataHelperTests, AStoreThatCannotBeReachedIsKeptAndTheProcessEnds) {
    {
        auto first = appsHelper();
        auto context = first->managedObjectContext();
        insertFile(context, insertApp(context, "Keep me", "com.keep"), "k.mp3");
        ASSERT_TRUE(context->save(nullptr));
    }
    sqlite3* db = nullptr;
    lockStore(&db);
    std::vector<std::string> endings;
    CoreDataHelper::setTerminationHandler([&](const std::string& message) { endings.push_back(message); });
    NSPersistentStoreCoordinator::setBusyTimeout(0.05);
    auto helper = appsHelper();
    EXPECT_FALSE(helper->persistentStoreCoordinator());
    NSPersistentStoreCoordinator::setBusyTimeout(5);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_NE(endings[0].find("locked by another process"), std::string::npos) << endings[0];
    EXPECT_TRUE(logged("Unresolved error"));
    auto alert = UIAlertView::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Core Data Error");
    EXPECT_NE(alert->message().find("locked by another process"), std::string::npos) << alert->message();
    NSRunLoop::main()->advanceClock(3);
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 1u) << "no recovery alert: nothing was deleted";
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto after = appsHelper();
    EXPECT_EQ(appNames(after->fetchedResultsController()->fetchedObjects()), (std::vector<std::string>{"Keep me"}));
}

TEST_F(CoreDataHelperTests, AStoreThatCannotBeReachedEndsTheProcessWithAClearMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CoreDataHelper::setTerminationHandler(nullptr);
            appsHelper()->persistentStoreCoordinator();
            sqlite3* db = nullptr;
            sqlite3_open(Device::shared().hostPath(kStorePath).c_str(), &db);
            sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            NSPersistentStoreCoordinator::setBusyTimeout(0.05);
            appsHelper()->persistentStoreCoordinator();
        },
        ::testing::ExitedWithCode(1), "Velmora\\+: the catalogue store .*Velmora.sqldata cannot be opened \\(it is locked by another process\\)");
}

TEST_F(CoreDataHelperTests, AListNeedsAnEntityName) {
    auto helper = storeHelper();
    EXPECT_FALSE(helper->fetchedResultsController());
    EXPECT_TRUE(logged("entityName is null!"));
    EXPECT_TRUE(helper->managedObjectContext());
}

TEST_F(CoreDataHelperTests, OnlyTheLetterSectionedListSkipsTheQueueTypeSort) {
    EXPECT_EQ(sortKeys(appsHelper()), (std::vector<std::string>{"appName", "bundleID"}));
    EXPECT_EQ(sortKeys(queueHelper()), (std::vector<std::string>{"queueType", "id3tag.album", "id3tag.trackNumber", "fileName"}));
    auto unsectioned = queueHelper();
    unsectioned->setSectionNameKeyPath("");
    EXPECT_EQ(sortKeys(unsectioned).front(), "queueType");
    auto apps = appsHelper();
    auto controller = apps->fetchedResultsController();
    EXPECT_EQ(controller->fetchRequest()->fetchBatchSize(), 20u);
    EXPECT_EQ(controller->sectionNameKeyPath(), "uppercaseFirstLetterOfName");
    EXPECT_EQ(apps->managedObjectContext()->stalenessInterval(), 0.0);
    EXPECT_EQ(apps->managedObjectContext()->concurrencyType(), NSManagedObjectContextConcurrencyType::PrivateQueue);
}

TEST_F(CoreDataHelperTests, ACopySharesTheStoreButNotThePredicateOrTheContext) {
    auto helper = appsHelper();
    auto delegate = std::make_shared<ChangeCounter>();
    helper->setFetchedResultsControllerDelegate(delegate);
    auto copy = helper->copy();
    EXPECT_EQ(copy->entityName(), "AudioApp");
    EXPECT_EQ(copy->sortKeyNamesAndSorters(), helper->sortKeyNamesAndSorters());
    EXPECT_EQ(copy->sectionNameKeyPath(), "uppercaseFirstLetterOfName");
    EXPECT_EQ(copy->fetchedResultsControllerDelegate(), delegate);
    EXPECT_FALSE(copy->predicate());
    EXPECT_EQ(copy->directoryPath(), helper->directoryPath());
    EXPECT_EQ(copy->persistentStoreCoordinator(), helper->persistentStoreCoordinator());
    EXPECT_EQ(copy->managedObjectModel(), helper->managedObjectModel());
    EXPECT_NE(copy->managedObjectContext(), helper->managedObjectContext());
    // Without the predicate the copy lists apps without files too.
    auto context = helper->managedObjectContext();
    insertApp(context, "Empty", "com.empty");
    insertFile(context, insertApp(context, "Full", "com.full"), "f.mp3");
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_EQ(appNames(copy->fetchedResultsController()->fetchedObjects()), (std::vector<std::string>{"Empty", "Full"}));
    EXPECT_EQ(appNames(helper->fetchedResultsController()->fetchedObjects()), (std::vector<std::string>{"Full"}));
}

TEST_F(CoreDataHelperTests, TheListKeepsThePredicateItWasMadeWith) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    insertApp(context, "Empty", "com.empty");
    ASSERT_TRUE(context->save(nullptr));
    auto controller = helper->fetchedResultsController();
    helper->setPredicate(nullptr);
    ASSERT_TRUE(controller->performFetch(nullptr));
    EXPECT_EQ(helper->fetchedResultsController(), controller);
    EXPECT_EQ(controller->numberOfFetchedObjects(), 0u);
}

TEST_F(CoreDataHelperTests, AListThatCannotBeFetchedIsLoggedShownAndKeptEmpty) {
    auto helper = storeHelper();
    helper->setEntityName("AudioApp");   // no section key path: sorted by queueType, which apps do not have
    auto controller = helper->fetchedResultsController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->numberOfFetchedObjects(), 0u);
    EXPECT_TRUE(logged("Unresolved error"));
    auto alert = UIAlertView::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "Unknown Error.");
    EXPECT_EQ(helper->fetchedResultsController(), controller);
}

TEST_F(CoreDataHelperTests, ASaveReachesAnotherContextThroughTheNotificationAndItsList) {
    auto shared = appsHelper();
    auto screen = shared->copy();
    screen->setPredicate(NSPredicate::predicateWithFormat("trovixFiles.@count > 0"));
    auto list = screen->fetchedResultsController();
    ASSERT_EQ(list->numberOfFetchedObjects(), 0u);
    auto observer = std::make_shared<NSObject>();
    auto screenContext = screen->managedObjectContext();
    NSNotificationCenter::defaultCenter()->addObserver(
        observer, [&](const std::shared_ptr<NSNotification>& n) { screenContext->mergeChangesFromContextDidSaveNotification(n); },
        NSManagedObjectContextDidSaveNotification);
    auto search = shared->copy();
    auto context = search->managedObjectContext();
    insertFile(context, insertApp(context, "Found", "com.found"), "x.mp3");
    ASSERT_TRUE(context->save(nullptr));
    ASSERT_TRUE(list->performFetch(nullptr));
    EXPECT_EQ(appNames(list->fetchedObjects()), (std::vector<std::string>{"Found"}));
    EXPECT_EQ(cast<TrovixApp>(list->fetchedObjects()[0])->trovixFilesCount(), 1u);
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(CoreDataHelperTests, TheMergeServiceMergesAnotherContextsSaveOnTheMainThread) {
    auto helper = appsHelper();
    auto list = helper->fetchedResultsController();
    auto other = helper->copy();
    auto context = other->managedObjectContext();
    std::shared_ptr<NSNotification> saved;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const std::shared_ptr<NSNotification>& n) { saved = n; },
                                                       NSManagedObjectContextDidSaveNotification, context);
    insertFile(context, insertApp(context, "Merged", "com.merged"), "m.mp3");
    ASSERT_TRUE(context->save(nullptr));
    helper->_mocDidSaveNotification(saved);
    EXPECT_EQ(appNames(list->fetchedObjects()), (std::vector<std::string>{"Merged"}));
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}
}  // namespace
