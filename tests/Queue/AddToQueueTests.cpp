// Adding files to the queue: catalogued files and file URLs, the stops, the summary, the
// fall-backs of the tags, the processing flag at every way out.
#include "QueueFixture.h"

#include <sqlite3.h>

#include <set>

#include "Device.h"
#include "NSPersistentStoreCoordinator.h"

namespace {
// Hands batches of catalogue records and file URLs to the queue screen and checks what reaches the
// store, the screens and the log. A test puts files on the device, saves the catalogue if it made
// records, hands the batch off, waits, and reads the rows back with stored. Progress and summary
// texts are gathered on the screen that handed the batch off, list or folders, while a stop shows
// as an alert. The queue's beforeItem and readTag hooks let a test watch a batch or make it fail
// midway.
const char* kApp = "A0000000-0000-0000-0000-0000000000A1";

// The caller passes the word because it changes with the count: 1 file, but 0 files and 35 files.
std::string summary(int count, const std::string& word) {
    return "Added " + std::to_string(count) + " " + word + " to queue\n\nSwitch to queue tab to import audio " + word + ".";
}

// Reduces the overlay's texts to their counters. A text with the progress heading and 3 of 5 on
// its second line yields 3 of 5; the summary has another heading and is dropped.
std::vector<std::string> progressTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    // rfind from position 0 can match only at the very start, so it serves as a starts-with test.
    // The heading includes the line break, so the later find is sure to succeed.
    for (const auto& t : texts)
        if (t.rfind("Adding audio files to queue\n", 0) == 0) out.push_back(t.substr(t.find('\n') + 1));
    return out;
}
}  // namespace

class AddToQueue : public QueueFixture {};

TEST_F(AddToQueue, OneCatalogueFileIsQueuedWithItsTagsAndTheSummaryStaysThreeSeconds) {
    auto app = addApp(kApp, "Alpha", "com.example.alpha");
    auto file = addFile(app, kApp, "intro.wav");
    saveCatalogue();
    showTab(0);
    handOffAndWait({file}, 1, list);

    auto queued = stored();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->fileName(), "intro.wav");
    // The catalogue's folder begins with /private, but the queued path is stored without it. That
    // is also the form file URLs have in these tests, so both ways of adding a file agree on one
    // spelling.
    EXPECT_EQ(queued[0]->filePath(), appFolder(kApp).substr(std::string("/private").size()));
    EXPECT_EQ(queued[0]->queueType()->intValue(), 1);
    ASSERT_TRUE(queued[0]->id3tag());
    EXPECT_EQ(queued[0]->id3tag()->title(), "intro.wav title");
    EXPECT_DOUBLE_EQ(queued[0]->id3tag()->approxDuration()->doubleValue(), 3.0);
    EXPECT_EQ(queued[0]->id3tag()->album(), "Alpha");   // empty album: the app's name
    EXPECT_FALSE(queued[0]->id3tag()->noArtwork());      // left unset
    ASSERT_TRUE(queued[0]->trovixApp());
    EXPECT_EQ(queued[0]->trovixApp()->bundleID(), "com.example.alpha");

    EXPECT_EQ(progressTexts(list->texts), std::vector<std::string>{"1 of 1"});
    EXPECT_EQ(list->texts.back(), summary(1, "file"));
    // The overlay belongs to the screen that handed the batch off, not to the queue screen that
    // works through it.
    EXPECT_FALSE(overlayShown(queue));
    EXPECT_TRUE(overlayShown(list));
    EXPECT_EQ(badge(), "1");
    // The queue screen lets go of the app when the batch ends, so nothing of it carries over into
    // the next batch.
    EXPECT_EQ(queue->trovixApp(), nullptr);
    // The clock is moved by hand. At 2.9 s the summary must still be up, and the next 0.1 s
    // reaches the three seconds at which it goes.
    NSRunLoop::main()->advanceClock(2.9);
    EXPECT_TRUE(overlayShown(list));
    NSRunLoop::main()->advanceClock(0.1);
    EXPECT_FALSE(overlayShown(list));
    EXPECT_FALSE(queue->queueIsProcessing());
}

TEST_F(AddToQueue, ProgressShowsTheFirstNineThenEveryTenthAndAnEmptyBatchStillSavesAndSays0Files) {
    struct Case {
        int items;
        std::vector<std::string> progress;
        std::string summary;
    };
    std::vector<std::string> first35;
    // Of 35 items, 1 to 9 each get a text, then 10, 20 and 30. The last item, 35, gets none
    // because it is not a tenth.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30}) first35.push_back(std::to_string(n) + " of 35");
    for (const auto& c : {Case{0, {}, summary(0, "files")}, Case{35, first35, summary(35, "files")}}) {
        SCOPED_TRACE(c.items);
        std::vector<id> urls;
        for (int i = 0; i < c.items; ++i) {
            std::string path = "/var/mobile/Media/batch" + std::to_string(c.items) + "/f" + std::to_string(i) + ".wav";
            // Files are written below /private while the URLs leave it out, since /var on the
            // device is a link to /private/var.
            device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
            urls.push_back(NSURL::fileURLWithPath(path));
        }
        // Clears the previous round's texts, so the progress list and the last text belong to this
        // batch.
        folders->texts.clear();
        size_t saves = 0;
        auto observer = std::make_shared<NSObject>();
        // The block refers to the local counter, so the observer has to be removed before the
        // round ends.
        NSNotificationCenter::defaultCenter()->addObserver(observer, [&](const auto&) { ++saves; }, NSManagedObjectContextDidSaveNotification);
        handOffAndWait(urls, 0, folders);
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        EXPECT_EQ(progressTexts(folders->texts), c.progress);
        EXPECT_EQ(folders->texts.back(), c.summary);
        EXPECT_EQ(saves, c.items ? 1u : 0u);   // one save per batch (an empty one writes nothing)
    }
    EXPECT_EQ(stored().size(), 35u);
    EXPECT_FALSE(log.count("error "));
}

TEST_F(AddToQueue, AFileIsQueuedOncePerTypeAndTheStopSavesWhatCameBefore) {
    auto app = addApp(kApp, "Alpha", "com.example.alpha");
    auto a = addFile(app, kApp, "a.wav");
    auto b = addFile(app, kApp, "b.wav");
    saveCatalogue();
    handOffAndWait({a}, 1, list);
    handOffAndWait({a}, 0, list);
    // Type 1 was added first but is listed second, so the names come sorted and not in order of
    // adding. The same file under two types is no duplicate.
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"a.wav#0", "a.wav#1"}));
    EXPECT_EQ(UIAlertView::visibleAlerts().size(), 0u);

    // Added again as a song: the batch stops there, naming the file.
    handOffAndWait({b, a}, 0, list);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "File already queued");
    EXPECT_EQ(alert->message(), "This audio file (a.wav) is already in the queue.");
    // In UIKit an index of -1 means there is no cancel button; OK is an ordinary button at index
    // 0.
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    EXPECT_FALSE(overlayShown(list));
    EXPECT_FALSE(overlayShown(queue));
    EXPECT_FALSE(queue->queueIsProcessing());
    // b, queued before the stop, is saved: listed, counted, kept.
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"a.wav#0", "a.wav#1", "b.wav#0"}));
    EXPECT_EQ(badge(), "3");
    // Put away so that topAlert below finds the alert of the next batch and not this one.
    alert->dismissWithClickedButtonIndex(0);

    // One file twice in one batch: the first is queued, the batch stops at the second.
    auto c = addFile(app, kApp, "c.wav");
    saveCatalogue();
    // A batch is saved once, at its end, so the first c.wav is not yet in the store when the
    // second is checked. The check for duplicates must therefore take in rows that are still
    // unsaved.
    handOffAndWait({c, c}, 2, list);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "This audio file (c.wav) is already in the queue.");
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"a.wav#0", "a.wav#1", "b.wav#0", "c.wav#2"}));
}

TEST_F(AddToQueue, AMissingThirdOfFiveStopsTheBatchAndTheLaterItemsAreNeverLookedAt) {
    std::vector<id> urls;
    for (int i = 1; i <= 5; ++i) {
        std::string path = "/var/mobile/Media/five/" + std::to_string(i) + ".wav";
        // The third file is left out, but its URL is still handed off, so the batch meets it only
        // when it gets there.
        if (i != 3) device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
        urls.push_back(NSURL::fileURLWithPath(path));
    }
    std::vector<std::string> looked;
    // The hook runs before the item's file is checked. That is why the missing 3.wav is in the
    // list, and why the absence of 4.wav and 5.wav shows that the batch ended there.
    queue->beforeItem = [&](const QueueTableViewController::QueueItem& item) { looked.push_back(item.fileName); };
    handOffAndWait(urls, 0, folders);
    EXPECT_EQ(looked, (std::vector<std::string>{"1.wav", "2.wav", "3.wav"}));
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "File not found");
    EXPECT_EQ(topAlert()->message(), "This file (3.wav) wasn't found.");
    EXPECT_EQ(namesOf(stored()), (std::vector<std::string>{"1.wav#0", "2.wav#0"}));
    // The text for an item is shown before its file is looked for, so the failing third item still
    // has one. The total stays at the size of the batch.
    EXPECT_EQ(progressTexts(folders->texts), (std::vector<std::string>{"1 of 5", "2 of 5", "3 of 5"}));
    EXPECT_FALSE(queue->queueIsProcessing());
}

TEST_F(AddToQueue, ARecordGoneBeforeTheBatchReachesItStopsAsFileNotFoundByItsName) {
    auto app = addApp(kApp, "Alpha", "com.example.alpha");
    auto keep = addFile(app, kApp, "keep.wav");
    auto gone = addFile(app, kApp, "gone.wav");
    saveCatalogue();
    // The search re-makes the app's records on its own context meanwhile.
    auto search = cdh->copy();
    auto context = search->managedObjectContext();
    // gone belongs to the catalogue's context, and a managed object must not be used in another
    // one. It is therefore fetched here through its object ID, which both contexts understand.
    context->deleteObject(context->existingObjectWithID(gone->objectID(), nullptr));
    // Once this is saved, the row is gone from the store, while the test still holds the old
    // object and hands it off below.
    ASSERT_TRUE(context->save(nullptr));
    handOffAndWait({keep, gone}, 0, list);
    ASSERT_TRUE(topAlert());
    // The alert can still name the file although its row no longer exists.
    EXPECT_EQ(topAlert()->message(), "This file (gone.wav) wasn't found.");
    EXPECT_EQ(namesOf(stored()), std::vector<std::string>{"keep.wav#0"});
}

TEST_F(AddToQueue, NamesWithQuotesPercentOrAccentsAndOneNameInTwoFolders) {
    // Quotes could break a query built by pasting in the name, and a percent sign could be taken
    // for a format. The two files called same.wav differ only in their folder, so the folder has
    // to be part of the check for duplicates.
    std::vector<std::string> paths = {"/var/mobile/Media/a/it's \"quoted\".wav", "/var/mobile/Media/a/100% done.wav",
                                      "/var/mobile/Media/a/Café Müller.wav", "/var/mobile/Media/a/same.wav",
                                      "/var/mobile/Media/b/same.wav"};
    std::vector<id> urls;
    for (const auto& p : paths) {
        device.copyIn(TestDevice::fixture("tone.wav"), "/private" + p);
        urls.push_back(NSURL::fileURLWithPath(p));
    }
    handOffAndWait(urls, 3, folders);
    EXPECT_EQ(folders->texts.back(), summary(5, "files"));
    // Queued again, every one of them is found already queued.
    for (const auto& url : urls) {
        // Handed off one by one, because a batch stops at its first duplicate: a single batch of
        // five would try only the first name.
        handOffAndWait({url}, 3, folders);
        auto alert = topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "File already queued");
        EXPECT_NE(alert->message().find(std::dynamic_pointer_cast<NSURL>(url)->lastPathComponent()), std::string::npos);
        // Each round needs its own alert; one left standing could answer for the next name.
        alert->dismissWithClickedButtonIndex(0);
    }
    std::vector<std::string> folderOfSame;
    for (const auto& q : stored())
        if (q->fileName() == "same.wav") folderOfSame.push_back(q->filePath().value_or(""));
    EXPECT_EQ(folderOfSame.size(), 2u);
    EXPECT_EQ(stored().size(), 5u);
}

TEST_F(AddToQueue, FilesOfOneAppBesideItsBundleAndInItsDataContainerEachComeFromTheirOwnFolder) {
    const std::string data = "D0000000-0000-0000-0000-0000000000D1";
    auto app = addApp(kApp, "Alpha", "com.example.alpha");
    std::string container = DeviceApps::stored(apps.dataContainer(data, "com.example.alpha"));
    struct Case {
        const char* name;
        int location;   // 1 beside the bundle, 2 in the data container
        const char* relative;
        std::string folder;
    };
    // The files are written under their full paths, but the expected folders drop /private because
    // queued paths are stored without it.
    const std::string bundleFolder = appFolder(kApp).substr(std::string("/private").size());
    const std::string dataFolder = container.substr(std::string("/private").size());
    // The two same.wav rows agree in app, name and relative path. Only the location type says
    // which folder is meant, so ignoring it would queue one file twice or stop the batch as a
    // duplicate.
    const std::vector<Case> cases = {
        {"a.wav", 1, "", bundleFolder},
        {"b.wav", 2, "Documents", dataFolder + "/Documents"},
        {"c.wav", 1, "Sounds", bundleFolder + "/Sounds"},
        {"d.wav", 2, "", dataFolder},
        {"same.wav", 1, "", bundleFolder},
        {"same.wav", 2, "", dataFolder},
    };
    std::vector<id> files;
    auto context = cdh->managedObjectContext();
    for (const auto& c : cases) {
        std::string folder = c.location == 1 ? appFolder(kApp) : container;
        // The relative path is joined on only where there is one: b.wav goes into Documents below
        // the data container, while a.wav lies directly beside the bundle.
        if (*c.relative) folder += std::string("/") + c.relative;
        device.copyIn(TestDevice::fixture("tone.wav"), folder + "/" + c.name);
        auto file = context->insertNewObject<AudioFile>("AudioFile");
        file->setFileName(std::string(c.name));
        file->setFileRelativePath(std::string(c.relative));
        file->setLocationType(NSNumber::make(c.location));
        file->setTrovixApp(app);
        files.push_back(file);
    }
    saveCatalogue();
    handOffAndWait(files, 0, list);
    EXPECT_EQ(list->texts.back(), summary(static_cast<int>(cases.size()), "files"));
    // A multiset ignores the order but keeps repeats. Two rows wrongly taken from one folder would
    // show as a difference instead of merging into one entry.
    std::multiset<std::string> expected, queued;
    for (const auto& c : cases) expected.insert(c.folder + "/" + c.name);
    for (const auto& q : stored()) queued.insert(q->filePath().value_or("") + "/" + q->fileName().value_or(""));
    EXPECT_EQ(queued, expected);
}

TEST_F(AddToQueue, ArtistAndGenreFallBackOnTheAppsStoreMetadataWhenItIsReadableText) {
    // Wraps the body in a complete property list, so that a case such as the array at the top
    // level is well formed and is refused for its type alone.
    auto plist = [](const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + body + "</plist>";
    };
    struct Case {
        const char* what;
        std::string metadata;   // "" : no file
        std::optional<std::string> artist, genre;
        bool systemApp = false;   // files inside its bundle in /Applications, which holds no store metadata
    };
    // The playlist artist comes before the artist name. Broken XML, a list at the top level and
    // values of other types all end without artist and genre, and the batch goes on: the number 7
    // is not turned into text.
    const std::vector<Case> cases = {
        {"playlist artist first", plist("<dict><key>playlistArtistName</key><string>Playlist</string><key>artistName</key>"
                                        "<string>Artist</string><key>genre</key><string>Games</string></dict>"),
         "Playlist", "Games"},
        {"artist name alone", plist("<dict><key>artistName</key><string>Artist</string></dict>"), "Artist", std::nullopt},
        {"empty playlist artist", plist("<dict><key>playlistArtistName</key><string></string><key>artistName</key>"
                                        "<string>Artist</string></dict>"),
         "Artist", std::nullopt},
        {"no file", "", std::nullopt, std::nullopt},
        {"malformed", "<plist><dict><key>artistName", std::nullopt, std::nullopt},
        {"not a dictionary", plist("<array><string>Artist</string></array>"), std::nullopt, std::nullopt},
        {"values not text", plist("<dict><key>playlistArtistName</key><integer>7</integer><key>artistName</key><array/>"
                                  "<key>genre</key><dict/></dict>"),
         std::nullopt, std::nullopt},
        {"system app, metadata inside its bundle", plist("<dict><key>artistName</key><string>Artist</string></dict>"),
         std::nullopt, std::nullopt, true},
    };
    apps.installAppList();
    std::vector<id> files;
    for (size_t i = 0; i < cases.size(); ++i) {
        // One digit completes the identifier, so this scheme holds for up to ten cases; there are
        // eight.
        std::string uuid = "C0000000-0000-0000-0000-00000000000" + std::to_string(i);
        std::string name = "App" + std::to_string(i), identifier = "com.example.app" + std::to_string(i);
        // Set up by hand, because this app lives in /Applications and its audio file lies inside
        // the bundle itself.
        if (cases[i].systemApp) {
            std::string bundle = apps.systemApp(name, identifier);
            // The metadata is put there on purpose, with a readable artist. The expected result is
            // still no artist, which shows that the file inside the bundle is not used.
            device.write(bundle + "/iTunesMetadata.plist", cases[i].metadata);
            device.copyIn(TestDevice::fixture("tone.wav"), bundle + "/f" + std::to_string(i) + ".wav");
            auto context = cdh->managedObjectContext();
            auto app = context->insertNewObject<AudioApp>("AudioApp");
            app->setAppName(name);
            app->setBundleID(identifier);
            auto file = context->insertNewObject<AudioFile>("AudioFile");
            file->setFileName("f" + std::to_string(i) + ".wav");
            file->setFileRelativePath(std::string(""));
            file->setLocationType(NSNumber::make(1));
            file->setTrovixApp(app);
            files.push_back(file);
            continue;
        }
        auto app = addApp(uuid, name, identifier, cases[i].metadata);
        files.push_back(addFile(app, uuid, "f" + std::to_string(i) + ".wav"));
    }
    saveCatalogue();
    handOffAndWait(files, 0, list);
    auto queued = stored();
    ASSERT_EQ(queued.size(), cases.size());
    // Rows come back in the order they were added, so queued[i] belongs to cases[i]. The size
    // check above keeps the index in range.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(queued[i]->id3tag()->artist(), cases[i].artist);
        EXPECT_EQ(queued[i]->id3tag()->genre(), cases[i].genre);
        if (cases[i].systemApp) {
            EXPECT_EQ(queued[i]->filePath(), "/Applications/App" + std::to_string(i) + ".app");
        }
    }
    // A tagged artist is kept whatever the metadata says.
    auto tagged = addFile(std::dynamic_pointer_cast<AudioApp>(std::dynamic_pointer_cast<AudioFile>(files[0])->trovixApp()),
                          "C0000000-0000-0000-0000-000000000000", "tagged.wav");
    // The metadata of this app offers Playlist as artist, so finding Band below shows that the
    // file's own tag comes first.
    tagged->id3tag()->setArtist(std::string("Band"));
    saveCatalogue();
    handOffAndWait({tagged}, 0, list);
    // The store still holds the rows of the first batch, so the new one is looked up by its name.
    for (const auto& q : stored()) {
        if (q->fileName() == "tagged.wav") {
            EXPECT_EQ(q->id3tag()->artist(), "Band");
        }
    }
}

TEST_F(AddToQueue, ACatalogueFileWithoutATagGetsAnEmptyOneAndEmptyTitleAndAlbumFallBack) {
    auto app = addApp(kApp, "Alpha", "com.example.alpha");
    auto bare = addFile(app, kApp, "bare.wav", false);
    auto empty = addFile(app, kApp, "empty.wav");
    // Both fields are present but empty, which is a different case from the record above that has
    // no tag at all.
    empty->id3tag()->setTitle(std::string(""));
    empty->id3tag()->setAlbum(std::string(""));
    auto full = addFile(app, kApp, "full.wav");
    full->id3tag()->setAlbum(std::string("Live"));
    full->id3tag()->setTrackNumber(NSNumber::make(4));
    full->id3tag()->setComposer(std::string("Someone"));
    saveCatalogue();
    handOffAndWait({bare, empty, full}, 0, list);
    auto q = stored();
    ASSERT_EQ(q.size(), 3u);
    ASSERT_TRUE(q[0]->id3tag());
    // The file name replaces an empty title in a tag that exists. bare.wav had no tag, so its new
    // one is left without a title, unlike that of empty.wav.
    EXPECT_EQ(q[0]->id3tag()->title(), std::nullopt);
    EXPECT_EQ(q[1]->id3tag()->title(), "empty.wav");
    EXPECT_EQ(q[1]->id3tag()->album(), "Alpha");
    // An album of its own is kept; the app's name, Alpha, steps in only where the album is empty.
    EXPECT_EQ(q[2]->id3tag()->album(), "Live");
    EXPECT_EQ(q[2]->id3tag()->trackNumber()->intValue(), 4);
    EXPECT_EQ(q[2]->id3tag()->composer(), "Someone");
}

TEST_F(AddToQueue, FileURLsTakeTheTagsReadFromTheFileOrTheAddedUsingTagWhenTheReaderGivesNoneOrRaises) {
    struct Case {
        const char* fixture;
        const char* name;
        bool raises;
        std::string title;
        std::optional<std::string> album;
    };
    const std::vector<Case> cases = {
        {"itunes-tags.m4a", "tagged.m4a", false, "", std::nullopt},   // its own title, filled below
        {"tone.wav", "untitled.wav", false, "untitled.wav", std::nullopt},
        {"tone.wav", "raising.wav", true, "raising.wav", "Added using Velmora+"},
    };
    std::vector<id> urls;
    for (const auto& c : cases) {
        std::string path = std::string("/var/mobile/Media/urls/") + c.name;
        device.copyIn(TestDevice::fixture(c.fixture), "/private" + path);
        urls.push_back(NSURL::fileURLWithPath(path));
    }
    // Replaces the reader but still calls the real one first, so two of the files go through it
    // unchanged.
    queue->readTag = [&](const std::shared_ptr<NSURL>& url) {
        auto tag = queue->baseReadTag(url);
        if (url->lastPathComponent() == "raising.wav") {
            // Alters the tag before raising, so the failure leaves a half-filled object behind.
            // The text half must not turn up as the title of raising.wav.
            tag->setTitle(std::string("half"));
            NSException::raise(NSInternalInconsistencyException, "reader failed");
        }
        return tag;
    };
    handOffAndWait(urls, 0, folders);
    auto q = stored();
    ASSERT_EQ(q.size(), 3u);
    std::map<std::string, std::shared_ptr<QueuedAudioFile>> byName;
    for (const auto& f : q) byName[*f->fileName()] = f;
    // The fixture's own title is not spelled out here. It is enough that there is one and that it
    // differs from the file name, which would be the fall-back.
    EXPECT_FALSE(byName["tagged.m4a"]->id3tag()->title().value_or("").empty());
    EXPECT_NE(byName["tagged.m4a"]->id3tag()->title(), "tagged.m4a");
    EXPECT_EQ(byName["untitled.wav"]->id3tag()->title(), "untitled.wav");
    EXPECT_EQ(byName["raising.wav"]->id3tag()->title(), "raising.wav");
    EXPECT_EQ(byName["raising.wav"]->id3tag()->album(), "Added using Velmora+");
    // A file handed off as a URL comes from no catalogued app, so the row has none to point to.
    EXPECT_EQ(byName["raising.wav"]->trovixApp(), nullptr);
    // The half-filled tag went with the failure: one tag per queued file, no other.
    auto context = storeContexts.back();
    // Counts all tags in the store, attached to a file or not. Three files need three tags; an
    // abandoned one would make it four.
    EXPECT_EQ(context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("ID3Tag"), nullptr).size(), 3u);
    EXPECT_EQ(log.count("Caught exception reader failed"), 1u);
}

TEST_F(AddToQueue, TheFlagIsClearedAtEveryWayOutAndTheNextBatchRunsAtOnce) {
    // With exists false the URL is made but no file is written, which gives the missing item. The
    // cast gives the URL the common type that a batch's items have.
    auto url = [&](const std::string& name, bool exists = true) {
        std::string path = "/var/mobile/Media/flag/" + name;
        if (exists) device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
        return std::static_pointer_cast<NSObject>(NSURL::fileURLWithPath(path));
    };
    // Made once, so that the batch really holds the same item twice.
    auto twice = url("twice.wav");
    struct Case {
        const char* what;
        std::vector<id> items;
        int added;   // queued files in the store after the batch
    };
    // The numbers are running totals, because the store is not emptied between rounds. a.wav makes
    // 1, b.wav before the missing file makes 2, twice.wav counts once for 3, and c.wav and d.wav
    // make 5. An item that raises is therefore skipped, while a missing or repeated one ends the
    // batch.
    std::vector<Case> cases = {
        {"end", {url("a.wav")}, 1},
        {"missing file", {url("b.wav"), url("missing.wav", false)}, 2},
        {"already queued", {twice, twice}, 3},
        {"an item raises", {url("c.wav"), url("boom.wav"), url("d.wav")}, 5},
    };
    queue->beforeItem = [](const QueueTableViewController::QueueItem& item) {
        if (item.fileName == "boom.wav") NSException::raise(NSGenericException, "item failed");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<bool> seen;
        auto observer = std::make_shared<NSObject>();
        // The flag is read inside the notification, not afterwards. A listener that starts the
        // next batch from there needs it cleared already.
        NSNotificationCenter::defaultCenter()->addObserver(
            observer, [&](const auto&) { seen.push_back(queue->queueIsProcessing()); }, QueueProcessingDidEndNotification);
        handOff(c.items, 4, folders);
        idle();
        NSNotificationCenter::defaultCenter()->removeObserver(observer.get());
        EXPECT_FALSE(queue->queueIsProcessing());
        // A single false means two things: the end was announced once, and the flag was down by
        // then.
        EXPECT_EQ(seen, std::vector<bool>{false});
        EXPECT_EQ(stored().size(), static_cast<size_t>(c.added));
        EXPECT_FALSE(overlayShown(queue));
        // The stopped batches leave an alert up, which must not reach the next round.
        UIAlertView::dismissAllForTesting();
    }
    EXPECT_EQ(log.count("Caught exception item failed"), 1u);
    // The summary counts the files actually added.
    EXPECT_EQ(folders->texts.back(), summary(2, "files"));
}

TEST_F(AddToQueue, AFailedSaveIsLoggedAndTheSummaryShownAllTheSame) {
    std::string path = "/var/mobile/Media/locked.wav";
    device.copyIn(TestDevice::fixture("tone.wav"), "/private" + path);
    std::string store = cdh->storeURL()->path();
    sqlite3* other = nullptr;
    // SQLite opens a real file, so the store's device path is first turned into a host path. This
    // second connection plays another user of the database.
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(store).c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
    // batch's save finds the database locked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The save now gives up after 0.05 s instead of keeping the test waiting. The value is set to
    // 5 again below, since it is shared by later stores.
    NSPersistentStoreCoordinator::setBusyTimeout(0.05);
    handOffAndWait({NSURL::fileURLWithPath(path)}, 0, folders);
    // Ends the transaction and releases the lock. This has to come before the second hand-off,
    // whose save must succeed.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    NSPersistentStoreCoordinator::setBusyTimeout(5);
    EXPECT_EQ(log.count("error "), 1u);
    // The summary counts the files added to the context, not those written: it says 1 while the
    // store is still empty.
    EXPECT_EQ(folders->texts.back(), summary(1, "file"));
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(queue->queueIsProcessing());
    // The next save writes it; meanwhile it counts as queued.
    handOffAndWait({NSURL::fileURLWithPath(path)}, 0, folders);
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "File already queued");
    // The second batch adds nothing, but it saves when it stops, and that save writes the row left
    // over from the first. Hence one row and not two.
    EXPECT_EQ(stored().size(), 1u);
}
