// Contexts over the SQLite store: saving, fetching with unsaved work, relationships, merges.
#include <sqlite3.h>

#include "StoreFixture.h"

namespace {
using Ctx = std::shared_ptr<NSManagedObjectContext>;

// Runs managed object contexts against a SQLite store on disk. A typical test inserts or changes
// records in one context, saves, and reads them back through a second context, so the answer comes
// from the store and not from objects still in memory. Contexts over one coordinator share the
// store but not their unsaved work; what passes between them is an object ID or the did-save
// notification. Fetches made before a save therefore test how pending changes are combined with
// stored rows, and fetches through a new context test what was written.
class ContextTests : public StoreFixture {};

TEST_F(ContextTests, SavedRecordsComeBackThroughANewCoordinator) {
    {
        // The block lets go of the first context and its records before the store is opened again,
        // so the values checked below are read anew.
        auto context = contextOn(openStore());
        auto ann = insertOwner(context, "Ann");
        ann->setValueForKey(NSNumber::make(true), "flag");
        insertItem(context, "drum", ann, 2);
        insertItem(context, "bell", ann, 1);
        insertOwner(context, "Bob", "SpecialOwner")->setValueForKey(NSNumber::make(7), "level");
        std::shared_ptr<NSError> error;
        ASSERT_TRUE(context->save(&error)) << error->description();
        EXPECT_FALSE(context->hasChanges());
    }
    auto context = contextOn(openStore());
    // Bob is a SpecialOwner, yet a fetch for Owner returns him as well, and his own entity is
    // kept.
    auto owners = fetch(context, "Owner", nullptr, {by("name")});
    ASSERT_EQ(names(owners), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_TRUE(Numbers::boolValue(owners[0]->valueForKey("flag")));
    EXPECT_EQ(owners[1]->entity()->name(), "SpecialOwner");
    EXPECT_EQ(Numbers::integerValue(owners[1]->valueForKey("level")), 7);
    EXPECT_FALSE(owners[1]->valueForKey("flag"));   // never set: no value, not NO
    auto items = fetch(context, "Item", nullptr, {by("rank")});
    ASSERT_EQ(names(items, "title"), (std::vector<std::string>{"bell", "drum"}));
    // The comparison is by pointer: within one context, the relationship and the fetch must lead
    // to the same object for the same record.
    EXPECT_EQ(items[0]->valueForKey("owner"), owners[0]);
    EXPECT_EQ(owners[0]->countForToManyKey("items"), 2u);
}

TEST_F(ContextTests, FetchSeesUnsavedInsertsChangesAndDeletes) {
    auto context = contextOn(openStore());
    insertOwner(context, "A");
    auto b = insertOwner(context, "B");
    auto c = insertOwner(context, "C");
    ASSERT_TRUE(context->save(nullptr));
    insertOwner(context, "D");
    // The store holds A, B and C. With D inserted, B deleted and C renamed to Aa, the sorted fetch
    // must give A, Aa, D.
    context->deleteObject(b);
    c->setValueForKey(NSStr("Aa"), "name");
    EXPECT_EQ(names(fetch(context, "Owner", nullptr, {by("name")})), (std::vector<std::string>{"A", "Aa", "D"}));
    EXPECT_EQ(fetch(context, "Owner", NSPredicate::predicateWithFormat("name == %@", "Aa")).size(), 1u);
    // The saved row still says "C" and would match in the store, so the unsaved name has to
    // overrule it. In the same way "Aa" is found although no row holds it yet.
    EXPECT_TRUE(fetch(context, "Owner", NSPredicate::predicateWithFormat("name == %@", "C")).empty());
    EXPECT_TRUE(fetch(context, "Owner", NSPredicate::predicateWithFormat("name == %@", "B")).empty());
    // A second context sees only what was saved.
    auto other = contextOn(context->persistentStoreCoordinator());
    EXPECT_EQ(names(fetch(other, "Owner", nullptr, {by("name")})), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ContextTests, FetchWithoutPendingChangesSeesTheStoreAsSaved) {
    auto context = contextOn(openStore());
    insertOwner(context, "A");
    auto b = insertOwner(context, "B");
    auto c = insertOwner(context, "C");
    ASSERT_TRUE(context->save(nullptr));
    insertOwner(context, "D");
    context->deleteObject(b);
    c->setValueForKey(NSStr("Cc"), "name");
    // Each call builds a fresh request, so a predicate set for one check can't carry over to the
    // next.
    auto storeOnly = [&](std::shared_ptr<NSPredicate> predicate) {
        auto request = NSFetchRequest::fetchRequestWithEntityName("Owner");
        request->setPredicate(std::move(predicate));
        request->setSortDescriptors({by("name")});
        request->setIncludesPendingChanges(false);
        return request;
    };
    // The store's three records, as saved: no unsaved insert, the deleted one still there,
    // the changed one matched by its saved value.
    EXPECT_EQ(context->executeFetchRequest(storeOnly(nullptr), nullptr).size(), 3u);
    // The count must follow the same setting as the fetch: three saved rows, with D not added and
    // B not taken off.
    EXPECT_EQ(context->countForFetchRequest(storeOnly(nullptr), nullptr), 3u);
    EXPECT_TRUE(context->executeFetchRequest(storeOnly(NSPredicate::predicateWithFormat("name == %@", "D")), nullptr).empty());
    auto deleted = context->executeFetchRequest(storeOnly(NSPredicate::predicateWithFormat("name == %@", "B")), nullptr);
    ASSERT_EQ(deleted.size(), 1u);
    // The row matches in the store, but the object handed back is the context's own, which already
    // carries the pending delete.
    EXPECT_TRUE(deleted[0]->isDeleted());
    EXPECT_EQ(context->executeFetchRequest(storeOnly(NSPredicate::predicateWithFormat("name == %@", "C")), nullptr).size(), 1u);
    // The default still sees the unsaved work.
    EXPECT_EQ(names(fetch(context, "Owner", nullptr, {by("name")})), (std::vector<std::string>{"A", "Cc", "D"}));
}

TEST_F(ContextTests, SubentitiesAreIncludedUnlessExcluded) {
    auto context = contextOn(openStore());
    insertOwner(context, "plain");
    insertOwner(context, "special", "SpecialOwner");
    ASSERT_TRUE(context->save(nullptr));
    // Left unsaved on purpose, so the entity filter is tested on pending inserts as well as on
    // stored rows.
    insertOwner(context, "unsaved special", "SpecialOwner");
    EXPECT_EQ(fetch(context, "Owner").size(), 3u);
    auto request = NSFetchRequest::fetchRequestWithEntityName("Owner");
    // Of the three owners only "plain" is of the entity Owner itself; the saved and the unsaved
    // SpecialOwner both drop out.
    request->setIncludesSubentities(false);
    EXPECT_EQ(names(context->executeFetchRequest(request, nullptr)), (std::vector<std::string>{"plain"}));
    EXPECT_EQ(names(fetch(context, "SpecialOwner", nullptr, {by("name")})), (std::vector<std::string>{"special", "unsaved special"}));
    EXPECT_EQ(context->countForFetchRequest(NSFetchRequest::fetchRequestWithEntityName("Owner"), nullptr), 3u);
}

TEST_F(ContextTests, CountPredicateFollowsUnsavedChanges) {
    auto context = contextOn(openStore());
    auto x = insertOwner(context, "X");
    auto y = insertOwner(context, "Y");
    auto first = insertItem(context, "x1", x);
    auto second = insertItem(context, "x2", x);
    ASSERT_TRUE(context->save(nullptr));
    auto withItems = NSPredicate::predicateWithFormat("items.@count > 0");
    EXPECT_EQ(names(fetch(context, "Owner", withItems, {by("name")})), (std::vector<std::string>{"X"}));
    // Y itself is unchanged; only a new item points at it. The count in the predicate must still
    // go from 0 to 1 before any save.
    insertItem(context, "y1", y);
    EXPECT_EQ(names(fetch(context, "Owner", withItems, {by("name")})), (std::vector<std::string>{"X", "Y"}));
    context->deleteObject(first);
    // X loses its two items in two ways, one deleted and one detached, so its count goes from 2 to
    // 0 while the store still has both rows.
    second->setValueForKey(nullptr, "owner");
    EXPECT_EQ(x->countForToManyKey("items"), 0u);
    EXPECT_EQ(names(fetch(context, "Owner", withItems, {by("name")})), (std::vector<std::string>{"Y"}));
    ASSERT_TRUE(context->save(nullptr));
    // The fresh context has nothing pending, so here the same predicate is answered from saved
    // rows alone.
    auto fresh = contextOn(context->persistentStoreCoordinator());
    EXPECT_EQ(names(fetch(fresh, "Owner", withItems, {by("name")})), (std::vector<std::string>{"Y"}));
    EXPECT_EQ(names(fetch(fresh, "Owner", NSPredicate::predicateWithFormat("items.@count == 0"))), (std::vector<std::string>{"X"}));
}

TEST_F(ContextTests, DeleteRulesCascadeAndNullify) {
    auto context = contextOn(openStore());
    auto owner = insertOwner(context, "owner");
    auto item = insertItem(context, "item", owner);
    auto tag = context->insertNewObjectForEntityForName("Tag");
    // Owner, item and tag form a chain, so deleting the owner has to cascade through two
    // relationships. The note hangs on the owner by a relationship that is only cleared.
    item->setValueForKey(tag, "tag");
    auto note = context->insertNewObjectForEntityForName("Note");
    note->setValueForKey(NSStr("kept"), "text");
    note->setValueForKey(owner, "owner");
    ASSERT_TRUE(context->save(nullptr));

    // This context fetches just the owner, so the delete has to reach an item and a tag that the
    // test never loaded here.
    auto fresh = contextOn(context->persistentStoreCoordinator());
    auto stored = fetch(fresh, "Owner");
    ASSERT_EQ(stored.size(), 1u);
    fresh->deleteObject(stored[0]);
    ASSERT_TRUE(fresh->save(nullptr));
    auto check = contextOn(context->persistentStoreCoordinator());
    EXPECT_TRUE(fetch(check, "Item").empty());
    EXPECT_TRUE(fetch(check, "Tag").empty());
    auto notes = fetch(check, "Note");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(NSString::textOf(notes[0]->valueForKey("text")), "kept");
    // The note outlives its owner, and its reference is emptied rather than left pointing at a
    // deleted record.
    EXPECT_FALSE(notes[0]->valueForKey("owner"));
}

TEST_F(ContextTests, InversesAreKeptInStep) {
    auto context = contextOn(openStore());
    auto x = insertOwner(context, "X");
    auto y = insertOwner(context, "Y");
    auto item = insertItem(context, "i", x);
    EXPECT_EQ(x->objectsForToManyKey("items").size(), 1u);
    // Setting the to-one end is enough: the item leaves X's set and joins Y's without either set
    // being touched directly.
    item->setValueForKey(y, "owner");
    EXPECT_TRUE(x->objectsForToManyKey("items").empty());
    EXPECT_EQ(y->objectsForToManyKey("items"), (std::vector<std::shared_ptr<NSManagedObject>>{item}));
    auto tag = context->insertNewObjectForEntityForName("Tag");
    item->setValueForKey(tag, "tag");
    EXPECT_EQ(tag->valueForKey("item"), item);
    auto other = insertItem(context, "other", y);
    other->setValueForKey(tag, "tag");   // a tag has one item: it leaves the first
    EXPECT_EQ(tag->valueForKey("item"), other);
    EXPECT_FALSE(item->valueForKey("tag"));
    ASSERT_TRUE(context->save(nullptr));
    auto fresh = contextOn(context->persistentStoreCoordinator());
    auto items = fetch(fresh, "Item", nullptr, {by("title")});
    ASSERT_EQ(items.size(), 2u);
    // Sorted by title, "i" comes before "other", so the first record is the one that lost the tag.
    EXPECT_FALSE(items[0]->valueForKey("tag"));
    EXPECT_EQ(items[1]->valueForKey("tag"), fetch(fresh, "Tag")[0]);
    // The opposite direction: adding to the to-many end must move the item's owner from Y back to
    // X.
    x->addObjectForToManyKey(item, "items");
    EXPECT_EQ(item->valueForKey("owner"), x);
}

TEST_F(ContextTests, DidSaveNotificationCarriesIdsAndMergesIntoAnotherContext) {
    auto coordinator = openStore();
    auto writer = contextOn(coordinator);
    auto keep = insertOwner(writer, "keep");
    auto gone = insertOwner(writer, "gone");
    ASSERT_TRUE(writer->save(nullptr));
    auto reader = contextOn(coordinator);
    // The reader has to hold both records before the writer changes them, or the merge would have
    // nothing out of date to correct. Sorted by name, index 0 is "gone" and index 1 is "keep".
    auto readerOwners = fetch(reader, "Owner", nullptr, {by("name")});
    ASSERT_EQ(readerOwners.size(), 2u);

    std::shared_ptr<NSNotification> seen;
    auto observer = std::make_shared<NSObject>();
    // Registered after the first save and for the writer alone, so the counts below cover just the
    // second save: one insert, one update, one delete.
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const std::shared_ptr<NSNotification>& n) { seen = n; },
                                                       NSManagedObjectContextDidSaveNotification, writer);
    insertOwner(writer, "new");
    keep->setValueForKey(NSStr("kept"), "name");
    writer->deleteObject(gone);
    ASSERT_TRUE(writer->save(nullptr));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->object(), writer);
    for (auto [key, count] : {std::pair{NSInsertedObjectsKey, 1u}, {NSUpdatedObjectsKey, 1u}, {NSDeletedObjectsKey, 1u}}) {
        auto list = cast<NSArray>(seen->userInfo()->objectForKey(key));
        ASSERT_TRUE(list) << key;
        EXPECT_EQ(list->count(), count) << key;
        // The lists carry object IDs, not the writer's objects, which lets another context look up
        // its own copies.
        EXPECT_TRUE(cast<NSManagedObjectID>(list->firstObject())) << key;
    }
    // The merge updates objects the reader already holds: the renamed one shows its new name and
    // the deleted one loses its context. The new record turns up in the next fetch.
    reader->mergeChangesFromContextDidSaveNotification(seen);
    EXPECT_EQ(NSString::textOf(readerOwners[1]->valueForKey("name")), "kept");
    EXPECT_FALSE(readerOwners[0]->managedObjectContext());   // "gone" was deleted
    EXPECT_EQ(names(fetch(reader, "Owner", nullptr, {by("name")})), (std::vector<std::string>{"kept", "new"}));
    // The observer block writes to a local variable of this test, so the registration must end
    // before the test returns.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
}

TEST_F(ContextTests, ObjectIdsCrossThreadsAndBecomePermanentOnSave) {
    auto coordinator = openStore();
    auto context = contextOn(coordinator);
    auto owner = insertOwner(context, "traveller");
    // Taken before the save, because afterwards the record answers with a different, permanent ID.
    auto temporary = owner->objectID();
    EXPECT_TRUE(temporary->isTemporaryID());
    ASSERT_TRUE(context->save(nullptr));
    auto permanent = owner->objectID();
    EXPECT_FALSE(permanent->isTemporaryID());
    EXPECT_FALSE(permanent->isEqual(temporary.get()));

    std::string seenName;
    // Starts as true so that the final check fails if the block never sets it.
    bool temporaryFound = true;
    auto queue = DispatchQueue::createSerial("test.background");
    // Only IDs and the coordinator cross to the queue; the context used there is made there. The
    // call waits for the block, so the captured locals stay alive and both results are ready
    // below.
    queue->sync([&] {
        auto background = contextOn(coordinator);
        if (auto o = background->objectWithID(permanent)) seenName = NSString::textOf(o->valueForKey("name"));
        // A temporary ID can't be used to find the record from another context, even once the
        // record is saved.
        temporaryFound = background->objectWithID(temporary) != nullptr;
    });
    EXPECT_EQ(seenName, "traveller");
    EXPECT_FALSE(temporaryFound);
}

TEST_F(ContextTests, AFailedSaveWritesNothingAndKeepsTheChanges) {
    auto coordinator = openStore();
    auto context = contextOn(coordinator);
    insertOwner(context, "first");
    ASSERT_TRUE(context->save(nullptr));
    insertOwner(context, "second");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(kStorePath).c_str(), &other), SQLITE_OK);
    // An immediate transaction on a second connection takes SQLite's write lock at once, so the
    // context's save can't write until the rollback.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Keeps the wait for the lock short. The setting is static and outlasts this test, so it is
    // set again once the lock is gone.
    NSPersistentStoreCoordinator::setBusyTimeout(0.05);
    std::shared_ptr<NSError> error;
    EXPECT_FALSE(context->save(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
    // The failed save must leave "second" pending. The next save then writes it with no further
    // work by the caller, which gives two owners in the store.
    EXPECT_TRUE(context->hasChanges());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    NSPersistentStoreCoordinator::setBusyTimeout(5);
    EXPECT_TRUE(context->save(&error));
    EXPECT_EQ(fetch(contextOn(coordinator), "Owner").size(), 2u);
}

TEST_F(ContextTests, WrongValuesAndKeysAreRefusedClearly) {
    auto context = contextOn(openStore());
    auto owner = insertOwner(context, "o");
    // The type is checked when the value is set, so a number for a text attribute fails here and
    // not later at the save.
    EXPECT_THROW(owner->setValueForKey(NSNumber::make(3), "name"), NSException);
    // A try block is used because the exception's name and reason are checked too; the reason must
    // mention the wrong key.
    try {
        owner->valueForKey("colour");
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSUndefinedKeyException);
        EXPECT_NE(e.reason().find("colour"), std::string::npos);
    }
    EXPECT_THROW(context->insertNewObjectForEntityForName("Nothing"), NSException);
    try {
        // A predicate with an unknown key must raise an exception that names it, not return an
        // empty result.
        fetch(context, "Owner", NSPredicate::predicateWithFormat("colour == %@", "red"));
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("colour"), std::string::npos);
    }
    auto otherContext = contextOn(context->persistentStoreCoordinator());
    auto stranger = insertOwner(otherContext, "s");
    auto item = insertItem(context, "i", nullptr);
    // Both contexts use the same coordinator, but a relationship may still not join objects of two
    // contexts.
    EXPECT_THROW(item->setValueForKey(stranger, "owner"), NSException);
}

TEST_F(ContextTests, DeletingAnUnsavedRecordForgetsIt) {
    auto context = contextOn(openStore());
    auto owner = insertOwner(context, "brief");
    insertItem(context, "child", owner);
    context->deleteObject(owner);
    // Makes the context work through the delete before its sets are inspected. Neither record was
    // ever saved, so both the owner and the child it takes along leave the inserted set without
    // entering the deleted one.
    context->processPendingChanges();
    EXPECT_TRUE(context->insertedObjects().empty());
    EXPECT_TRUE(context->deletedObjects().empty());
    EXPECT_FALSE(context->hasChanges());
    // Saving with nothing left to write still counts as success.
    EXPECT_TRUE(context->save(nullptr));
    EXPECT_TRUE(fetch(contextOn(context->persistentStoreCoordinator()), "Item").empty());
}
}  // namespace
