/*
 * Drives a GenericTableViewController over a Core Data store and checks what its table shows after
 * saves made in its own context, in a second context on the same store, and on a different store.
 * ListOnStore ties store, fetch, screen and save notification together. A test then saves through
 * addApps() and drains the main run loop before it counts rows, because the merge and the reload
 * are posted there. The default notification center is shared by all tests, so each list withdraws
 * its observer when it is destroyed.
 */
#include <gtest/gtest.h>

#include "CoreDataHelper.h"
#include "GenericTableViewController.h"
#include "NSFileManager.h"
#include "NSNotificationCenter.h"
#include "NSRunLoop.h"
#include "TestDevice.h"
#include "TrovixApp.h"
#include "UIKit.h"

namespace {
// The Apps screen's list: AudioApp records in letter sections, on a store in a folder of the
// test device.
std::shared_ptr<CoreDataHelper> appsHelper(const TestDevice& device, const std::string& folder) {
    device.mkdirs(folder);
    auto helper = CoreDataHelper::make();
    // The folder decides which store the helper opens. Helpers made for two different folders have
    // coordinators of their own, which the test with a foreign store depends on.
    helper->setDirectoryPath(NSURL::fileURLWithPath(folder + "/"));
    helper->setEntityName("AudioApp");
    // A fetched results controller needs a sort order that agrees with its section key path.
    // Sorting by name without regard to case keeps all names with the same capital letter next to
    // each other.
    helper->setSortKeyNamesAndSorters({{"appName", "localizedCaseInsensitiveCompare:"}});
    helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    return helper;
}

// Inserts one record per name and saves once at the end, so a whole batch sends one save
// notification. A failed ASSERT leaves just this function; the calling test goes on.
void addApps(const std::shared_ptr<CoreDataHelper>& helper, const std::vector<std::string>& names) {
    auto context = helper->managedObjectContext();
    for (const auto& name : names) {
        auto app = std::dynamic_pointer_cast<TrovixApp>(
            NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext("AudioApp", context));
        ASSERT_NE(app, nullptr);
        app->setAppName(name);
        app->setBundleID("com.example." + name);
    }
    std::shared_ptr<NSError> error;
    ASSERT_TRUE(context->save(&error));
}

// A list screen on such a helper that takes in the saves of every context, as the Apps
// screen does.
struct ListOnStore {
    std::shared_ptr<GenericTableViewController> screen;
    std::shared_ptr<CoreDataHelper> helper;
    // Identifies this list's registration, so that the destructor removes its own handler and no
    // other.
    std::shared_ptr<NSObject> observer = std::make_shared<NSObject>();

    ListOnStore(const TestDevice& device, const std::vector<std::string>& names) {
        helper = appsHelper(device, "/var/mobile/Library/Caches/list");
        addApps(helper, names);
        screen = std::make_shared<GenericTableViewController>();
        screen->initWithStyle(UITableViewStylePlain);
        helper->setFetchedResultsControllerDelegate(screen);
        screen->setCoreDataHelper(helper);
        std::shared_ptr<NSError> error;
        EXPECT_TRUE(helper->fetchedResultsController()->performFetch(&error));
        // The notification center holds the block, so a strong capture would keep the screen alive
        // for as long as the registration lasts.
        std::weak_ptr<GenericTableViewController> weak = screen;
        NSNotificationCenter::defaultCenter()->addObserver(
            observer, [weak](const auto& note) { if (auto s = weak.lock()) s->refreshData(note); },
            NSManagedObjectContextDidSaveNotification);
        // The first names were saved before the observer was registered, so the initial rows come
        // from this reload and not from a merge.
        screen->tableView()->reloadData();
    }
    ~ListOnStore() { NSNotificationCenter::defaultCenter()->removeObserver(observer.get()); }
    // Counts what the table reports, not what the store holds; the two differ between a save and
    // the reload that follows it.
    long rows() {
        long n = 0;
        auto table = screen->tableView();
        for (long s = 0; s < table->numberOfSections(); ++s) n += table->numberOfRowsInSection(s);
        return n;
    }
};

// Gives names with different first letters, "App", "Bpp", "Cpp" and so on, so each makes a section
// of its own. This holds up to n = 26, where the alphabet ends.
std::vector<std::string> lettered(int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(std::string(1, static_cast<char>('A' + i)) + "pp");
    return names;
}
}  // namespace

TEST(GenericTableViewControllerOnStore, SectionsComeFromTheListAndTheIndexFromElevenObjects) {
    struct Case {
        int apps;
        bool index;
    };
    // The two cases sit on either side of the limit: ten objects give no index, eleven give one.
    for (const auto& c : {Case{10, false}, Case{11, true}}) {
        SCOPED_TRACE(c.apps);
        TestDevice device;
        ListOnStore list(device, lettered(c.apps));
        auto table = list.screen->tableView();
        EXPECT_EQ(table->numberOfSections(), c.apps);
        EXPECT_EQ(table->numberOfRowsInSection(0), 1);
        EXPECT_EQ(table->titleForHeaderInSection(1), "B");
        auto index = table->sectionIndexTitles();
        EXPECT_EQ(index.has_value(), c.index);
        if (index) {
            EXPECT_EQ(index->size(), 11u);
            EXPECT_EQ(index->front(), "A");
            EXPECT_EQ(list.screen->tableViewSectionForSectionIndexTitleAtIndex(table.get(), "C", 2), 2);
        }
    }
}

TEST(GenericTableViewControllerOnStore, SaveOfAnotherContextIsMergedThenFetchedThenShown) {
    TestDevice device;
    ListOnStore list(device, {"Alpha", "Beta"});
    auto table = list.screen->tableView();
    table->selectRowAtIndexPathAnimatedScrollPosition(NSIndexPath::indexPathForRowInSection(0, 1 /* Beta */), false,
                                                      UITableViewScrollPositionNone);
    auto search = list.helper->copy();   // the search's own context on the same store
    addApps(search, {"Gamma"});
    EXPECT_EQ(list.rows(), 2);   // the merge and the fetch wait for the main queue
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(list.rows(), 3);
    ASSERT_NE(table->indexPathForSelectedRow(), nullptr);   // the selected row is kept
    // Gamma sorts behind Beta, so the sections are Alpha 0, Beta 1, Gamma 2 and the selection
    // stays at 1.
    EXPECT_EQ(table->indexPathForSelectedRow()->section(), 1);
}

TEST(GenericTableViewControllerOnStore, SaveOfTheScreensOwnContextReloadsLikeAnyOther) {
    TestDevice device;
    ListOnStore list(device, {"Alpha"});
    addApps(list.helper, {"Beta"});
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(list.rows(), 2);
    EXPECT_EQ(list.screen->tableView()->titleForHeaderInSection(1), "B");
}

TEST(GenericTableViewControllerOnStore, SaveOnAnotherStoreIsNotMerged) {
    TestDevice device;
    ListOnStore list(device, {"Alpha"});
    auto other = appsHelper(device, "/var/mobile/Library/Caches/other");
    // With a shared coordinator the save below would be a save on the list's own store, and the
    // test would prove nothing.
    ASSERT_NE(other->persistentStoreCoordinator(), list.helper->persistentStoreCoordinator());
    addApps(other, {"Foreign", "Stranger"});
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(list.rows(), 1);
    // The fetched objects are checked besides the table, since a merged record could sit there
    // without being shown.
    EXPECT_EQ(list.helper->fetchedResultsController()->fetchedObjects().size(), 1u);
}
