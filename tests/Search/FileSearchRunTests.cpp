// Whole searches on small devices: what each kind of run walks, stores, keeps and removes,
// what it tells the Apps screen, and in which order.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "AudioFile.h"
#include "FileSearch.h"
#include "ID3Tag.h"
#include "QueuedAudioFile.h"
#include "LogCapture.h"
#include "NSFetchRequest.h"
#include "NSFileManager.h"
#include "NSManagedObjectContext.h"
#include "SearchDevice.h"
#include "TrovixApp.h"
#include "CoreDataHelper.h"

using Files = std::set<std::string>;

namespace {
// Folder names of the app's bundle container and data container. Tests build paths from kUser to
// add files or spoil the Info.plist after a first search.
const char* kUser = "11111111-0000-0000-0000-000000000001";
const char* kUserData = "22222222-0000-0000-0000-000000000001";

// A user app with one file beside its .app, one inside it and one in its data container.
void installUserApp(SearchDevice& s) {
    std::string bundle = s.apps.userApp(kUser, "Player", "com.example.player");
    // userApp() answers the path of the .app itself. Its parent is the container, where files
    // beside the .app belong.
    std::string container = NSString::stringByDeletingLastPathComponent(bundle);
    s.file(container + "/Intro.mp3", "id3-tags.mp3");
    s.file(bundle + "/Sounds/click.wav", "tone.wav");
    std::string data = s.apps.dataContainer(kUserData, "com.example.player");
    s.file(data + "/Documents/Song.m4a", "itunes-tags.m4a");
}
}  // namespace

TEST(FileSearchRun, BelowiOS8OnlyTheBundleFolderIsWalked) {
    for (const char* version : {"7.1", "10.3.3"}) {
        SCOPED_TRACE(version);
        SearchDevice s(version);
        installUserApp(s);
        // The first argument chooses a partial run, here false for a full one, and the second
        // names the selector sent to the screen at the end. An optional third restricts the run to
        // one app by its bundle ID.
        s.search(false, "fullFileSearchDidComplete");
        // Catalogue entries read "folder:path": 1 stands for the bundle side and 2 for the data
        // container, and the path is relative to the folder that was walked.
        Files expected{"1:Intro.mp3", "1:Player.app/Sounds/click.wav"};
        // The data container is walked from iOS 8 on, so 7.1 expects two files and 10.3.3 expects
        // three.
        if (std::string(version) != "7.1") expected.insert("2:Documents/Song.m4a");
        EXPECT_EQ(s.catalogue()["com.example.player"], expected);
        EXPECT_EQ(s.screen->ends, std::vector<std::string>{"full"});
        EXPECT_EQ(s.screen->files, static_cast<int64_t>(expected.size()));
        EXPECT_EQ(s.screen->apps, 1);   // files in both folders count the app once
        EXPECT_EQ(s.screen->removed, 0);
    }
}

TEST(FileSearchRun, SystemAndStashedAppsWalkTheirAppFolderOnly) {
    SearchDevice s;
    std::string system = s.apps.systemApp("Music", "com.apple.Music");
    s.file(system + "/Sounds/Preview.m4a", "itunes-tags.m4a");
    s.file("/Applications/Beside.mp3", "id3-tags.mp3");   // beside the .app: not the app's
    std::string stashed = s.apps.stashedApp("Tonebox", "com.example.tonebox");
    s.file(stashed + "/Ping.wav", "tone.wav");
    s.file("/var/stash/Applications/Other.wav", "tone.wav");
    // The container is a proper one for the system app and holds a playable file, so the file's
    // absence from the catalogue shows that no data pass ran for it.
    std::string data = s.apps.dataContainer("33333333-0000-0000-0000-000000000001", "com.apple.Music");
    s.file(data + "/Documents/Never.wav", "tone.wav");
    // A stashed app's data container is never walked either, though its path lies outside the stash.
    std::string stashedData = s.apps.dataContainer("33333333-0000-0000-0000-000000000002", "com.example.tonebox");
    s.file(stashedData + "/Documents/Never.wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    auto catalogue = s.catalogue();
    // The walk starts in the .app itself for these apps, so the path has no "Music.app/" in front.
    // A user app's walk starts one folder higher and gives "Player.app/Sounds/click.wav".
    EXPECT_EQ(catalogue["com.apple.Music"], (Files{"1:Sounds/Preview.m4a"}));
    EXPECT_EQ(catalogue["com.example.tonebox"], (Files{"1:Ping.wav"}));
}

TEST(FileSearchRun, TheFileTypeChecksDecideWhatIsKept) {
    SearchDevice s;
    std::string bundle = s.apps.userApp(kUser, "Player", "com.example.player");
    std::string root = NSString::stringByDeletingLastPathComponent(bundle);
    s.file(root + "/LOUD.MP3", "id3-tags.mp3");          // the list holds "mp3" only
    s.file(root + "/Take", "tone.wav");                  // no extension: libmagic says audio
    s.file(root + "/Notes", "", "just some words\n");    // no extension, not audio
    s.file(root + "/readme.txt", "", "text");
    s.file(root + "/Movies/clip.m4v", "video.m4v");      // a video track: left out
    s.file(root + "/Movies/sound.m4v", "audio-only.m4v");
    s.search(false, "fullFileSearchDidComplete");
    // Two of the six files stay. LOUD.MP3 drops out although its content is audio, so the content
    // test does not rescue a file whose extension is not in the list; it helps those without an
    // extension, such as Take.
    EXPECT_EQ(s.catalogue()["com.example.player"], (Files{"1:Take", "1:Movies/sound.m4v"}));
}

TEST(FileSearchRun, StoredFilesCarryTheirTagsAndAFileInTheRootHasAnEmptyFolder) {
    SearchDevice s;
    installUserApp(s);
    s.search(false, "fullFileSearchDidComplete");
    // A copied helper has a context of its own, so the records are read from the store and not
    // from objects the search still holds in memory.
    auto context = s.helper->copy()->managedObjectContext();
    std::shared_ptr<NSError> error;
    auto request = NSFetchRequest::fetchRequestWithEntityName("AudioFile");
    std::map<std::string, std::string> titles;
    for (const auto& object : context->executeFetchRequest(request, &error)) {
        auto file = std::dynamic_pointer_cast<AudioFile>(object);
        ASSERT_TRUE(file->id3tag()) << file->fileName().value_or("");
        if (file->fileName() == "Intro.mp3") {
            // The file lies directly in the container, so its relative path has to be present and
            // empty. Comparing with an optional tells this apart from a path that was never set.
            EXPECT_EQ(file->fileRelativePath(), std::optional<std::string>(""));
        }
        titles[file->fileName().value_or("")] = file->id3tag()->title().value_or("");
    }
    // Looking up a name that was not stored yields an empty string, so these lines also fail when
    // the file itself is absent.
    EXPECT_FALSE(titles["Intro.mp3"].empty());
    EXPECT_FALSE(titles["Song.m4a"].empty());
}

TEST(FileSearchRun, ProgressShowsTheFirstNineCountsThenEveryTenth) {
    SearchDevice s;
    std::string bundle = s.apps.userApp(kUser, "Player", "com.example.player");
    for (int i = 0; i < 25; ++i) s.file(bundle + "/t" + std::to_string(i) + ".wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    std::vector<std::string> counts;
    for (const auto& text : s.screen->texts) {
        // The count is the last line of a progress text, so it starts after the last line break.
        // The bare "Full search" has no break and is passed over.
        size_t at = text.rfind('\n');
        if (at != std::string::npos && text.find(" files found") != std::string::npos) counts.push_back(text.substr(at + 1));
    }
    std::vector<std::string> expected;
    // With 25 files the texts show 0 to 9, then 10 and 20. The final 25 is not shown, as it is no
    // multiple of ten.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}) expected.push_back(std::to_string(c) + " files found");
    // The bundle pass, then the data pass of the same app (no data container: nothing found).
    expected.push_back("0 files found");
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(s.screen->texts.front(), "Full search");
    EXPECT_EQ(s.screen->texts[1], "Full search\napp 1 of 1\nPlayer\n0 files found");
}

TEST(FileSearchRun, APartialSearchKeepsCompleteRecordsAndRemovesGoneApps) {
    SearchDevice s;
    installUserApp(s);
    std::string gone = s.apps.userApp("44444444-0000-0000-0000-000000000001", "Gone", "com.example.gone");
    s.file(gone + "/bye.wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    ASSERT_EQ(s.catalogue().size(), 2u);

    // The app goes away, a new one comes, and a file is added to the complete app's folder.
    s.device.write(DeviceApps::stored(gone) + "/Info.plist", "not a plist");
    std::string added = s.apps.userApp("55555555-0000-0000-0000-000000000001", "Newcomer", "com.example.newcomer");
    s.file(added + "/hello.wav", "tone.wav");
    s.file(std::string("/var/containers/Bundle/Application/") + kUser + "/Later.wav", "tone.wav");
    // Forgets the report of the full search, so that the comparison below sees the partial run's
    // report alone.
    s.screen->ends.clear();
    // The app called Gone still has its folder and its file on disk; the unreadable Info.plist
    // alone takes it off the list of installed apps, and that has to be enough for its record to
    // go.
    s.search(true, "partialFileSearchDidComplete");

    auto catalogue = s.catalogue();
    EXPECT_EQ(catalogue.count("com.example.gone"), 0u);
    EXPECT_EQ(catalogue["com.example.newcomer"], (Files{"1:Newcomer.app/hello.wav"}));
    // The complete record is left as it was: the new file is not picked up, its data files stay.
    EXPECT_EQ(catalogue["com.example.player"], (Files{"1:Intro.mp3", "1:Player.app/Sounds/click.wav", "2:Documents/Song.m4a"}));
    EXPECT_EQ(s.screen->ends, std::vector<std::string>{"partial"});
    EXPECT_EQ(s.screen->removed, 1);
    // A report covers its own run: the four files of the full search are not added in, and the
    // three of the skipped player do not count either.
    EXPECT_EQ(s.screen->files, 1);
    EXPECT_EQ(s.screen->apps, 1);
    EXPECT_EQ(s.flags()["com.example.player"], (std::pair<std::string, std::string>{"YES", "YES"}));
}

// The fault this guards against: a partial search walked no data folder, so an app installed
// since the last search got only its bundle files.
TEST(FileSearchRun, APartialSearchWalksBothFoldersOfANewApp) {
    SearchDevice s;
    installUserApp(s);
    s.search(false, "fullFileSearchDidComplete");
    std::string bundle = s.apps.userApp("99999999-0000-0000-0000-000000000001", "Later", "com.example.later");
    s.file(NSString::stringByDeletingLastPathComponent(bundle) + "/Beside.wav", "tone.wav");
    std::string data = s.apps.dataContainer("99999999-0000-0000-0000-000000000002", "com.example.later");
    s.file(data + "/Documents/Kept.mp3", "id3-tags.mp3");
    s.file(data + "/Library/Deep/Er.m4a", "itunes-tags.m4a");
    s.search(true, "partialFileSearchDidComplete");
    auto catalogue = s.catalogue();
    // Both passes add to the same record. Files from nested folders keep their whole path below
    // the container, as "Library/Deep/Er.m4a" shows.
    EXPECT_EQ(catalogue["com.example.later"], (Files{"1:Beside.wav", "2:Documents/Kept.mp3", "2:Library/Deep/Er.m4a"}));
    EXPECT_EQ(catalogue["com.example.player"].size(), 3u);
    EXPECT_EQ(s.screen->files, 3);
    // The new app has files in both folders and is still counted once.
    EXPECT_EQ(s.screen->apps, 1);
    EXPECT_EQ(s.flags()["com.example.later"], (std::pair<std::string, std::string>{"YES", "YES"}));
}

// An app's record is complete only once its last pass has ended; for apps without a data pass
// (below iOS 8, system and stashed apps) that is the bundle pass, and a partial search then
// leaves them alone.
TEST(FileSearchRun, AppsWithoutADataPassAreCompleteAfterTheirBundlePass) {
    for (const char* version : {"7.1", "10.3.3"}) {
        SCOPED_TRACE(version);
        SearchDevice s(version);
        installUserApp(s);
        std::string system = s.apps.systemApp("Music", "com.apple.Music");
        s.file(system + "/Preview.m4a", "itunes-tags.m4a");
        std::string stashed = s.apps.stashedApp("Tonebox", "com.example.tonebox");
        s.file(stashed + "/Ping.wav", "tone.wav");
        s.search(false, "fullFileSearchDidComplete");
        // Taken before the partial run, so that the later comparison shows a skipped app keeping
        // its files and not merely its record.
        auto before = s.catalogue();
        // The first flag must be YES for all three apps on both versions, though on 10.3.3 the
        // player gets there after two passes and the other two after one.
        for (const char* app : {"com.example.player", "com.apple.Music", "com.example.tonebox"})
            EXPECT_EQ(s.flags()[app].first, "YES") << app;
        s.search(true, "partialFileSearchDidComplete");
        EXPECT_EQ(s.catalogue(), before);
        EXPECT_EQ(s.screen->files, 0);   // nothing walked again
    }
}

// Every way a run deletes an app record takes its files and their tags with it, in the store,
// and leaves the queue's files of that app with their tags.
TEST(FileSearchRun, DeletedAppsTakeTheirFilesAndTagsAndLeaveTheQueue) {
    // Each case describes a second run after the same full search: a full one again, a refresh of
    // one app, or a partial one after the player has vanished. The selector has to fit the kind of
    // run, and an empty oneApp means all apps.
    struct Case {
        const char* run;
        bool partial;
        const char* end;
        std::optional<std::string> oneApp;
        bool appVanishes;
    } cases[] = {
        {"full search", false, "fullFileSearchDidComplete", std::nullopt, false},
        {"one-app refresh", false, "singleAppFileSearchDidComplete:", std::string("com.example.player"), false},
        {"vanished app", true, "partialFileSearchDidComplete", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        SearchDevice s;
        installUserApp(s);
        std::string other = s.apps.userApp("66666666-0000-0000-0000-000000000001", "Other", "com.example.other");
        s.file(other + "/o.wav", "tone.wav");
        s.search(false, "fullFileSearchDidComplete");
        {
            // The queue holds one of the player's files, with a tag of its own.
            auto context = s.helper->copy()->managedObjectContext();
            std::shared_ptr<NSError> error;
            auto request = NSFetchRequest::fetchRequestWithEntityName("AudioApp");
            request->setPredicate(NSPredicate::predicateWithFormat("bundleID == %@", std::string("com.example.player")));
            auto player = std::dynamic_pointer_cast<TrovixApp>(context->executeFetchRequest(request, &error).at(0));
            auto queued = context->insertNewObject<QueuedAudioFile>("QueuedAudioFile");
            queued->setFileName("Intro.mp3");
            // Links the queued file to the very record that the second run deletes. This tells a
            // link that is merely cleared from a deletion that spreads to the queue.
            queued->setTrovixApp(player);
            // The catalogued Intro.mp3 has its own tag, which must go. This one belongs to the
            // queued file, so the deletion must not reach it.
            auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
            tag->setTitle("queued title");
            queued->setId3tag(tag);
            // The checks at the end read through a new context, where an entry that was never
            // saved would be missing.
            ASSERT_TRUE(context->save(&error));
        }
        // An empty Info.plist takes the player off the list of installed apps while its files stay
        // on disk.
        if (c.appVanishes)
            s.device.write(DeviceApps::stored(std::string("/var/containers/Bundle/Application/") + kUser + "/Player.app/Info.plist"), "");
        s.search(c.partial, c.end, c.oneApp);

        auto context = s.helper->copy()->managedObjectContext();
        std::shared_ptr<NSError> error;
        // Fetches all records of an entity with no predicate, so records that have lost their
        // owner are counted too.
        auto all = [&](const char* entity) { return context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName(entity), &error); };
        auto queue = all("QueuedAudioFile");
        ASSERT_EQ(queue.size(), 1u);
        auto queued = std::dynamic_pointer_cast<QueuedAudioFile>(queue[0]);
        // In the first two cases a new record of the player exists by now, but the queued file is
        // not linked to it.
        EXPECT_FALSE(queued->trovixApp());   // the old record is gone; the queued file stays
        ASSERT_TRUE(queued->id3tag());
        EXPECT_EQ(queued->id3tag()->title(), "queued title");
        // No file without its app, no tag without its file, nothing twice.
        auto catalogue = s.catalogue();
        size_t catalogued = 0;
        // The catalogue keeps each app's files in a set, so a file stored twice adds one here but
        // two to the fetched records, and the comparison below fails.
        for (const auto& [app, files] : catalogue) catalogued += files.size();
        auto files = all("AudioFile");
        EXPECT_EQ(files.size(), catalogued);
        for (const auto& object : files) EXPECT_TRUE(std::dynamic_pointer_cast<TrovixFile>(object)->trovixApp());
        // Each file has one tag and the queued file adds one more. After a full search that is
        // four files and five tags; once the player has vanished it is one file and two tags.
        EXPECT_EQ(all("ID3Tag").size(), files.size() + 1);
        EXPECT_EQ(catalogue.count("com.example.player"), c.appVanishes ? 0u : 1u);
        EXPECT_EQ(catalogue["com.example.other"], (Files{"1:Other.app/o.wav"}));
    }
}

TEST(FileSearchRun, AOneAppRefreshRewalksOnlyThatApp) {
    SearchDevice s;
    installUserApp(s);
    std::string other = s.apps.userApp("66666666-0000-0000-0000-000000000001", "Other", "com.example.other");
    s.file(other + "/o.wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    s.file(std::string("/var/containers/Bundle/Application/") + kUser + "/Later.wav", "tone.wav");
    // Both apps get a new file. Finding the player's and missing this one shows that the refresh
    // walked the player alone.
    s.file(other + "/p.wav", "tone.wav");
    s.screen->texts.clear();
    s.search(false, "singleAppFileSearchDidComplete:", std::string("com.example.player"));

    auto catalogue = s.catalogue();
    EXPECT_EQ(catalogue["com.example.player"].count("1:Later.wav"), 1u);
    EXPECT_EQ(catalogue["com.example.other"], (Files{"1:Other.app/o.wav"}));
    // The selector for this run ends in a colon because it takes an argument: the screen is told
    // which app was refreshed.
    EXPECT_EQ(s.screen->ends.back(), "single com.example.player");
    EXPECT_EQ(s.screen->texts.front(), "App refresh: Player");
    // The app's name stands in the first line here, so the texts lack the lines "app 1 of 1" and
    // "Player" that a full search shows.
    EXPECT_EQ(s.screen->texts[1], "App refresh: Player\n0 files found");
}

TEST(FileSearchRun, AOneAppRefreshLeavesOtherUnmetRecordsAlone) {
    SearchDevice s;
    installUserApp(s);
    std::string other = s.apps.userApp("66666666-0000-0000-0000-000000000001", "Other", "com.example.other");
    s.file(other + "/o.wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    // An interrupted partial search leaves every record at "not met".
    {
        auto helper = s.helper->copy();
        auto context = helper->managedObjectContext();
        std::shared_ptr<NSError> error;
        // Puts both records into the state in which a run that clears out unmet apps would take
        // them for gone. A one-app run never looks for the other app, so it must not draw that
        // conclusion.
        for (const auto& object : context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("AudioApp"), &error))
            std::dynamic_pointer_cast<TrovixApp>(object)->setFoundInSearch(NSNumber::make(false));
        ASSERT_TRUE(context->save(&error));
    }
    s.search(false, "singleAppFileSearchDidComplete:", std::string("com.example.player"));
    auto catalogue = s.catalogue();
    EXPECT_EQ(catalogue.count("com.example.other"), 1u);
    EXPECT_EQ(catalogue.count("com.example.player"), 1u);
    // The refresh replaces the player's own record, and this does not count as a removal.
    EXPECT_EQ(s.screen->removed, 0);
}

TEST(FileSearchRun, AOneAppRefreshOfAnUnlistedAppDeletesItsRecordAndStillReports) {
    SearchDevice s;
    installUserApp(s);
    s.search(false, "fullFileSearchDidComplete");
    s.device.write(DeviceApps::stored(std::string("/var/containers/Bundle/Application/") + kUser + "/Player.app/Info.plist"), "");
    s.search(false, "singleAppFileSearchDidComplete:", std::string("com.example.player"));
    EXPECT_EQ(s.catalogue().count("com.example.player"), 0u);
    // The end is reported although there was nothing to walk, so the screen learns that the
    // refresh is over. The counts then come as 0, which differs from the -1 of a screen that got
    // no report.
    EXPECT_EQ(s.screen->ends.back(), "single com.example.player");
    EXPECT_EQ(s.screen->files, 0);
    EXPECT_EQ(s.screen->apps, 0);
}

TEST(FileSearchRun, AScreenWithoutTheEndSelectorGetsNoReport) {
    LogCapture log;
    // The second argument gives the device a screen that does not answer the end selector.
    SearchDevice s("10.3.3", true);
    installUserApp(s);
    s.search(false, "fullFileSearchDidComplete");
    EXPECT_TRUE(s.screen->ends.empty());
    // The value the screen starts with; a report of no files would have made it 0.
    EXPECT_EQ(s.screen->files, -1);
    // The selector is looked up before it is sent, so a missing one leads to one log line and the
    // run still ends normally.
    EXPECT_EQ(log.count("error with selector: fullFileSearchDidComplete"), 1u);
    EXPECT_EQ(s.catalogue()["com.example.player"].size(), 3u);   // the records are saved all the same
}

TEST(FileSearchRun, EveryStoredFileIsFoundAgainFromItsRecord) {
    SearchDevice s;
    installUserApp(s);
    // A user app whose bundle path itself is a link into the stash folder.
    s.device.mkdirs("/private/var/stash/Linked");
    // On the device /var is a link to /private/var, so this path and the one created above name
    // the same folder.
    s.file("/var/stash/Linked/Linked.app/in.wav", "tone.wav");
    s.apps.writeInfo("/var/stash/Linked/Linked.app", "com.example.linked", "");
    s.device.mkdirs(DeviceApps::stored("/var/containers/Bundle/Application/77777777-0000-0000-0000-000000000001"));
    s.device.link(DeviceApps::stored("/var/containers/Bundle/Application/77777777-0000-0000-0000-000000000001/Linked.app"),
                  "/private/var/stash/Linked/Linked.app");
    // The finished search is kept, because its getAppPathForTrovixFile() has to lead back from a
    // record to the folder that was walked.
    auto search = s.search(false, "fullFileSearchDidComplete");
    // The path is recorded as it was reached, through the link in the app's container; the stash
    // folder behind the link does not show in it.
    EXPECT_EQ(s.catalogue()["com.example.linked"], (Files{"1:Linked.app/in.wav"}));
    auto context = search->coreDataHelper()->managedObjectContext();
    std::shared_ptr<NSError> error;
    auto files = context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName("AudioFile"), &error);
    // With no files the loop below would pass without checking anything.
    ASSERT_FALSE(files.empty());
    for (const auto& object : files) {
        auto file = std::dynamic_pointer_cast<TrovixFile>(object);
        // A file in the root has an empty relative path, which leaves two slashes in a row, as in
        // "//Intro.mp3". Path lookup treats them as one.
        std::string path = search->getAppPathForTrovixFile(file) + "/" + file->fileRelativePath().value_or("") + "/" +
                           file->fileName().value_or("");
        EXPECT_TRUE(NSFileManager::defaultManager()->isRegularFileAtPath(path)) << path;
    }
}

TEST(FileSearchRun, PipesAndLinkLoopsDoNotStopTheWalk) {
    SearchDevice s;
    std::string bundle = s.apps.userApp(kUser, "Player", "com.example.player");
    std::string root = NSString::stringByDeletingLastPathComponent(bundle);
    // The pipe has an extension from the list, so its name alone would let it in. Opening a pipe
    // for reading waits for a writer, and none ever comes, so the walk has to recognise it by its
    // file type and leave it unopened.
    ASSERT_EQ(::mkfifo(s.device.host(DeviceApps::stored(root + "/pipe.mp3")).c_str(), 0644), 0);
    // A link to itself never resolves; looking it up ends in an error, which the walk must pass
    // over.
    s.device.link(DeviceApps::stored(root + "/loop"), "loop");
    // This one leads to the folder above the container. Following it would come back down into the
    // container again and again, and would pick up the files of other apps as well.
    s.device.link(DeviceApps::stored(root + "/up"), "..");
    s.file(root + "/z.wav", "tone.wav");
    s.search(false, "fullFileSearchDidComplete");
    EXPECT_EQ(s.catalogue()["com.example.player"], (Files{"1:z.wav"}));
}

TEST(FileSearchRun, AnInterruptedSearchLeavesWhatTheLastPassSaved) {
    SearchDevice s;
    installUserApp(s);
    std::string second = s.apps.userApp("88888888-0000-0000-0000-000000000001", "Second", "com.example.second");
    for (int i = 0; i < 30; ++i) s.file(second + "/s" + std::to_string(i) + ".wav", "tone.wav");
    // A child process runs a full search and is killed when the second app's walk has begun.
    pid_t child = ::fork();
    if (child == 0) {
        // The fork gives the child its own copy of the memory, so the method replaced below stays
        // unchanged in the parent, whose later search runs through to the end.
        auto search = FileSearch::initWithCoreDataHelper(s.helper);
        FileSearch::categoryMethods().methods["addTrovixFile_ExtraFields:"] = [](NSObject*, id record) {
            auto file = std::dynamic_pointer_cast<TrovixFile>(record);
            // _exit() ends the process without destructors or exit handlers, so nothing pending
            // gets saved on the way out and the child does not run on into the remaining tests.
            if (file && file->fileName() == "s5.wav") ::_exit(0);   // as if killed mid-walk
            return id();
        };
        search->performSearchWithCallAtEndForOneApp(false, "fullFileSearchDidComplete", std::nullopt);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // 0 shows that the child stopped at s5.wav. A search that ran to its end without meeting that
    // file would have left with 3.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto catalogue = s.catalogue();
    EXPECT_EQ(catalogue.count("com.example.second"), 0u);   // its pass never saved
    // The player's passes were over and saved before the second app's walk began, so its three
    // files are in the store.
    EXPECT_EQ(catalogue["com.example.player"].size(), 3u);
    // A partial search walks only the app without a complete record.
    s.search(true, "partialFileSearchDidComplete");
    catalogue = s.catalogue();
    // All thirty are there, including those the killed run had already met, because the app is
    // walked again from its start.
    EXPECT_EQ(catalogue["com.example.second"].size(), 30u);
    // 30 and not 33: the player's record was complete and is skipped.
    EXPECT_EQ(s.screen->files, 30);
}

TEST(FileSearchRun, TheContentTestLooksForTheAppsScreensFileType) {
    SearchDevice s;
    s.file("/var/mobile/Media/Take", "tone.wav");   // libmagic: audio/x-wav; charset=binary
    // The content test takes its file type from the screen, so the screen has to be set up first;
    // after this the type is "audio".
    s.screen->initHelper();
    EXPECT_EQ(s.screen->fileType(), "audio");
    EXPECT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/Take"));
    // The type is looked for anywhere in the text libmagic gives, so "audio" and "x-wav" both
    // match "audio/x-wav; charset=binary" while "video" does not.
    s.screen->setFileType("x-wav");
    EXPECT_TRUE(FileSearch::magicFileCheck("/var/mobile/Media/Take"));
    s.screen->setFileType("video");
    EXPECT_FALSE(FileSearch::magicFileCheck("/var/mobile/Media/Take"));
}
