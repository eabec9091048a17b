// The item editor in use: the empty-name alert, a tone's one row and its hidden fields, the
// keyboard rules, the artwork sheet and the picker on a phone and on a pad, one editor after
// another, the set-up of a record that is gone, and a save after a stopped add batch.
#include <algorithm>

#include "QueueEditFixture.h"

namespace {

// The name field belongs to an editor instance, but the artist and track fields, the artwork view
// and state, the picked URL and the picker are static members of the controller. What the tests
// read through the class name therefore belongs to the editor opened last.
class EditorInUse : public QueueEditFixture {
protected:
    std::string save(const std::shared_ptr<QueueEditTableViewController>& editor) { return saveButton(editor)->tap(); }
    // Makes a tag field that was never set differ from one set to an empty text, also in the
    // failure message.
    static std::string textOf(const std::optional<std::string>& t) { return t.value_or("(unset)"); }
    // Lays the window out first so that the artwork row exists to be tapped. Returns null if no
    // sheet is up. The check inside is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    std::shared_ptr<UIActionSheet> tapArtworkRow(const std::shared_ptr<QueueEditTableViewController>& editor) {
        window->layoutIfNeeded();
        EXPECT_EQ(editor->tableView()->tapRow(path(1, 0)), "");
        return UIActionSheet::visibleSheet();
    }
    static std::shared_ptr<UITapGestureRecognizer> tapRecognizer(const std::shared_ptr<QueueEditTableViewController>& editor) {
        for (const auto& r : editor->view()->gestureRecognizers())
            if (auto tap = std::dynamic_pointer_cast<UITapGestureRecognizer>(r)) return tap;
        return nullptr;
    }
};

TEST_F(EditorInUse, AnEmptyNameAsksForTheFileNameAndNothingIsSavedEitherWay) {
    struct Case {
        int type;
        std::string message;
        long button;
        std::string fieldAfter;
    };
    const std::string song = "A title is required for the import. Use filename as title?";
    const std::string tone = "A name is required for the tone. Use filename as tone name?";
    int n = 0;
    // Button 1 is OK and button 0 is Cancel. Type 3 gets the song wording; types 1 and 2 get the
    // tone wording.
    for (const auto& c : {Case{0, song, 1, ""}, Case{0, song, 0, ""}, Case{1, tone, 1, ""}, Case{2, tone, 0, ""}, Case{3, song, 1, ""}}) {
        // A new file name for each case, song1.mp3 to song5.mp3, because the records of earlier
        // cases stay in the queue and storedTag() looks a record up by its name.
        std::string file = "song" + std::to_string(++n) + ".mp3";
        SCOPED_TRACE(file + " type " + std::to_string(c.type) + " button " + std::to_string(c.button));
        Record r{.fileName = file, .queueType = c.type};
        r.title = "Old";
        auto editor = open(r);
        ASSERT_TRUE(editor);
        // typeText() replaces the whole content, so this clears the old title and leaves the field
        // empty.
        ASSERT_EQ(editor->nameTextField()->typeText(""), "");
        EXPECT_EQ(save(editor), "");
        auto alert = UIAlertView::topmostAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Cannot save");
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Cancel", "OK"}));
        EXPECT_EQ(alert->tag(), 1);
        alert->dismissWithClickedButtonIndex(c.button, false);
        idle();
        // OK copies the full file name, extension included, into the field and stops there. Cancel
        // leaves the field empty.
        EXPECT_EQ(editor->nameTextField()->text(), c.button == 1 ? file : "");
        EXPECT_TRUE(saveButton(editor)->isEnabled());   // the typing enabled it; nothing was saved
        EXPECT_EQ(textOf(storedTag(file)->title()), "Old");
        if (c.button == 1) {
            // The name now in the field takes a second tap on Save to reach the store. After
            // Cancel the field is still empty, so a save would just ask again.
            EXPECT_EQ(save(editor), "");
            idle();
            EXPECT_EQ(textOf(storedTag(file)->title()), file);
        }
    }
}

TEST_F(EditorInUse, AToneShowsItsNameOnlyAndSaveKeepsTheHiddenFieldsAndArtworkReadAtTheStart) {
    Record r{.fileName = "Marimba.m4r", .queueType = 1};
    r.title = "Marimba";
    r.artist = "Someone";
    r.album = "Tones";
    r.genre = "Ringtone";
    r.composer = "Mara";
    r.trackNumber = NSNumber::make(-3);
    r.noArtwork = NSNumber::make(true);
    // An artwork file is set together with noArtwork. The flag wins when the editor reads the tag,
    // so the state is "no artwork" from the start.
    r.artworkFile = "assets-library://asset/asset.JPG?id=X&ext=JPG";
    auto editor = open(r);
    ASSERT_TRUE(editor);
    auto table = editor->tableView();
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(cell(editor, 0, 0)->textLabel()->text(), "Name");
    // The shared artist field exists for a tone as well, but it sits in no row. It still carries
    // the value that the save writes back.
    EXPECT_EQ(QueueEditTableViewController::artistTextField()->superview(), nullptr);
    ASSERT_EQ(editor->nameTextField()->typeText("Marimba Soft"), "");
    EXPECT_EQ(save(editor), "");
    idle();
    auto tag = storedTag("Marimba.m4r");
    EXPECT_EQ(textOf(tag->title()), "Marimba Soft");
    EXPECT_EQ(textOf(tag->artist()), "Someone");
    EXPECT_EQ(textOf(tag->album()), "Tones");
    EXPECT_EQ(textOf(tag->genre()), "Ringtone");
    EXPECT_EQ(textOf(tag->composer()), "Mara");
    ASSERT_TRUE(tag->trackNumber());
    EXPECT_EQ(tag->trackNumber()->longLongValue(), -3);
    EXPECT_TRUE(tag->noArtwork()->boolValue());
    // Saving in the "no artwork" state clears the file reference, while the hidden text fields and
    // the negative track number come through unchanged.
    EXPECT_EQ(tag->artworkFile(), std::nullopt);
}

TEST_F(EditorInUse, TheReturnKeyATapAndTheEndOfADragEndEditing) {
    auto editor = open(Record{.fileName = "a.mp3"});
    ASSERT_TRUE(editor);
    auto name = editor->nameTextField();
    auto artist = QueueEditTableViewController::artistTextField();

    ASSERT_TRUE(name->becomeFirstResponder());
    // Returning false tells UIKit to skip its default handling of the key; the editor has ended
    // the editing itself.
    EXPECT_FALSE(editor->textFieldShouldReturn(name.get()));
    EXPECT_FALSE(name->isEditing());

    // A tap anywhere: the recogniser leaves the touch to the rows and fields.
    auto tap = tapRecognizer(editor);
    ASSERT_TRUE(tap);
    // With the UIKit default of true, a recognised tap would cancel the touch for the views below,
    // and rows and fields would stop reacting to it.
    EXPECT_FALSE(tap->cancelsTouchesInView());
    ASSERT_TRUE(artist->becomeFirstResponder());
    tap->touchUp();
    EXPECT_FALSE(artist->isEditing());

    // The artwork row ends editing and still opens its sheet.
    ASSERT_TRUE(name->becomeFirstResponder());
    auto sheet = tapArtworkRow(editor);
    EXPECT_FALSE(name->isEditing());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "Album Artwork");
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Choose image", "Default", "No Artwork", "Cancel"}));
    // The buttons count from 0, so Cancel as the last of four is 3. The -1 means that no button is
    // marked destructive.
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    EXPECT_EQ(sheet->shownInView(), tabs->view());
    // The sheet has to be gone before the next check, which expects no visible sheet after a tap
    // on a text row.
    sheet->dismissWithClickedButtonIndex(3, false);

    // A row of the text section opens nothing.
    EXPECT_EQ(editor->tableView()->tapRow(path(0, 2)), "");
    EXPECT_EQ(UIActionSheet::visibleSheet(), nullptr);

    ASSERT_TRUE(QueueEditTableViewController::trackTextField()->becomeFirstResponder());
    editor->tableView()->dragBy(-30);
    EXPECT_FALSE(QueueEditTableViewController::trackTextField()->isEditing());
}

TEST_F(EditorInUse, DefaultAndNoArtworkChangeTheRowAtOnceAndALateDefaultAnswerIsDropped) {
    auto editor = open(songWithArtwork("intro.mp3"));
    ASSERT_TRUE(editor);
    // Asking for the cell builds the artwork row, which starts the image lookup; idle() then waits
    // for the answer.
    cell(editor, 1, 0);
    idle();
    auto view = QueueEditTableViewController::artworkView();
    // The default image's file name is "Live", the queued file's name and ".jpg" run together.
    std::string art = images() + "Liveintro.mp3.jpg";
    EXPECT_EQ(imageOf(view), art);

    tapArtworkRow(editor)->dismissWithClickedButtonIndex(2, false);
    // Checked without idle(): choosing No Artwork needs no answer from the queue, so the
    // placeholder is there at once. The states are 0 for none, 1 for default and 2 for a picked
    // photo.
    EXPECT_EQ(imageOf(view), kPlaceholder);
    EXPECT_EQ(QueueEditTableViewController::artworkState(), 0);
    idle();
    EXPECT_EQ(view->superview(), cell(editor, 1, 0)->contentView());

    // Default, then No Artwork before the default's answer: the placeholder stays.
    holdQueue();
    tapArtworkRow(editor)->dismissWithClickedButtonIndex(1, false);
    EXPECT_EQ(QueueEditTableViewController::artworkState(), 1);
    tapArtworkRow(editor)->dismissWithClickedButtonIndex(2, false);
    release();
    idle();
    EXPECT_EQ(imageOf(view), kPlaceholder);

    tapArtworkRow(editor)->dismissWithClickedButtonIndex(1, false);
    window->layoutIfNeeded();   // the display pass makes the reloaded row
    idle();
    EXPECT_EQ(imageOf(view), art);
}

TEST_F(EditorInUse, ThePickerIsModalOnAPhoneAndInAPopoverFromTheArtworkRowOnAPad) {
    writePhoto("100APPLE/IMG_0001.JPG");
    std::string photo = "/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG";
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        // The idiom is set on the one shared device object before the editor opens, and cleared at
        // the end of each pass so that it does not leak into later tests.
        UIDevice::currentDevice()->setUserInterfaceIdiom(pad ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone);
        auto editor = open(Record{.fileName = pad ? "pad.mp3" : "phone.mp3"});
        ASSERT_TRUE(editor);
        auto sheet = tapArtworkRow(editor);
        ASSERT_TRUE(sheet);
        sheet->dismissWithClickedButtonIndex(0, false);
        auto picker = QueueEditTableViewController::imagePicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->sourceType(), UIImagePickerControllerSourceTypePhotoLibrary);
        // The editor implements several delegate interfaces, and each can lie at a different
        // address inside the object. The cast picks the one that the picker holds.
        EXPECT_EQ(picker->delegate().get(), static_cast<UIImagePickerControllerDelegate*>(editor.get()));
        auto popover = editor->popover();
        if (pad) {
            ASSERT_TRUE(popover);
            EXPECT_TRUE(popover->isPopoverVisible());
            EXPECT_EQ(popover->contentViewController(), picker);
            EXPECT_EQ(popover->permittedArrowDirections(), UIPopoverArrowDirectionAny);
            EXPECT_EQ(popover->presentedRect(), editor->tableView()->cellForRowAtIndexPath(path(1, 0))->frame());
            // Inside a popover the picker is content and not a modal screen, so nothing presents
            // it. On a phone the opposite holds and there is no popover.
            EXPECT_EQ(picker->presentingViewController(), nullptr);
        } else {
            EXPECT_EQ(popover, nullptr);
            EXPECT_NE(picker->presentingViewController(), nullptr);
        }
        picker->pickPhotoAtPath(photo);
        idle();                     // the picker goes
        window->layoutIfNeeded();   // the display pass makes the reloaded row
        idle();
        EXPECT_EQ(QueueEditTableViewController::artworkState(), 2);
        EXPECT_EQ(QueueEditTableViewController::pickedAssetURL()->absoluteString(), DCIMPhotos::assetURLText(photo));
        EXPECT_TRUE(saveButton(editor)->isEnabled());
        EXPECT_EQ(picker->presentingViewController(), nullptr);
        // The popover was fetched before the pick, so its closing can still be checked here. On a
        // phone the pointer is null.
        if (popover) {
            EXPECT_FALSE(popover->isPopoverVisible());
        }
        EXPECT_TRUE(UIPopoverController::visiblePopovers().empty());
        idle();
        EXPECT_NE(imageOf(QueueEditTableViewController::artworkView()), "(none)");
        UIDevice::currentDevice()->clearUserInterfaceIdiom();
    }
}

TEST_F(EditorInUse, ASecondEditorTakesOverTheSharedObjectsAndTheFirstIsLetGo) {
    // The two records differ in artist, track and artwork flag, so anything left over from the
    // first editor would show in the second, such as a track of 1 where an empty field is
    // expected.
    Record first{.fileName = "first.mp3", .trackNumber = NSNumber::make(1), .noArtwork = NSNumber::make(true)};
    first.artist = "One";
    Record second{.fileName = "second.mp3", .trackNumber = nullptr};
    second.artist = "Two";
    std::weak_ptr<QueueEditTableViewController> gone;
    // Holding the old field keeps its memory from being reused, so the later comparison with the
    // new field is a true test of identity.
    std::shared_ptr<UITextField> oldArtist;
    std::shared_ptr<UIImageView> view;
    {
        auto editor = open(first);
        ASSERT_TRUE(editor);
        gone = editor;
        oldArtist = QueueEditTableViewController::artistTextField();
        EXPECT_EQ(oldArtist->text(), "One");
        view = QueueEditTableViewController::artworkView();
        EXPECT_EQ(QueueEditTableViewController::artworkState(), 0);
        // Together with the end of this block, which drops the local pointer, this should release
        // the last owner of the first editor. Anything else that still held it would keep the weak
        // pointer from expiring.
        queueNavigation->popViewControllerAnimated(false);
        idle();
    }
    EXPECT_TRUE(gone.expired());
    auto editor = open(second);
    ASSERT_TRUE(editor);
    auto artist = QueueEditTableViewController::artistTextField();
    EXPECT_NE(artist, oldArtist);
    EXPECT_EQ(oldArtist->superview(), nullptr);
    EXPECT_EQ(artist->text(), "Two");
    EXPECT_EQ(QueueEditTableViewController::trackTextField()->text(), "");
    // The image view is carried over to the next editor, whereas the text fields are made anew;
    // the state is read afresh from the second tag.
    EXPECT_EQ(QueueEditTableViewController::artworkView(), view);
    EXPECT_EQ(QueueEditTableViewController::artworkState(), 1);
    EXPECT_EQ(fieldIn(cell(editor, 0, 1)), artist);

    // A text change elsewhere reaches only the editor that is there.
    EXPECT_FALSE(saveButton(editor)->isEnabled());
    // The field sent along belongs to no editor, and Save is enabled all the same: the editor
    // reacts to the notification whatever its sender.
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, UITextField::make());
    EXPECT_TRUE(saveButton(editor)->isEnabled());
}

TEST_F(EditorInUse, ARecordGoneBeforeTheSetUpOpensNothing) {
    QueuedRecords::insert(*queue, {Record{.fileName = "a.mp3"}});
    window->layoutIfNeeded();
    auto table = queue->tableView();
    // Gone on the queue before the double tap's set-up comes to it.
    holdQueue();
    // Queued before the taps, so it runs before the editor's set-up. The record goes from the
    // background context only, without a save, and the table on the main side still shows a row to
    // tap.
    queue->queueProcessing()->async([this] {
        auto context = queue->coreDataHelperBackground()->managedObjectContext();
        for (const auto& o : queue->coreDataHelperBackground()->fetchedResultsController()->fetchedObjects()) context->deleteObject(o);
    });
    ASSERT_EQ(table->tapRow(path(0, 0)), "");
    // The second tap on the same row makes the double tap that opens the editor.
    ASSERT_EQ(table->tapRow(path(0, 0)), "");
    release();
    idle();
    EXPECT_EQ(queueNavigation->topViewController(), queue);
    EXPECT_EQ(log.count("The queued file to edit is gone from the queue"), 1u);
}

TEST_F(EditorInUse, ASaveAfterAStoppedBatchWritesTheEditAndLeavesTheListAsItWas) {
    std::vector<id> urls;
    for (int i = 1; i <= 3; ++i) {
        std::string file = "/var/mobile/Media/batch/" + std::to_string(i) + ".wav";
        // The third file is never copied to the device but its URL is still handed over, so the
        // batch takes two files and stops with an alert at the third.
        if (i != 3) device.copyIn(TestDevice::fixture("tone.wav"), "/private" + file);
        urls.push_back(NSURL::fileURLWithPath(file));
    }
    handOffAndWait(urls, 0, folders);
    ASSERT_TRUE(topAlert());
    topAlert()->dismissWithClickedButtonIndex(0, false);
    idle();
    // Sorted, so the comparison is about which rows are there and not about their order.
    auto sortedRows = [&] {
        auto names = rowNames(0);
        std::sort(names.begin(), names.end());
        return names;
    };
    auto before = sortedRows();
    EXPECT_EQ(before, (std::vector<std::string>{"1.wav", "2.wav"}));
    auto storedBefore = namesOf(stored());

    auto editor = openRow(0, 0);
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->nameTextField()->typeText("Edited"), "");
    EXPECT_EQ(saveButton(editor)->tap(), "");
    idle();
    queueNavigation->popToRootViewControllerAnimated(false);
    idle();
    EXPECT_EQ(sortedRows(), before);
    // The edit and the batch save through the same store. A half-made record left from the third
    // file would be written along with the edit and appear here as an extra name.
    EXPECT_EQ(namesOf(stored()), storedBefore);
    EXPECT_EQ(textOf(storedTag("1.wav")->title()), "Edited");
}

}  // namespace
