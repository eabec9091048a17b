// Sorted, sectioned lists that follow their context.
#include "StoreFixture.h"

namespace {
// Counts the change callbacks and keeps the sender of the latest one, so a test can tell one
// grouped callback from one per record.
class CountingDelegate : public NSFetchedResultsControllerDelegate {
public:
    void controllerDidChangeContent(NSFetchedResultsController* controller) override {
        ++changes;
        last = controller;
    }
    int changes = 0;
    // Does not own the controller; the tests only compare its address.
    NSFetchedResultsController* last = nullptr;
};

class FetchedResultsControllerTests : public StoreFixture {
protected:
    // Sorts by rank ascending and hands the delegate over before the first fetch. Tests that
    // expect a count of 0 after this call therefore also show that performFetch itself reports no
    // change. An empty sectionKey asks for a list without section names, and a null predicate lets
    // every item in.
    std::shared_ptr<NSFetchedResultsController> list(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& sectionKey,
                                                     std::shared_ptr<NSPredicate> predicate = nullptr) {
        auto request = NSFetchRequest::fetchRequestWithEntityName("Item");
        request->setSortDescriptors({by("rank")});
        request->setPredicate(std::move(predicate));
        request->setFetchBatchSize(20);
        auto controller = NSFetchedResultsController::make(request, context, sectionKey, "");
        // Lists made in one test share this delegate, so its count covers them all.
        controller->setDelegate(delegate);
        std::shared_ptr<NSError> error;
        EXPECT_TRUE(controller->performFetch(&error)) << (error ? error->description() : "");
        return controller;
    }
    std::vector<std::string> titles(const std::vector<std::shared_ptr<NSManagedObject>>& objects) { return names(objects, "title"); }
    // GoogleTest builds a new fixture object for each test, so the count starts at 0 every time.
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
};

TEST_F(FetchedResultsControllerTests, RecordsOfOneSectionNameFormOneSectionInSortOrder) {
    auto context = contextOn(openStore());
    // In rank order the titles run b, a, b, c, so the two "b" records are not neighbours. They
    // must still end up in one section, and the sections stand in the order in which their names
    // first appear: b, a, c.
    insertItem(context, "b", nullptr, 1);
    insertItem(context, "a", nullptr, 2);
    insertItem(context, "b", nullptr, 3);
    insertItem(context, "c", nullptr, 4);
    ASSERT_TRUE(context->save(nullptr));
    auto controller = list(context, "title");
    auto sections = controller->sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0]->name(), "b");
    EXPECT_EQ(sections[0]->numberOfObjects(), 2u);
    EXPECT_EQ(sections[1]->name(), "a");
    EXPECT_EQ(sections[2]->name(), "c");
    EXPECT_EQ(sections[0]->indexTitle(), "B");
    std::vector<long> ranks;
    for (auto& o : sections[0]->objects()) ranks.push_back(Numbers::integerValue(o->valueForKey("rank")));
    EXPECT_EQ(ranks, (std::vector<long>{1, 3}));
    // The flat list follows the sections, not the bare ranks: b(1), b(3), a(2), c(4).
    EXPECT_EQ(titles(controller->fetchedObjects()), (std::vector<std::string>{"b", "b", "a", "c"}));
    // The row comes first and the section second: (1, 0) is the second row of section 0, which has
    // rank 3.
    EXPECT_EQ(Numbers::integerValue(controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0))->valueForKey("rank")), 3);
    EXPECT_EQ(controller->sectionIndexTitles(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(controller->sectionForSectionIndexTitleAtIndex("A", 1), 1);
    // A title that is not in the index answers -1 rather than a nearby section.
    EXPECT_EQ(controller->sectionForSectionIndexTitleAtIndex("Z", 0), -1);
    auto third = controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 2));
    auto path = controller->indexPathForObject(third);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->section(), 2);
    EXPECT_EQ(path->row(), 0);
}

TEST_F(FetchedResultsControllerTests, NumbersNameTheirSectionsAndAListWithoutKeyHasOneSection) {
    auto context = contextOn(openStore());
    // Both lists are fetched while the store is empty. With a section key there is then no section
    // at all; without one there is a single section holding 0 objects, so callers may rely on
    // section 0 only in the second case.
    auto byRank = list(context, "rank");
    EXPECT_TRUE(byRank->sections().empty());
    auto plain = list(context, "");
    ASSERT_EQ(plain->sections().size(), 1u);
    EXPECT_EQ(plain->sections()[0]->numberOfObjects(), 0u);
    insertItem(context, "x", nullptr, 4);
    // The save alone brings both lists up to date; processPendingChanges is not called here.
    ASSERT_TRUE(context->save(nullptr));
    ASSERT_EQ(byRank->sections().size(), 1u);
    // The section name is text even though rank is a number: 4 becomes "4".
    EXPECT_EQ(byRank->sections()[0]->name(), "4");
    EXPECT_EQ(plain->sections()[0]->numberOfObjects(), 1u);
}

TEST_F(FetchedResultsControllerTests, TheListFollowsUnsavedInsertsAndDeletesOfItsContext) {
    auto context = contextOn(openStore());
    auto kept = insertItem(context, "kept", nullptr, 5);
    ASSERT_TRUE(context->save(nullptr));
    auto controller = list(context, "", NSPredicate::predicateWithFormat("rank > 0"));
    ASSERT_EQ(controller->fetchedObjects().size(), 1u);

    auto added = insertItem(context, "added", nullptr, 1);
    // Rank 0 fails "rank > 0", so this record must not enter the list even though it is part of
    // the same batch of changes.
    insertItem(context, "filtered out", nullptr, 0);
    // Delivers the waiting changes now instead of at the end of a run loop pass. The two inserts
    // arrive as one batch, which is why the count below is 1.
    context->processPendingChanges();
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_EQ(delegate->last, controller.get());
    EXPECT_EQ(titles(controller->fetchedObjects()), (std::vector<std::string>{"added", "kept"}));

    context->deleteObject(kept);
    context->processPendingChanges();
    EXPECT_EQ(delegate->changes, 2);
    EXPECT_EQ(titles(controller->fetchedObjects()), (std::vector<std::string>{"added"}));

    // Saved, the new record keeps its place under its permanent number.
    ASSERT_TRUE(context->save(nullptr));
    // Comparing the shared pointers checks identity: the list must answer the very object that was
    // inserted, not a second one for the same row.
    EXPECT_EQ(controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0)), added);
    ASSERT_TRUE(controller->indexPathForObject(added));

    // A changed sort key moves the record.
    insertItem(context, "later", nullptr, 3);
    // Processed separately, so the list first stands as added(1), later(3). Raising the rank of
    // "added" to 9 then has to move an existing row behind "later".
    context->processPendingChanges();
    added->setValueForKey(NSNumber::make(9), "rank");
    context->processPendingChanges();
    EXPECT_EQ(titles(controller->fetchedObjects()), (std::vector<std::string>{"later", "added"}));
}

TEST_F(FetchedResultsControllerTests, OnTheMainThreadChangesReachTheListAtTheEndOfTheRunLoopPass) {
    auto context = contextOn(openStore());
    auto controller = list(context, "");
    insertItem(context, "x", nullptr, 1);
    // The insert by itself reports nothing; the change stays pending until the run loop below has
    // had its pass.
    EXPECT_EQ(delegate->changes, 0);
    NSRunLoop::main()->runUntilIdle();
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_EQ(controller->fetchedObjects().size(), 1u);
}

TEST_F(FetchedResultsControllerTests, AMergedSaveOfAnotherContextUpdatesTheList) {
    auto coordinator = openStore();
    auto writer = contextOn(coordinator);
    // A second context on the same coordinator shares the store but not the writer's changes, so
    // its list can only learn of them through the merge.
    auto reader = contextOn(coordinator);
    auto old = insertItem(writer, "old", nullptr, 1);
    ASSERT_TRUE(writer->save(nullptr));
    auto controller = list(reader, "");
    std::shared_ptr<NSNotification> saved;
    auto observer = std::make_shared<NSObject>();
    // Registered after the first save, so the notification kept here is that of the second one,
    // with both the insert and the delete. The lambda refers to a local variable, so the observer
    // has to be removed before the test returns.
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const std::shared_ptr<NSNotification>& n) { saved = n; },
                                                       NSManagedObjectContextDidSaveNotification, writer);
    insertItem(writer, "new", nullptr, 2);
    writer->deleteObject(old);
    ASSERT_TRUE(writer->save(nullptr));
    EXPECT_EQ(controller->numberOfFetchedObjects(), 1u) << "nothing is merged yet";
    EXPECT_EQ(delegate->changes, 0);
    reader->mergeChangesFromContextDidSaveNotification(saved);
    // The merge reports at once, without processPendingChanges, and counts as one change although
    // one record came and another went.
    EXPECT_EQ(delegate->changes, 1);
    EXPECT_EQ(titles(controller->fetchedObjects()), (std::vector<std::string>{"new"}));
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(FetchedResultsControllerTests, RecordsAreReadInBatchesAsTheyAreAskedFor) {
    auto context = contextOn(openStore());
    for (int i = 0; i < 200; ++i) insertItem(context, "item " + std::to_string(i), nullptr, i);
    ASSERT_TRUE(context->save(nullptr));
    // The first context has handled all 200 records itself. A new one starts with none registered,
    // so the counts below show just what the list has loaded.
    auto fresh = contextOn(context->persistentStoreCoordinator());
    auto controller = list(fresh, "");
    EXPECT_EQ(controller->numberOfFetchedObjects(), 200u);
    EXPECT_TRUE(fresh->registeredObjects().empty()) << "the list keeps ids, not records";
    auto o = controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(45, 0));
    EXPECT_EQ(NSString::textOf(o->valueForKey("title")), "item 45");
    // Asking for one row registers 20 records, the batch size set in list(), instead of all 200.
    EXPECT_EQ(fresh->registeredObjects().size(), 20u) << "the batch around row 45";
    EXPECT_EQ(controller->fetchedObjects().size(), 200u);
    // Rows run from 0 to 199, so 200 is the first one out of range. The next check uses section 1,
    // which a list without section key does not have.
    EXPECT_THROW(controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(200, 0)), NSException);
    EXPECT_THROW(controller->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1)), NSException);
}

TEST_F(FetchedResultsControllerTests, ABadSortKeyFailsTheFetchWithAnError) {
    auto context = contextOn(openStore());
    // Built by hand because list() fetches "Item" and expects success. "Owner" has no attribute
    // queueType, and the mistake must come back as false plus an error that names the key, not as
    // an exception.
    auto request = NSFetchRequest::fetchRequestWithEntityName("Owner");
    request->setSortDescriptors({by("queueType")});
    auto controller = NSFetchedResultsController::make(request, context, "", "");
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(controller->performFetch(&error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->localizedDescription().find("queueType"), std::string::npos);
    EXPECT_TRUE(controller->fetchedObjects().empty());
}
}  // namespace
