// The item editor's screen: sections, rows, labels, headers and heights by queue type, the
// fields filled from the tag and placed in their rows, and the artwork state read from the tag
// with the artwork row's image.
#include "QueueEditFixture.h"

namespace {

class EditorLayout : public QueueEditFixture {};

TEST_F(EditorLayout, RowsLabelsHeadersAndHeightsFollowTheQueueType) {
    struct Case {
        int type;
        std::vector<std::string> labels;
    };
    const std::vector<std::string> song{"Title", "Artist", "Album", "Genre", "Composer", "Track"};
    // Type 7 has no labels of its own and falls back to the song's. Types 3 and 4 rename just some
    // rows: Album becomes Podcast for type 3, and Track becomes Episode or Part.
    for (const auto& c : {Case{0, song}, Case{1, {"Name"}}, Case{2, {"Name"}},
                          Case{3, {"Title", "Artist", "Podcast", "Genre", "Podcaster", "Episode"}},
                          Case{4, {"Title", "Author", "Album", "Genre", "Composer", "Part"}}, Case{7, song}}) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        std::string name = "file" + std::to_string(c.type) + ".mp3";
        auto editor = open(Record{.fileName = name, .queueType = c.type});
        ASSERT_TRUE(editor);
        auto table = editor->tableView();
        EXPECT_EQ(editor->title(), "Edit");
        EXPECT_EQ(table->style(), UITableViewStyleGrouped);
        bool tone = c.type == 1 || c.type == 2;
        // A tone has no artwork section, so its table ends after the single name row.
        ASSERT_EQ(table->numberOfSections(), tone ? 1 : 2);
        ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<long>(c.labels.size()));
        EXPECT_EQ(table->titleForHeaderInSection(0), name);
        if (!tone) {
            EXPECT_EQ(table->numberOfRowsInSection(1), 1);
            EXPECT_EQ(table->titleForHeaderInSection(1), "Album art");
            // The artwork view is 300 high, which leaves 52 of the 352 around it.
            EXPECT_EQ(table->rectForRowAtIndexPath(path(1, 0)).size.height, 352);
        }
        for (size_t r = 0; r < c.labels.size(); ++r) {
            SCOPED_TRACE("row " + std::to_string(r));
            EXPECT_EQ(table->rectForRowAtIndexPath(path(0, static_cast<long>(r))).size.height, 44);
            auto row = cell(editor, 0, static_cast<long>(r));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->reuseIdentifier(), "QueueEditCell");
            EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleNone);
            EXPECT_EQ(row->textLabel()->text(), c.labels[r]);
            auto field = fieldIn(row);
            ASSERT_TRUE(field);
            // The field's tag is its row number, from 0 for the name to 5 for the track.
            EXPECT_EQ(field->tag(), static_cast<long>(r));
            // Row 5 is the track number and the one row with the number pad; a tone has a single
            // row and never gets there.
            EXPECT_EQ(field->keyboardType(), r == 5 ? UIKeyboardTypeNumberPad : UIKeyboardTypeDefault);
        }
        editor->tableView()->reloadData();
        queueNavigation->popToRootViewControllerAnimated(false);
        idle();
    }
}

TEST_F(EditorLayout, FieldsShowTheTagAndSitInTheirRowsReadyForEditing) {
    struct Case {
        std::shared_ptr<NSNumber> track;
        std::string shown;
    };
    int n = 0;
    // A missing number must show as empty text, not as 0, and a negative one keeps its sign even
    // though the number pad has no minus key.
    for (const auto& c : {Case{NSNumber::make(7), "7"}, Case{nullptr, ""}, Case{NSNumber::make(-3), "-3"}}) {
        SCOPED_TRACE(c.shown);
        Record r{.fileName = "song" + std::to_string(++n) + ".mp3"};
        r.title = "Intro";
        r.artist = "Mara Lindqvist";
        r.album = "Night Drive";
        r.genre = "Electronic";
        // A composer that was never set shows as empty text, the fifth entry in the comparison
        // below.
        r.composer = std::nullopt;
        r.trackNumber = c.track;
        auto editor = open(r);
        ASSERT_TRUE(editor);
        std::vector<std::string> texts;
        for (long row = 0; row < 6; ++row) {
            auto field = fieldIn(cell(editor, 0, row));
            ASSERT_TRUE(field);
            texts.push_back(field->text());
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"Intro", "Mara Lindqvist", "Night Drive", "Electronic", "", c.shown}));
        EXPECT_EQ(fieldIn(cell(editor, 0, 0)), editor->nameTextField());
        EXPECT_EQ(fieldIn(cell(editor, 0, 5)), QueueEditTableViewController::trackTextField());

        auto field = editor->nameTextField();
        // Compares the text field interface inside the editor, since the editor implements more
        // than one delegate interface and their addresses can differ.
        EXPECT_EQ(field->delegate().get(), static_cast<UITextFieldDelegate*>(editor.get()));
        EXPECT_EQ(field->returnKeyType(), UIReturnKeyDone);
        EXPECT_EQ(field->autocorrectionType(), UITextAutocorrectionTypeNo);
        EXPECT_EQ(field->autocapitalizationType(), UITextAutocapitalizationTypeNone);
        EXPECT_EQ(field->clearButtonMode(), UITextFieldViewModeWhileEditing);
        EXPECT_TRUE(field->adjustsFontSizeToFitWidth());
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(field->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    }
}

TEST_F(EditorLayout, AFieldIsPlacedByTheContentViewItLandsInNarrowerOnAPad) {
    auto editor = open(Record{.fileName = "a.mp3"});
    ASSERT_TRUE(editor);
    struct Case {
        bool pad;
        CGRect content;
        CGRect expected;
    };
    // The field starts at 110, 10. On a phone its width is the content's less 120, so 320 gives
    // 200; on a pad it is 40 less, 160. Fractions are cut off first: 300.7 counts as 300 and gives
    // 180, and 44.9 counts as 44 and gives a height of 44 - 20 = 24.
    for (const auto& c : {Case{false, CGRectMake(0, 0, 320, 44), CGRectMake(110, 10, 200, 24)},
                          Case{true, CGRectMake(0, 0, 320, 44), CGRectMake(110, 10, 160, 24)},
                          Case{false, CGRectMake(0, 0, 300.7, 44.9), CGRectMake(110, 10, 180, 24)}}) {
        SCOPED_TRACE(std::string(c.pad ? "pad " : "phone ") + std::to_string(c.content.size.width));
        UIDevice::currentDevice()->setUserInterfaceIdiom(c.pad ? UIUserInterfaceIdiom::Pad : UIUserInterfaceIdiom::Phone);
        // A cell made by hand and not by the table, so that its content view can be given the size
        // of the case and no layout pass changes it.
        auto cell = UITableViewCell::make(UITableViewCellStyleDefault, "QueueEditCell");
        cell->contentView()->setFrame(c.content);
        auto field = UITextField::make();
        // One call places the field, puts it into the content view and sets its text, so the cell
        // needs its final size beforehand.
        editor->formatFieldForCellWithText(field, cell, "typed");
        EXPECT_EQ(field->frame(), c.expected);
        EXPECT_EQ(field->superview(), cell->contentView());
        EXPECT_EQ(field->text(), "typed");
        EXPECT_EQ(field->tag(), 0);
    }
    // A new cell takes the field from the old one.
    auto first = cell(editor, 0, 1);
    auto artist = QueueEditTableViewController::artistTextField();
    // The reload drops the table's cells, but first keeps the old one alive, so the new cell is
    // certain to be another object.
    editor->tableView()->reloadData();
    auto second = cell(editor, 0, 1);
    ASSERT_NE(first, second);
    // A view has one superview at a time, so adding the shared field to the new cell takes it out
    // of the old one.
    EXPECT_EQ(fieldIn(first), nullptr);
    EXPECT_EQ(fieldIn(second), artist);
}

TEST_F(EditorLayout, TheArtworkStateComesFromTheTagAndChoosesTheRowsImage) {
    writePhoto("100APPLE/IMG_0001.JPG");
    std::string photoURL = DCIMPhotos::assetURLText("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG");
    struct Case {
        std::shared_ptr<NSNumber> noArtwork;
        std::optional<std::string> artworkFile;
        long state;
    };
    int n = 0;
    // A missing noArtwork flag counts as false. With the flag off, a stored artwork file gives
    // state 2 and none gives state 1; with the flag on, the result is 0 even though a file is
    // stored.
    for (const auto& c : {Case{nullptr, std::nullopt, 1}, Case{NSNumber::make(false), std::nullopt, 1},
                          Case{NSNumber::make(false), photoURL, 2}, Case{nullptr, photoURL, 2},
                          Case{NSNumber::make(true), photoURL, 0}}) {
        SCOPED_TRACE("case " + std::to_string(++n));
        // The file has artwork of its own, so state 1 has an image to find, and states 0 and 2
        // have one they must not show.
        auto r = songWithArtwork("art" + std::to_string(n) + ".mp3");
        r.noArtwork = c.noArtwork;
        r.artworkFile = c.artworkFile;
        auto editor = open(r);
        ASSERT_TRUE(editor);
        EXPECT_EQ(QueueEditTableViewController::artworkState(), c.state);
        auto row = cell(editor, 1, 0);
        ASSERT_TRUE(row);
        // The image is looked up on the queue after the row is built, so it can be checked only
        // once that work is done.
        idle();
        auto view = QueueEditTableViewController::artworkView();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->superview(), row->contentView());
        EXPECT_EQ(view->frame().size, CGSizeMake(300, 300));
        EXPECT_EQ(view->contentMode(), UIViewContentModeScaleAspectFit);
        // Unlike the text rows, this row can be selected, because a tap on it opens the artwork
        // sheet.
        EXPECT_EQ(row->selectionStyle(), UITableViewCellSelectionStyleBlue);
        std::string picked;
        // The picked photo's file name is the asset URL's query with & and = taken out and ".jpg"
        // added: id=X&ext=JPG would become idXextJPG.jpg.
        for (char ch : NSURL::URLWithString(photoURL)->query() + ".jpg")
            if (ch != '&' && ch != '=') picked += ch;
        std::string expected = c.state == 0   ? std::string(kPlaceholder)
                               : c.state == 1 ? images() + "Live" + r.fileName + ".jpg"
                                              : images() + picked;
        EXPECT_EQ(imageOf(view), expected);
        if (c.state == 2) {
            // The URL is taken over from the tag when the editor opens, without the picker having
            // been used.
            ASSERT_TRUE(QueueEditTableViewController::pickedAssetURL());
            EXPECT_EQ(QueueEditTableViewController::pickedAssetURL()->absoluteString(), photoURL);
        }
    }
}

TEST_F(EditorLayout, APhotoGoneFromTheLibraryLeavesTheArtworkRowEmpty) {
    Record r{.fileName = "gone.mp3"};
    // No photo is written for this path, so the asset URL is well formed but leads to nothing.
    r.artworkFile = DCIMPhotos::assetURLText("/var/mobile/Media/DCIM/100APPLE/IMG_0099.JPG");
    auto editor = open(r);
    ASSERT_TRUE(editor);
    cell(editor, 1, 0);
    idle();
    // The state follows the tag and not the outcome of the lookup: it stays 2, and the row shows
    // neither the placeholder nor the default image.
    EXPECT_EQ(QueueEditTableViewController::artworkState(), 2);
    EXPECT_EQ(imageOf(QueueEditTableViewController::artworkView()), "(none)");
}

}  // namespace
