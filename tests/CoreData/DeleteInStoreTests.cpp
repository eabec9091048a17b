// Deleting a stored record whose cascading to-many members the context has not read: the
// members (and what their own rules take) go in the store, in the save's transaction, without
// being read; what the contexts hold of them is forgotten; the other rules still hold.
#include "StoreFixture.h"

class DeleteInStoreTests : public StoreFixture {
protected:
    // Two owners ("doomed" of the given entity, and "kept"), each with items that have tags, and
    // a note; saved.
    std::shared_ptr<NSPersistentStoreCoordinator> fill(int items, const std::string& entity = "Owner") {
        auto coordinator = openStore();
        auto context = contextOn(coordinator);
        for (const auto& [name, kind] : {std::pair<std::string, std::string>{"doomed", entity}, {"kept", "Owner"}}) {
            auto owner = insertOwner(context, name, kind);
            for (int i = 0; i < items; ++i) {
                auto item = insertItem(context, name + std::to_string(i), owner, i);
                auto tag = context->insertNewObjectForEntityForName("Tag");
                tag->setValueForKey(NSStr("tag of " + name + std::to_string(i)), "label");
                item->setValueForKey(tag, "tag");
            }
            auto note = context->insertNewObjectForEntityForName("Note");
            note->setValueForKey(NSStr("note of " + name), "text");
            note->setValueForKey(owner, "owner");
        }
        EXPECT_TRUE(context->save(nullptr));
        return coordinator;
    }
    std::shared_ptr<NSManagedObject> owner(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& name) {
        auto found = fetch(context, "Owner", NSPredicate::predicateWithFormat("name == %@", name));
        return found.empty() ? nullptr : found[0];
    }
    size_t registered(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& entity) {
        size_t n = 0;
        for (auto& o : context->registeredObjects()) n += o->entity()->name() == entity && !o->isFault();
        return n;
    }
    // What the store holds, read through a new context: item titles, tag labels, notes with their owner.
    struct Stored {
        std::vector<std::string> items, tags, notes;
        bool operator==(const Stored&) const = default;
    };
    Stored stored(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator) {
        auto check = contextOn(coordinator);
        Stored out;
        out.items = names(fetch(check, "Item", nullptr, {by("title")}), "title");
        out.tags = names(fetch(check, "Tag", nullptr, {by("label")}), "label");
        for (auto& note : fetch(check, "Note", nullptr, {by("text")})) {
            auto owner = cast<NSManagedObject>(note->valueForKey("owner"));
            out.notes.push_back(NSString::textOf(note->valueForKey("text")) + "@" + (owner ? NSString::textOf(owner->valueForKey("name")) : "nil"));
        }
        return out;
    }
};

// An owner of the entity itself and one of a sub-entity.
class DeleteInStoreOwnerKinds : public DeleteInStoreTests, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeleteInStoreOwnerKinds, MembersGoInTheStoreWithoutBeingReadAndOtherRulesHold) {
    auto coordinator = fill(3, GetParam());
    auto context = contextOn(coordinator);
    auto doomed = owner(context, "doomed");
    ASSERT_TRUE(doomed);
    context->deleteObject(doomed);
    std::shared_ptr<NSError> error;
    ASSERT_TRUE(context->save(&error)) << (error ? error->description() : "");
    EXPECT_EQ(registered(context, "Item"), 0u);   // nothing of the members was read
    EXPECT_EQ(registered(context, "Tag"), 0u);
    EXPECT_EQ(stored(coordinator), (Stored{{"kept0", "kept1", "kept2"},
                                           {"tag of kept0", "tag of kept1", "tag of kept2"},
                                           {"note of doomed@nil", "note of kept@kept"}}));
    auto check = contextOn(coordinator);
    EXPECT_EQ(owner(check, "kept")->objectsForToManyKey("items").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Owners, DeleteInStoreOwnerKinds, ::testing::Values("Owner", "SpecialOwner"));

// Records of the deleting context that point at the deleted owner: unsaved changes decide.
TEST_F(DeleteInStoreTests, TheDeletingContextsOwnChangesDecide) {
    auto coordinator = fill(3);
    auto context = contextOn(coordinator);
    auto doomed = owner(context, "doomed");
    auto kept = owner(context, "kept");
    auto items = fetch(context, "Item", NSPredicate::predicateWithFormat("owner == %@", doomed), {by("title")});
    ASSERT_EQ(items.size(), 3u);
    auto heldTag = cast<NSManagedObject>(items[0]->valueForKey("tag"));   // held, unchanged
    items[1]->setValueForKey(kept, "owner");                              // moved away: survives
    items[2]->setValueForKey(NSStr("renamed"), "title");                  // changed, still the owner's: goes
    auto added = insertItem(context, "added", doomed);                    // new for the owner: goes
    context->deleteObject(doomed);

    std::shared_ptr<NSNotification> seen;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const std::shared_ptr<NSNotification>& n) { seen = n; },
                                                       NSManagedObjectContextDidSaveNotification, context);
    ASSERT_TRUE(context->save(nullptr));
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());

    for (const auto& gone : {items[0], heldTag, items[2]}) {
        EXPECT_TRUE(gone->isDeleted());
        EXPECT_FALSE(gone->managedObjectContext());
    }
    EXPECT_FALSE(items[1]->isDeleted());
    EXPECT_EQ(items[1]->valueForKey("owner"), kept);
    EXPECT_EQ(stored(coordinator).items, (std::vector<std::string>{"doomed1", "kept0", "kept1", "kept2"}));
    EXPECT_EQ(stored(coordinator).tags.size(), 4u);
    EXPECT_EQ(kept->objectsForToManyKey("items").size(), 4u);
    // The notification names the records the other contexts may hold: the owner and what this
    // context held of its members.
    ASSERT_TRUE(seen);
    auto deletedIDs = cast<NSArray>(seen->userInfo()->objectForKey(NSDeletedObjectsKey));
    ASSERT_TRUE(deletedIDs);
    std::vector<std::string> gone;
    for (auto& item : *deletedIDs) gone.push_back(item->description());
    EXPECT_EQ(deletedIDs->count(), 5u) << ::testing::PrintToString(gone);   // owner, the held item and its tag, the renamed item and its tag
    EXPECT_TRUE(added->isDeleted());
}

TEST_F(DeleteInStoreTests, AnotherContextForgetsWhatItHeldOfTheMembers) {
    auto coordinator = fill(2);
    auto reader = contextOn(coordinator);
    auto items = fetch(reader, "Item", nullptr, {by("title")});
    ASSERT_EQ(items.size(), 4u);
    auto tag = cast<NSManagedObject>(items[0]->valueForKey("tag"));
    auto note = fetch(reader, "Note", NSPredicate::predicateWithFormat("text == %@", std::string("note of doomed")))[0];
    auto request = NSFetchRequest::fetchRequestWithEntityName("Item");
    request->setSortDescriptors({by("title")});
    auto list = NSFetchedResultsController::make(request, reader, "", "");
    ASSERT_TRUE(list->performFetch(nullptr));

    auto writer = contextOn(coordinator);
    writer->deleteObject(owner(writer, "doomed"));
    std::shared_ptr<NSNotification> seen;
    auto observer = std::make_shared<NSObject>();
    NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const std::shared_ptr<NSNotification>& n) { seen = n; },
                                                       NSManagedObjectContextDidSaveNotification, writer);
    ASSERT_TRUE(writer->save(nullptr));
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
    ASSERT_TRUE(seen);
    reader->mergeChangesFromContextDidSaveNotification(seen);

    EXPECT_TRUE(items[0]->isDeleted());
    EXPECT_TRUE(items[1]->isDeleted());
    EXPECT_TRUE(tag->isDeleted());
    EXPECT_FALSE(items[2]->isDeleted());
    EXPECT_FALSE(note->valueForKey("owner"));
    EXPECT_EQ(names(list->fetchedObjects(), "title"), (std::vector<std::string>{"kept0", "kept1"}));
}

TEST_F(DeleteInStoreTests, ARolledBackDeleteTakesNothing) {
    auto coordinator = fill(2);
    auto before = stored(coordinator);
    auto context = contextOn(coordinator);
    context->deleteObject(owner(context, "doomed"));
    context->processPendingChanges();
    context->rollback();
    insertOwner(context, "other");
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_EQ(stored(coordinator), before);
}
