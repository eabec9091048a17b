// The catalogue's records and lists as the screens and the search use them.
#include "CatalogueFixture.h"
#include "NSManagedObject+FirstLetter.h"

namespace {
class CatalogueModelTests : public CatalogueFixture {
protected:
    std::vector<std::string> sectionNames(const std::shared_ptr<NSFetchedResultsController>& list) {
        std::vector<std::string> out;
        for (auto& s : list->sections()) out.push_back(s->name());
        return out;
    }
};

TEST_F(CatalogueModelTests, TheAppsListShowsAppsWithFilesByLetter) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    insertFile(context, insertApp(context, "banana", "com.b"), "1.mp3");
    insertFile(context, insertApp(context, "Apple", "com.a2"), "2.mp3");
    insertFile(context, insertApp(context, "apple", "com.a1"), "3.mp3");
    insertFile(context, insertApp(context, "7 Minutes", "com.seven"), "4.mp3");
    insertApp(context, "Cherry", "com.c");   // no files: not listed
    ASSERT_TRUE(context->save(nullptr));
    auto list = helper->fetchedResultsController();
    EXPECT_EQ(sectionNames(list), (std::vector<std::string>{"7", "A", "B"}));
    EXPECT_EQ(appNames(list->fetchedObjects()), (std::vector<std::string>{"7 Minutes", "apple", "Apple", "banana"}))
        << "equal names go by bundle identifier";
    EXPECT_EQ(list->sectionIndexTitles(), (std::vector<std::string>{"7", "A", "B"}));
    EXPECT_EQ(list->sectionForSectionIndexTitleAtIndex("B", 2), 2);
    EXPECT_EQ(cast<TrovixApp>(list->objectAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 1)))->bundleID(), std::string("com.a2"));
}

TEST_F(CatalogueModelTests, AnAccentedInitialFormsItsOwnSectionWithoutBreakingTheList) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    for (const char* name : {"Emu", "\xc3\x89lan", "Eagle"}) insertFile(context, insertApp(context, name, name), "f.mp3");
    ASSERT_TRUE(context->save(nullptr));
    auto list = helper->fetchedResultsController();
    auto sections = list->sections();
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0]->name(), "E");
    EXPECT_EQ(appNames(sections[0]->objects()), (std::vector<std::string>{"Eagle", "Emu"}));
    EXPECT_EQ(sections[1]->name(), "\xc3\x89");
    EXPECT_EQ(appNames(sections[1]->objects()), (std::vector<std::string>{"\xc3\x89lan"}));
    EXPECT_EQ(appNames(list->fetchedObjects()), (std::vector<std::string>{"Eagle", "Emu", "\xc3\x89lan"}));
}

TEST_F(CatalogueModelTests, TheQueueListHasASectionPerQueueTypeInTypeOrder) {
    auto helper = queueHelper();
    auto context = helper->managedObjectContext();
    insertQueued(context, "b.mp3", 1, std::string("Zeta"), 2);
    insertQueued(context, "a.mp3", 1, std::string("Zeta"), 1);
    insertQueued(context, "c.mp3", 0, std::string("Alpha"), 1);
    insertQueued(context, "d.mp3", 1, std::string("alpha"), 9);
    insertQueued(context, "e.mp3", 1, std::nullopt, 5);
    ASSERT_TRUE(context->save(nullptr));
    auto list = helper->fetchedResultsController();
    EXPECT_EQ(sectionNames(list), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(fileNames(list->sections()[1]->objects()), (std::vector<std::string>{"e.mp3", "d.mp3", "a.mp3", "b.mp3"}))
        << "no album first, then by album, then by track number";
    auto queued = cast<QueuedAudioFile>(list->fetchedObjects()[0]);
    EXPECT_EQ(Numbers::integerValue(queued->valueForKey("QueueType")), 0);
    EXPECT_EQ(queued->queueType()->intValue(), 0);
}

TEST_F(CatalogueModelTests, TheBackgroundListFollowsUnsavedQueueChanges) {
    auto list = queueHelper();
    auto background = list->copy();
    background->setSectionNameKeyPath("QueueType");
    auto counter = std::make_shared<ChangeCounter>();
    background->setFetchedResultsControllerDelegate(counter);
    std::shared_ptr<NSFetchedResultsController> controller;
    size_t afterAdd = 0, afterDelete = 0;
    int changes = 0;
    auto queue = DispatchQueue::createSerial("queueProcessing");
    queue->sync([&] {
        controller = background->fetchedResultsController();
        auto context = background->managedObjectContext();
        auto first = insertQueued(context, "one.mp3", 0, std::nullopt, 1);
        insertQueued(context, "two.mp3", 2, std::nullopt, 1);
        context->processPendingChanges();
        afterAdd = controller->fetchedObjects().size();
        context->deleteObject(first);
        context->save(nullptr);
        afterDelete = controller->fetchedObjects().size();
        changes = counter->changes;
    });
    EXPECT_EQ(afterAdd, 2u);
    EXPECT_EQ(afterDelete, 1u);
    EXPECT_EQ(changes, 2);
}

TEST_F(CatalogueModelTests, DeletingAnAppTakesItsFilesAndTagsButLeavesTheQueue) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    auto app = insertApp(context, "Player", "com.player");
    auto found = insertFile(context, app, "song.mp3");
    insertFile(context, app, "other.mp3");
    auto queued = insertQueued(context, "song.mp3", 0, std::string("Album"), 1);
    queued->setTrovixApp(app);
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_EQ(app->trovixFilesCount(), 2u) << "a queued file is not one of the app's files";
    EXPECT_EQ(found->id3tag()->audioFile(), found);
    EXPECT_EQ(queued->trovixApp(), app);

    context->deleteObject(app);
    ASSERT_TRUE(context->save(nullptr));
    auto check = helper->copy()->managedObjectContext();
    EXPECT_TRUE(fetchAll(check, "AudioApp").empty());
    EXPECT_TRUE(fetchAll(check, "AudioFile").empty());
    auto left = fetchAll(check, "QueuedAudioFile");
    ASSERT_EQ(left.size(), 1u);
    auto stillQueued = cast<QueuedAudioFile>(left[0]);
    EXPECT_FALSE(stillQueued->trovixApp());
    ASSERT_TRUE(stillQueued->id3tag());
    EXPECT_EQ(stillQueued->id3tag()->album(), std::string("Album"));
    EXPECT_EQ(fetchAll(check, "ID3Tag").size(), 1u) << "the found files' tags went with them";
}

TEST_F(CatalogueModelTests, DeletingAFoundFileLeavesItsApp) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    auto app = insertApp(context, "Player", "com.player");
    auto file = insertFile(context, app, "song.mp3");
    ASSERT_TRUE(context->save(nullptr));
    context->deleteObject(file);
    ASSERT_TRUE(context->save(nullptr));
    auto check = helper->copy()->managedObjectContext();
    auto apps = fetchAll(check, "AudioApp");
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(cast<TrovixApp>(apps[0])->trovixFilesCount(), 0u);
    EXPECT_TRUE(fetchAll(check, "ID3Tag").empty());
}

TEST_F(CatalogueModelTests, FoundInSearchHasNoDefault) {
    auto helper = appsHelper();
    auto context = helper->managedObjectContext();
    auto fresh = insertApp(context, "New", "com.new");
    auto missed = insertApp(context, "Missed", "com.missed");
    missed->setFoundInSearch(NSNumber::make(false));
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_FALSE(fresh->foundInSearch());
    EXPECT_FALSE(fresh->searchComplete());
    auto notMet = fetchAll(context, "AudioApp", NSPredicate::predicateWithFormat("foundInSearch == NO"));
    EXPECT_EQ(appNames(notMet), (std::vector<std::string>{"Missed"}));
    fresh->setSearchComplete(NSNumber::make(true));
    EXPECT_TRUE(fresh->searchComplete()->boolValue());
    EXPECT_EQ(appNames(fetchAll(context, "AudioApp", NSPredicate::predicateWithFormat("bundleID == %@", "com.new"))),
              (std::vector<std::string>{"New"}));
}

TEST_F(CatalogueModelTests, APartialSearchFindsTheAppsItDidNotMeetWithTheirFiles) {
    auto shared = appsHelper();
    {
        auto context = shared->managedObjectContext();
        insertFile(context, insertApp(context, "Met", "com.met"), "m.mp3");
        auto gone = insertApp(context, "Gone", "com.gone");
        insertFile(context, gone, "g1.mp3");
        insertFile(context, gone, "g2.mp3");
        ASSERT_TRUE(context->save(nullptr));
    }
    auto search = shared->copy();
    auto context = search->managedObjectContext();
    for (auto& o : fetchAll(context, "AudioApp")) cast<TrovixApp>(o)->setFoundInSearch(NSNumber::make(false));
    ASSERT_TRUE(context->save(nullptr));
    auto met = cast<TrovixApp>(fetchAll(context, "AudioApp", NSPredicate::predicateWithFormat("bundleID == %@", "com.met"))[0]);
    met->setFoundInSearch(NSNumber::make(true));
    auto notMet = fetchAll(context, "AudioApp", NSPredicate::predicateWithFormat("foundInSearch == NO"));
    ASSERT_EQ(appNames(notMet), (std::vector<std::string>{"Gone"}));
    EXPECT_EQ(cast<TrovixApp>(notMet[0])->trovixFilesCount(), 2u);
    EXPECT_EQ(cast<TrovixApp>(notMet[0])->trovixFiles().size(), 2u);
    context->deleteObject(notMet[0]);
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_EQ(appNames(fetchAll(shared->copy()->managedObjectContext(), "AudioApp")), (std::vector<std::string>{"Met"}));
    EXPECT_EQ(fetchAll(shared->copy()->managedObjectContext(), "AudioFile").size(), 1u);
}

TEST_F(CatalogueModelTests, AnUnsavedQueuedFileIsFoundThroughItsBaseEntity) {
    auto helper = queueHelper();
    auto context = helper->managedObjectContext();
    insertQueued(context, "tone.m4r", 2, std::nullopt, 0);
    auto lookFor = [&](int type) {
        return fetchAll(context, "QueuedTrovixFile",
                        NSPredicate::predicateWithFormat("fileName == %@ AND filePath == %@ AND queueType == %i", "tone.m4r",
                                                         "/var/mobile/Media", type))
            .size();
    };
    EXPECT_EQ(lookFor(2), 1u);
    EXPECT_EQ(lookFor(1), 0u);
    ASSERT_TRUE(context->save(nullptr));
    EXPECT_EQ(lookFor(2), 1u);
}

TEST_F(CatalogueModelTests, RecordsCompareTheirNamesWithoutCase) {
    auto context = storeHelper()->managedObjectContext();
    auto a = insertApp(context, "Music", "1");
    auto b = insertApp(context, "mUSIC", "2");
    auto c = insertApp(context, "Notes", "3");
    EXPECT_EQ(a->caseInsensitiveCompare(b), 0);
    EXPECT_EQ(a->caseInsensitiveCompare(c), -1);
    auto f = insertFile(context, nullptr, "Song.MP3");
    auto g = insertFile(context, nullptr, "song.mp3");
    EXPECT_EQ(f->caseInsensitiveCompare(g), 0);
    EXPECT_EQ(Numbers::integerValue(c->performSelector("caseInsensitiveCompare:", a)), 1);
}

TEST_F(CatalogueModelTests, SelfFindsExactlyTheRecord) {
    auto helper = queueHelper();
    auto context = helper->managedObjectContext();
    auto wanted = insertQueued(context, "x.mp3", 0, std::nullopt, 0);
    insertQueued(context, "y.mp3", 0, std::nullopt, 0);
    ASSERT_TRUE(context->save(nullptr));
    auto editor = helper->copy();
    editor->setManagedObjectContext(context);
    editor->setPredicate(NSPredicate::predicateWithFormat("self == %@", wanted));
    EXPECT_EQ(editor->fetchedResultsController()->fetchedObjects(), (std::vector<std::shared_ptr<NSManagedObject>>{wanted}));
}
}  // namespace
