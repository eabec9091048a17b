// Saving the item editor: the six values and the artwork state into the file's tag (a new tag
// for a file without one), the Save button's state, the list that follows, the track texts,
// a refused save, and an editor that keeps answering while the queue is busy.
#include <sqlite3.h>

#include "QueueEditFixture.h"

namespace {

// These tests open a queued file's editor through the fixture, change its fields or artwork, tap
// Save and then read the tag back from the store. The tap only starts the save, and the write
// lands later on the queue, so a test lets the app go idle before it trusts the stored tag or the
// button's final state.
class EditorSave : public QueueEditFixture {
protected:
    // Types the text into the row's field, as the user does.
    void type(const std::shared_ptr<QueueEditTableViewController>& editor, long row, const std::string& text) {
        // The field is looked up in the cell on screen, so a row scrolled out of view gives no
        // field here. Rows of section 0 run title, artist, album, genre, composer, track. A failed
        // assertion leaves only this helper, and the test goes on.
        auto field = fieldIn(cell(editor, 0, row));
        ASSERT_TRUE(field);
        ASSERT_EQ(field->typeText(text), "");
    }
    std::string save(const std::shared_ptr<QueueEditTableViewController>& editor) { return saveButton(editor)->tap(); }
    // The queue list's detail text of its first row.
    std::string listDetail() {
        window->layoutIfNeeded();
        auto row = queue->tableView()->cellForRowAtIndexPath(path(0, 0));
        return row && row->detailTextLabel() ? row->detailTextLabel()->text() : "(no row)";
    }
    // Keeps a missing value apart from a stored empty text when the two are compared.
    static std::string textOf(const std::optional<std::string>& t) { return t.value_or("(unset)"); }
};

TEST_F(EditorSave, SaveWritesTheSixValuesAndTheArtworkStateThenWaitsForTheNextChange) {
    for (bool tagged : {true, false}) {
        SCOPED_TRACE(tagged ? "tagged" : "without a tag");
        std::string name = tagged ? "tagged.mp3" : "bare.mp3";
        Record r{.fileName = name, .tagged = tagged};
        r.title = "Old";
        r.artist = "Someone";
        r.trackNumber = NSNumber::make(3);
        auto editor = open(r);
        ASSERT_TRUE(editor);
        EXPECT_FALSE(saveButton(editor)->isEnabled());
        EXPECT_EQ(saveButton(editor)->title(), "Save");
        type(editor, 0, "Intro");
        EXPECT_TRUE(saveButton(editor)->isEnabled());
        type(editor, 1, "Mara Lindqvist");
        type(editor, 2, "Night Drive");
        type(editor, 3, "Electronic");
        type(editor, 4, "The Aurora Set");
        type(editor, 5, "1");
        EXPECT_EQ(save(editor), "");
        // Checked twice: the tap itself turns the button off before anything is written, and after
        // idling it must still be off, because a refused save turns it on again.
        EXPECT_FALSE(saveButton(editor)->isEnabled());
        idle();
        EXPECT_FALSE(saveButton(editor)->isEnabled());
        EXPECT_EQ(queueNavigation->topViewController(), editor);

        auto tag = storedTag(name);
        ASSERT_TRUE(tag);
        EXPECT_EQ(textOf(tag->title()), "Intro");
        EXPECT_EQ(textOf(tag->artist()), "Mara Lindqvist");
        EXPECT_EQ(textOf(tag->album()), "Night Drive");
        EXPECT_EQ(textOf(tag->genre()), "Electronic");
        EXPECT_EQ(textOf(tag->composer()), "The Aurora Set");
        ASSERT_TRUE(tag->trackNumber());
        EXPECT_EQ(tag->trackNumber()->longLongValue(), 1);
        ASSERT_TRUE(tag->noArtwork());
        EXPECT_FALSE(tag->noArtwork()->boolValue());   // the default artwork, read from an unset flag
        EXPECT_EQ(tag->artworkFile(), std::nullopt);
        EXPECT_EQ(log.count("error saving id3 tag"), 0u);

        // The list follows the save.
        queueNavigation->popToRootViewControllerAnimated(false);
        idle();
        // On the second pass the first file is still queued, so the row is found by file name
        // through the results controller instead of at a fixed index path.
        auto detailFor = [&](const std::string& file) {
            window->layoutIfNeeded();
            auto list = queue->coreDataHelper()->fetchedResultsController();
            for (const auto& o : list->fetchedObjects())
                if (std::dynamic_pointer_cast<QueuedAudioFile>(o)->fileName() == file)
                    return queue->tableView()->cellForRowAtIndexPath(list->indexPathForObject(o))->detailTextLabel()->text();
            return std::string("(no row)");
        };
        EXPECT_EQ(detailFor(name), "Intro");
    }
}

TEST_F(EditorSave, OnlyAChangeEnablesSaveAgain) {
    // The photo must be in the camera roll before the last case picks it.
    writePhoto("100APPLE/IMG_0001.JPG");
    auto editor = open(Record{.fileName = "a.mp3"});
    ASSERT_TRUE(editor);
    struct Case {
        const char* change;
        std::function<void()> make;
    };
    auto table = editor->tableView();
    // Sheet buttons by index: 0 opens the photo picker, 1 takes the default artwork, 2 is No
    // Artwork, 3 cancels.
    auto sheetButton = [&](long index) {
        EXPECT_EQ(table->tapRow(path(1, 0)), "");
        auto sheet = UIActionSheet::visibleSheet();
        ASSERT_TRUE(sheet);
        sheet->dismissWithClickedButtonIndex(index, false);
    };
    // A freshly opened editor has Save disabled, so one edit comes first to give the loop's first
    // tap something to save.
    type(editor, 0, "First");
    // Each case starts from a finished save, so the button can only have been enabled by that
    // case's own change. Default counts as a change even here, where the artwork was already the
    // default one.
    for (const auto& c : {Case{"typing", [&] { type(editor, 2, "Album"); }}, Case{"Default", [&] { sheetButton(1); }},
                          Case{"No Artwork", [&] { sheetButton(2); }},
                          Case{"a pick", [&] {
                                   sheetButton(0);
                                   auto picker = QueueEditTableViewController::imagePicker();
                                   ASSERT_TRUE(picker);
                                   picker->pickPhotoAtPath("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG");
                               }}}) {
        SCOPED_TRACE(c.change);
        EXPECT_EQ(save(editor), "");
        idle();
        EXPECT_FALSE(saveButton(editor)->isEnabled());
        c.make();
        idle();
        EXPECT_TRUE(saveButton(editor)->isEnabled());
    }
    // Cancel in the sheet, and a cancelled picker, change nothing.
    EXPECT_EQ(save(editor), "");
    idle();
    sheetButton(3);
    sheetButton(0);
    QueueEditTableViewController::imagePicker()->cancel();
    idle();
    EXPECT_FALSE(saveButton(editor)->isEnabled());
    // The pick from the loop left the state at 2, and neither the cancelled sheet nor the
    // cancelled picker moved it.
    EXPECT_EQ(QueueEditTableViewController::artworkState(), 2);
}

TEST_F(EditorSave, TheStoredArtworkStateIsTheOneChosenLast) {
    writePhoto("100APPLE/IMG_0001.JPG");
    std::string photo = "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG";
    struct Case {
        const char* name;
        std::vector<long> buttons;   // sheet buttons in turn; 0 picks the photo
        bool noArtwork;
        std::optional<std::string> artworkFile;
    };
    int n = 0;
    // "none" and "pick then default" both store no artwork file, so only the flag tells them
    // apart. In "pick then default" the buttons 0, 1 must also drop the photo's URL picked first.
    for (const auto& c : {Case{"none", {2}, true, std::nullopt}, Case{"pick", {0}, false, DCIMPhotos::assetURLText(photo)},
                          Case{"pick then default", {0, 1}, false, std::nullopt},
                          Case{"none then pick", {2, 0}, false, DCIMPhotos::assetURLText(photo)}}) {
        SCOPED_TRACE(c.name);
        // A new file for each case (s1.mp3 to s4.mp3), so no tag carries over artwork from the
        // case before.
        std::string file = "s" + std::to_string(++n) + ".mp3";
        Record r{.fileName = file};
        r.title = "T";
        auto editor = open(r);
        ASSERT_TRUE(editor);
        for (long b : c.buttons) {
            ASSERT_EQ(editor->tableView()->tapRow(path(1, 0)), "");
            UIActionSheet::visibleSheet()->dismissWithClickedButtonIndex(b, false);
            if (b == 0) QueueEditTableViewController::imagePicker()->pickPhotoAtPath(photo);
            // Lets a pick finish before the next sheet opens or Save is tapped.
            idle();
        }
        EXPECT_EQ(save(editor), "");
        idle();
        auto tag = storedTag(file);
        ASSERT_TRUE(tag);
        ASSERT_TRUE(tag->noArtwork());
        EXPECT_EQ(tag->noArtwork()->boolValue(), c.noArtwork);
        EXPECT_EQ(tag->artworkFile(), c.artworkFile);
    }
}

TEST_F(EditorSave, ATrackTextSavesOnlyAWholeNumberThatFitsTheField) {
    struct Case {
        const char* text;
        std::optional<long long> stored;
    };
    // Surrounding spaces and leading zeros are accepted, and the range is that of a signed 32-bit
    // integer: 2147483647 is stored, 2147483648 is not. One bad character rejects the whole text,
    // so "7a" gives no number rather than 7.
    const std::vector<Case> cases{{"7", 7},          {"007", 7},           {" 12 ", 12},         {"-3", -3},
                                  {"2147483647", 2147483647LL},            {"-2147483648", -2147483648LL},
                                  {"", std::nullopt}, {"abc", std::nullopt}, {"1.5", std::nullopt}, {"7a", std::nullopt},
                                  {"99999999999", std::nullopt},           {"2147483648", std::nullopt},
                                  {"1e3", std::nullopt}};
    auto editor = open(Record{.fileName = "t.mp3", .trackNumber = NSNumber::make(9)});
    ASSERT_TRUE(editor);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        QueueEditTableViewController::trackTextField()->setText(c.text);
        // The record has no title, and saving with an empty one raises an alert instead of writing
        // the tag.
        editor->nameTextField()->setText("Title");
        ASSERT_EQ(QueueEditTableViewController::trackNumberFromText(c.text) != nullptr, c.stored.has_value());
        // Text set from code sends no editing event, so the button is enabled by hand.
        editor->enableSaveButton();
        EXPECT_EQ(save(editor), "");
        idle();
        auto tag = storedTag("t.mp3");
        ASSERT_TRUE(tag);
        if (c.stored) {
            ASSERT_TRUE(tag->trackNumber());
            EXPECT_EQ(tag->trackNumber()->longLongValue(), *c.stored);
        } else {
            // A rejected text does not block the save; it clears the number stored before, as ""
            // does after -2147483648.
            EXPECT_EQ(tag->trackNumber(), nullptr);
        }
    }
}

TEST_F(EditorSave, ARefusedSaveIsLoggedAndLeavesSaveEnabledWithTheEditsKeptForTheNextSave) {
    Record r{.fileName = "a.mp3"};
    r.title = "Old";
    auto editor = open(r);
    ASSERT_TRUE(editor);
    sqlite3* store = nullptr;
    ASSERT_EQ(sqlite3_open(Device::shared().hostPath(cdh->storeURL()->path()).c_str(), &store), SQLITE_OK);
    // The trigger is part of the database file, so it also stops the app's own connection. It
    // aborts updates only, which is enough because the queued record already has its tag row.
    ASSERT_EQ(sqlite3_exec(store, "CREATE TRIGGER refuse_tags BEFORE UPDATE ON ZID3TAG BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    type(editor, 0, "New");
    EXPECT_EQ(save(editor), "");
    EXPECT_FALSE(saveButton(editor)->isEnabled());
    idle();
    EXPECT_EQ(log.count("error saving id3 tag"), 1u);
    EXPECT_TRUE(saveButton(editor)->isEnabled());
    EXPECT_EQ(textOf(storedTag("a.mp3")->title()), "Old");

    ASSERT_EQ(sqlite3_exec(store, "DROP TRIGGER refuse_tags", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(store);
    // Nothing is typed again: "New" must still be in the field from the refused save.
    EXPECT_EQ(save(editor), "");
    idle();
    EXPECT_FALSE(saveButton(editor)->isEnabled());
    EXPECT_EQ(textOf(storedTag("a.mp3")->title()), "New");
    EXPECT_EQ(log.count("error saving id3 tag"), 1u);
}

TEST_F(EditorSave, WhileTheQueueIsBusyTheEditorAnswersAtOnceAndItsSaveLandsAfter) {
    auto r = songWithArtwork("intro.mp3");
    auto editor = open(r);
    ASSERT_TRUE(editor);
    auto table = editor->tableView();
    // Work sent to the queue from here on waits behind this block until release().
    holdQueue();
    // The table is made anew: the default artwork is asked for behind the held block.
    table->reloadData();
    window->layoutIfNeeded();
    // An empty title makes Save ask first; button 1 accepts the file name as the title.
    type(editor, 0, "");
    EXPECT_EQ(save(editor), "");
    auto alert = UIAlertView::topmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "A title is required for the import. Use filename as title?");
    alert->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(editor->nameTextField()->text(), "intro.mp3");
    EXPECT_EQ(table->titleForHeaderInSection(0), "intro.mp3");

    ASSERT_EQ(table->tapRow(path(1, 0)), "");
    ASSERT_TRUE(UIActionSheet::visibleSheet());
    UIActionSheet::visibleSheet()->dismissWithClickedButtonIndex(2, false);   // No Artwork
    EXPECT_EQ(imageOf(QueueEditTableViewController::artworkView()), kPlaceholder);
    // Typed through the editor's own field, since type() needs the row's cell on screen.
    ASSERT_EQ(QueueEditTableViewController::artistTextField()->typeText("Mara Lindqvist"), "");   // scrolled away
    EXPECT_EQ(save(editor), "");
    EXPECT_FALSE(saveButton(editor)->isEnabled());
    NSRunLoop::main()->runUntilIdle(0.2);
    // The record had no artist, and the save is still waiting behind the held block.
    EXPECT_EQ(textOf(storedTag("intro.mp3")->artist()), "(unset)");

    release();
    idle();
    // A timeout would mean that the main thread had waited for the queue until the hold gave up
    // after 30 seconds.
    EXPECT_FALSE(holdTimedOut());
    auto tag = storedTag("intro.mp3");
    EXPECT_EQ(textOf(tag->title()), "intro.mp3");
    EXPECT_EQ(textOf(tag->artist()), "Mara Lindqvist");
    EXPECT_TRUE(tag->noArtwork()->boolValue());
    // The default artwork's late answer did not replace the placeholder.
    EXPECT_EQ(imageOf(QueueEditTableViewController::artworkView()), kPlaceholder);
}

}  // namespace
