/*
 * Describes a model in code and opens an SQLite store of it at one fixed path, so that tests can
 * work with contexts and records alone. The usual path is openStore, contextOn, the insert
 * helpers, a save by the test itself, then fetch and names to compare the result. The insert
 * helpers do not save. Opening the store again within a test reaches the same file, with the
 * fixture's model or with another one passed in.
 */
#pragma once
// A small model of owners, items, notes and tags, and a store of it on a test device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CoreData.h"
#include "Foundation.h"
#include "TestDevice.h"

// Each flag changes one thing: an added nickname attribute, rank stored as text instead of a
// number, or an index on title. With all of them false this is the model the fixture uses by
// default.
inline std::shared_ptr<NSManagedObjectModel> makeTestModel(bool withExtraColumn = false, bool rankAsText = false,
                                                           bool titleIndexed = false) {
    using A = NSAttributeDescription;
    using R = NSRelationshipDescription;
    // Every entity makes plain managed objects, so the tests read and write values by key.
    auto plain = [] { return std::make_shared<NSManagedObject>(); };
    auto owner = NSEntityDescription::make("Owner", "Owner", plain);
    owner->addAttribute(A::make("name", NSAttributeType::String));
    owner->addAttribute(A::make("flag", NSAttributeType::Boolean));
    // Both sides of a relationship name each other as inverse: "items" here and "owner" on Item.
    // The flag marks the to-many side. Deleting an owner deletes its items but keeps its notes,
    // whose owner is cleared.
    owner->addRelationship(R::make("items", "Item", "owner", true, NSDeleteRule::Cascade));
    owner->addRelationship(R::make("notes", "Note", "owner", true, NSDeleteRule::Nullify));
    if (withExtraColumn) owner->addAttribute(A::make("nickname", NSAttributeType::String));
    // The last argument names the parent entity. A SpecialOwner therefore has name, flag and the
    // relationships of Owner besides its own level, and insertOwner can create one.
    auto special = NSEntityDescription::make("SpecialOwner", "SpecialOwner", plain, "Owner");
    special->addAttribute(A::make("level", NSAttributeType::Integer32));
    auto item = NSEntityDescription::make("Item", "Item", plain);
    auto title = A::make("title", NSAttributeType::String);
    title->setIndexed(titleIndexed);
    item->addAttribute(title);
    item->addAttribute(A::make("rank", rankAsText ? NSAttributeType::String : NSAttributeType::Integer32));
    item->addRelationship(R::make("owner", "Owner", "items", false, NSDeleteRule::Nullify));
    // One to one, with different rules on the two sides: deleting an item takes its tag along,
    // while deleting a tag leaves the item without one.
    item->addRelationship(R::make("tag", "Tag", "item", false, NSDeleteRule::Cascade));
    auto note = NSEntityDescription::make("Note", "Note", plain);
    note->addAttribute(A::make("text", NSAttributeType::String));
    note->addRelationship(R::make("owner", "Owner", "notes", false, NSDeleteRule::Nullify));
    auto tag = NSEntityDescription::make("Tag", "Tag", plain);
    tag->addAttribute(A::make("label", NSAttributeType::String));
    tag->addRelationship(R::make("item", "Item", "tag", false, NSDeleteRule::Nullify));
    auto model = NSManagedObjectModel::make();
    model->setName("TestModel");
    model->setEntities({owner, special, item, note, tag});
    return model;
}

class StoreFixture : public ::testing::Test {
protected:
    // A path on the device. Code that opens the file directly has to translate it with hostPath
    // first.
    static constexpr const char* kStorePath = "/var/mobile/test.sqlite";

    // Returns null if the store could not be added. A given error pointer is written in either
    // case, so it does not keep the value of an earlier call. Without a model the fixture's own is
    // used.
    std::shared_ptr<NSPersistentStoreCoordinator> openStore(std::shared_ptr<NSManagedObjectModel> m = nullptr,
                                                            std::shared_ptr<NSError>* error = nullptr, bool migrate = true) {
        auto coordinator = NSPersistentStoreCoordinator::make(m ? m : model);
        // Both options are needed to open a store written with a different model: one permits the
        // migration, the other lets the mapping be worked out from the two models. With migrate
        // false neither is set.
        auto options = migrate ? NSDictionary::make({{NSMigratePersistentStoresAutomaticallyOption, NSNumber::make(true)},
                                                     {NSInferMappingModelAutomaticallyOption, NSNumber::make(true)}})
                               : NSDictionary::make();
        std::shared_ptr<NSError> e;
        bool ok = coordinator->addPersistentStoreWithType(NSSQLiteStoreType, "", NSURL::fileURLWithPath(kStorePath), options, &e);
        if (error) *error = e;
        if (!ok) return nullptr;
        return coordinator;
    }
    std::shared_ptr<NSManagedObjectContext> contextOn(const std::shared_ptr<NSPersistentStoreCoordinator>& coordinator) {
        auto context = NSManagedObjectContext::make();
        context->setPersistentStoreCoordinator(coordinator);
        return context;
    }
    std::shared_ptr<NSManagedObject> insertOwner(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& name,
                                                 const std::string& entity = "Owner") {
        auto o = context->insertNewObjectForEntityForName(entity);
        o->setValueForKey(NSStr(name), "name");
        return o;
    }
    std::shared_ptr<NSManagedObject> insertItem(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& title,
                                                const std::shared_ptr<NSManagedObject>& owner, long rank = 0) {
        auto i = context->insertNewObjectForEntityForName("Item");
        i->setValueForKey(NSStr(title), "title");
        i->setValueForKey(NSNumber::make(rank), "rank");
        // A null owner leaves the relationship unset, so tests about items alone can pass nullptr.
        if (owner) i->setValueForKey(owner, "owner");
        return i;
    }
    std::vector<std::string> names(const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& key = "name") {
        std::vector<std::string> out;
        for (auto& o : objects) out.push_back(NSString::textOf(o->valueForKey(key)));
        return out;
    }
    // An error fails the test but does not stop it; the result is still returned. With no sort
    // descriptors the order is not fixed, so a test that compares positions should pass some.
    std::vector<std::shared_ptr<NSManagedObject>> fetch(const std::shared_ptr<NSManagedObjectContext>& context, const std::string& entity,
                                                        std::shared_ptr<NSPredicate> predicate = nullptr,
                                                        std::vector<std::shared_ptr<NSSortDescriptor>> sort = {}) {
        auto request = NSFetchRequest::fetchRequestWithEntityName(entity);
        request->setPredicate(std::move(predicate));
        request->setSortDescriptors(std::move(sort));
        std::shared_ptr<NSError> error;
        auto result = context->executeFetchRequest(request, &error);
        EXPECT_FALSE(error) << (error ? error->description() : "");
        return result;
    }
    // Takes the selector before the direction, the reverse of the descriptor's own order, so that
    // the direction can usually be left out.
    static std::shared_ptr<NSSortDescriptor> by(const std::string& key, const std::string& selector = "compare:", bool ascending = true) {
        return NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(key, ascending, selector);
    }

    TestDevice device;
    std::shared_ptr<NSManagedObjectModel> model = makeTestModel();
};
