/*
 * Edits the tag of one queued file: readFileValues copies the record into plain values, initFields
 * turns them into text fields, and saveItem collects the fields and hands copies to writeOnQueue
 * on the processing queue. Apart from the name field, the fields, the artwork view and the picked
 * URL are shared by all editors of the process and touched on the main thread only. The artwork
 * choice is kept as the tag of the shared artwork view. Artwork images are made in the background,
 * and a request counter decides whether an answer may still be shown.
 */
#include "QueueEditTableViewController.h"

#include <climits>
#include <cmath>

#include "ID3Tag.h"
#include "NSBundle.h"
#include "NSDictionary.h"
#include "NSError.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSNotificationCenter.h"
#include "NSNumberFormatter.h"
#include "NSString.h"
#include "NSThread.h"
#include "QueueTableViewController.h"
#include "TrovixLocalizedString.h"
#include "UIBarButtonItem.h"
#include "UIColor.h"
#include "UIDevice.h"
#include "UINavigationItem.h"
#include "UITabBarController.h"
#include "UITapGestureRecognizer.h"

namespace {
// Decides the right margin of the text fields and whether the image picker opens in a popover or
// as a full screen.
bool isPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad; }

// What every editor of the process shares (main thread only).
struct SharedObjects {
    std::shared_ptr<UITextField> artist, album, genre, composer, track;
    std::shared_ptr<UIImageView> artworkView;
    std::shared_ptr<NSURL> pickedAssetURL;
    std::shared_ptr<UIImagePickerController> imagePicker;
    // Counts the artwork images asked for: an answer shows only while it is the latest.
    unsigned long artworkRequest = 0;
};

SharedObjects& shared() {
    // Created on first use and kept for the rest of the process, so the contents outlast any
    // single editor.
    static SharedObjects objects;
    return objects;
}

// The view is made once and then moved from cell to cell. Its tag holds the artwork choice, so a
// new view in its place would lose that choice.
std::shared_ptr<UIImageView> ensureArtworkView() {
    auto& s = shared();
    if (!s.artworkView) s.artworkView = UIImageView::make(CGRectMake(0, 0, 300, 300));
    return s.artworkView;
}

// The artwork view shows the image of that file, if the state is still the one it was made for
// and no newer image was asked for.
void showArtwork(const std::optional<std::string>& path, long state, unsigned long request) {
    auto& s = shared();
    // Suppose request 4 is still loading when the user picks another image, which starts request
    // 5: the answer to 4 fails the first test and is dropped. The tag test drops an answer whose
    // kind of artwork is no longer the chosen one.
    if (request != s.artworkRequest || !s.artworkView || s.artworkView->tag() != state) return;
    // Without a path the view is cleared, so no earlier image is left standing.
    s.artworkView->setImage(path ? UIImage::imageWithContentsOfFile(*path) : nullptr);
}

// A text or its absence as the tag keeps it: an empty field saves an empty text.
std::optional<std::string> text(const std::shared_ptr<UITextField>& field) {
    // No field gives an absent value, while a field without content gives "".
    return field ? std::optional<std::string>(field->text()) : std::nullopt;
}
}  // namespace

QueueEditTableViewController::~QueueEditTableViewController() {
    // Passes the raw pointer, since shared_from_this no longer works in a destructor.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- lifecycle

void QueueEditTableViewController::initWithStyle(UITableViewStyle style) {
    UITableViewController::initWithStyle(style);
    // The action is given by name and found through methodTable, so "saveItem" must stay listed
    // there.
    auto save = UIBarButtonItem::initWithTitleStyleTargetAction(TrovixLocalizedString("Save"), UIBarButtonItemStylePlain,
                                                                shared_from_this(), "saveItem");
    // Nothing has been edited yet; a change of text or of the artwork enables the button.
    save->setEnabled(false);
    navigationItem()->setRightBarButtonItem(save);
    // The notification center keeps the block. A strong pointer in it would keep the editor alive,
    // and the destructor that removes the observer would not run.
    std::weak_ptr<QueueEditTableViewController> weak = self<QueueEditTableViewController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>&) {
            if (auto editor = weak.lock()) editor->enableSaveButton();
        },
        UITextFieldTextDidChangeNotification);
    setTitle(TrovixLocalizedString("Edit"));
}

void QueueEditTableViewController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    auto tap = UITapGestureRecognizer::make(shared_from_this(), "dismissKeyboard");
    // Without this the recognizer would swallow the touch, and a tap on the artwork row would
    // close the keyboard without selecting the row.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
}

void QueueEditTableViewController::enableSaveButton() {
    auto self = this->self<QueueEditTableViewController>();
    auto apply = [self] {
        if (auto save = self->navigationItem()->rightBarButtonItem()) save->setEnabled(true);
    };
    // On the main thread the change takes effect before the call returns, which saveItem relies on
    // for its counterpart; from another thread it is posted, with the editor kept alive until it
    // has run.
    if (NSThread::isMainThread()) apply();
    else DispatchQueue::main()->async(apply);
}

void QueueEditTableViewController::disableSaveButton() {
    auto self = this->self<QueueEditTableViewController>();
    auto apply = [self] {
        if (auto save = self->navigationItem()->rightBarButtonItem()) save->setEnabled(false);
    };
    if (NSThread::isMainThread()) apply();
    else DispatchQueue::main()->async(apply);
}

// ---- the fields

void QueueEditTableViewController::readFileValues() {
    // Filled as a local copy and moved into values_ at the end, so an exception halfway leaves the
    // former values whole. Without a file the former values stay too.
    FileValues values;
    auto file = qTrovixFile_;
    if (!file) return;
    values.queueType = file->queueType() ? file->queueType()->intValue() : 0;
    values.fileName = file->fileName().value_or("");
    // A file without a tag leaves the tag values at their defaults, and the fields then start
    // empty.
    if (auto tag = file->id3tag()) {
        values.title = tag->title();
        values.artist = tag->artist();
        values.album = tag->album();
        values.genre = tag->genre();
        values.composer = tag->composer();
        values.trackNumber = tag->trackNumber();
        values.noArtwork = tag->noArtwork();
        values.artworkFile = tag->artworkFile();
    }
    // From here on initFields, the header title and saveItem work with these copies rather than
    // the managed object, so this must run before initFields.
    values_ = std::move(values);
}

void QueueEditTableViewController::clearFields() {
    auto& s = shared();
    // Walks over the addresses of the shared pointers, so that reset() empties the shared slots
    // themselves. The name field belongs to the editor and is not among them.
    for (auto* field : {&s.artist, &s.album, &s.genre, &s.composer, &s.track}) {
        if (*field) (*field)->removeFromSuperview();
        field->reset();
    }
    // Makes the answers still under way outdated, so none of them puts an image back into the view
    // cleared below.
    ++s.artworkRequest;
    if (s.artworkView) s.artworkView->setImage(nullptr);
}

// Replaces the shared fields with new ones for this file, so texts typed for a former file cannot
// carry over. Needs the values from readFileValues.
void QueueEditTableViewController::initFields() {
    auto& s = shared();
    auto made = [](const std::optional<std::string>& value) {
        auto field = UITextField::make();
        field->setText(value.value_or(""));
        return field;
    };
    nameTextField_ = made(values_.title);
    s.artist = made(values_.artist);
    s.album = made(values_.album);
    s.genre = made(values_.genre);
    s.composer = made(values_.composer);
    s.track = made(values_.trackNumber ? std::optional<std::string>(NSString::stringWithFormat("%@", values_.trackNumber))
                                       : std::nullopt);
    auto view = ensureArtworkView();
    // An image still being made for the file shown before must not appear for this one.
    ++s.artworkRequest;
    // The order counts: a set noArtwork flag wins over a stored artwork file, and with neither the
    // default artwork applies.
    if (values_.noArtwork && values_.noArtwork->boolValue()) {
        view->setTag(kArtworkNone);
    } else if (values_.artworkFile) {
        view->setTag(kArtworkPicked);
        // The other two branches leave the former URL in place. It does no work there, because the
        // URL is read only together with the state kArtworkPicked.
        s.pickedAssetURL = NSURL::URLWithString(*values_.artworkFile);
    } else {
        view->setTag(kArtworkDefault);
    }
}

void QueueEditTableViewController::formatFieldForCellWithText(const std::shared_ptr<UITextField>& field,
                                                              const std::shared_ptr<UITableViewCell>& cell, const std::string& text) {
    CGRect content = cell->contentView()->frame();
    double right = isPad() ? 50 : 10;
    // The label gets the left 110 points. A content width of 320 leaves 200 for the field on a
    // phone; on a pad, 768 leaves 608. The fraction is cut off to keep the frame on whole points.
    double width = std::trunc(content.size.width - 110 - right);
    double height = std::trunc(content.size.height - 10 - 10);
    field->setFrame(CGRectMake(110, 10, width, height));
    field->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    field->setAdjustsFontSizeToFitWidth(true);
    field->setTextColor(UIColor::blackColor());
    field->setBackgroundColor(UIColor::whiteColor());
    field->setReturnKeyType(UIReturnKeyDone);
    field->setAutocorrectionType(UITextAutocorrectionTypeNo);
    field->setAutocapitalizationType(UITextAutocapitalizationTypeNone);
    field->setTextAlignment(NSTextAlignmentLeft);
    // Reset here and set to the row number by tableViewCellForRowAtIndexPath after this call, so
    // that order must be kept.
    field->setTag(0);
    field->setDelegate(self<QueueEditTableViewController>());
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    field->setText(text);
    field->setEnabled(true);
    // A view has one parent at a time, so adding the field to a new cell also takes it out of the
    // cell that held it before.
    cell->contentView()->addSubview(field);
    cell->setBackgroundColor(UIColor::whiteColor());
}

// ---- keyboard

void QueueEditTableViewController::dismissKeyboard() {
    auto& s = shared();
    // Any of the fields may hold the keyboard, so each one is asked to give it up; missing fields
    // are skipped.
    for (const auto& field : {nameTextField_, s.artist, s.album, s.genre, s.composer, s.track})
        if (field) field->resignFirstResponder();
}

bool QueueEditTableViewController::textFieldShouldReturn(UITextField* field) {
    if (field) field->resignFirstResponder();
    // The return key just closes the keyboard; false keeps the field from handling the key as
    // input.
    return false;
}

void QueueEditTableViewController::scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*, CGPoint, CGPoint*) {
    dismissKeyboard();
}

// ---- table

long QueueEditTableViewController::numberOfSectionsInTableView(UITableView*) { return currentAudioFileIsRingtone() ? 1 : 2; }

long QueueEditTableViewController::tableViewNumberOfRowsInSection(UITableView*, long section) {
    // A ringtone has its name as the one field. The six rows of the other types are the rows 0 to
    // 5 of rowLabel and fieldOfRow, so the three have to change together.
    if (section == 0) return currentAudioFileIsRingtone() ? 1 : 6;
    return 1;
}

std::string QueueEditTableViewController::tableViewTitleForHeaderInSection(UITableView*, long section) {
    if (section == 0) return values_.fileName;
    if (section == 1) return MainBundleText("Album art");
    return "";
}

double QueueEditTableViewController::tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    return indexPath && indexPath->section() == 1 ? kArtworkRowHeightFactor * kRowHeight : kRowHeight;
}

// The kind of file changes the caption, not the field behind it: row 5 reads "Episode" for a
// podcast, "Part" for an audiobook and "Track" otherwise, and edits the same track field each
// time.
std::string QueueEditTableViewController::rowLabel(long row) const {
    switch (row) {
    case 0: return MainBundleText(currentAudioFileIsRingtone() ? "Name" : "Title");
    case 1: return MainBundleText(currentAudioFileIsAudiobook() ? "Author" : "Artist");
    case 2: return MainBundleText(currentAudioFileIsPodcast() ? "Podcast" : "Album");
    case 3: return MainBundleText("Genre");
    case 4: return MainBundleText(currentAudioFileIsPodcast() ? "Podcaster" : "Composer");
    case 5: return MainBundleText(currentAudioFileIsPodcast() ? "Episode" : currentAudioFileIsAudiobook() ? "Part" : "Track");
    default: return "";
    }
}

// Follows the row order of rowLabel. Null for a row outside 0 to 5, or before initFields has made
// the fields; the cell then shows its caption alone.
std::shared_ptr<UITextField> QueueEditTableViewController::fieldOfRow(long row) const {
    auto& s = shared();
    switch (row) {
    case 0: return nameTextField_;
    case 1: return s.artist;
    case 2: return s.album;
    case 3: return s.genre;
    case 4: return s.composer;
    case 5: return s.track;
    default: return nullptr;
    }
}

std::shared_ptr<UITableViewCell> QueueEditTableViewController::tableViewCellForRowAtIndexPath(UITableView*,
                                                                                             const std::shared_ptr<NSIndexPath>& indexPath) {
    // A new cell each time instead of a reused one: the fields and the artwork view outlive the
    // cells and are moved into whichever cell is current.
    auto cell = UITableViewCell::make(UITableViewCellStyleDefault, "QueueEditCell");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (!indexPath) return cell;
    if (indexPath->section() == 0) {
        long row = indexPath->row();
        cell->textLabel()->setText(rowLabel(row));
        if (auto field = fieldOfRow(row)) {
            if (row == 5) field->setKeyboardType(UIKeyboardTypeNumberPad);
            // The field's own text is handed back to it, so what the user has typed survives a
            // reload of the table.
            formatFieldForCellWithText(field, cell, field->text());
            field->setTag(row);
        }
    } else if (indexPath->section() == 1) {
        artworkCell(cell);
    }
    return cell;
}

// Starts the loading of the image that fits the current choice and places the shared view in the
// cell at once; the image may arrive later.
void QueueEditTableViewController::artworkCell(const std::shared_ptr<UITableViewCell>& cell) {
    auto& s = shared();
    auto view = ensureArtworkView();
    // Both values are taken now, on the main thread, and travel with the work, so that showArtwork
    // can compare them with the values current when the answer arrives.
    long state = view->tag();
    unsigned long request = ++s.artworkRequest;
    if (state == kArtworkNone) {
        // The placeholder is shown directly, without a detour through a queue.
        showArtwork(QueueTableViewController::pathForNoArtPlaceholder(), state, request);
    } else if (state == kArtworkDefault && queueProcessing_ && qTrovixFile_) {
        // The default artwork is made from the record, on its queue.
        auto file = qTrovixFile_;
        queueProcessing_->async([file, state, request] {
            std::optional<std::string> path;
            try {
                path = QueueTableViewController::saveArtworkForFileWithHighQualityAndReloading(file, true);
            } catch (const std::exception&) {
                // The path stays empty after an exception, and the answer posted below then clears
                // the view.
                NSLog("problem here, caught exception later on");
            }
            DispatchQueue::main()->async([path, state, request] { showArtwork(path, state, request); });
        });
    } else if (state == kArtworkPicked) {
        // Copied here because the shared objects may not be read from the background block.
        auto url = s.pickedAssetURL;
        // Fetching a picked image can block for up to kPhotoLibraryWaitLimit seconds, which the
        // main thread must not do here. The low quality chosen for display lets an existing file
        // be used without asking the photo library.
        DispatchQueue::global(DispatchQueue::Priority::Default)->async([url, state, request] {
            auto path = url ? saveImageFromAssetUrlWithHighQualityAndReloading(url, false) : std::nullopt;
            DispatchQueue::main()->async([path, state, request] { showArtwork(path, state, request); });
        });
    }
    view->setContentMode(UIViewContentModeScaleAspectFit);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                              UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    auto content = cell->contentView();
    content->addSubview(view);
    CGRect bounds = content->bounds();
    // In a cell of 320 by 308 points the view is centred at (160, 154); the flexible margins keep
    // it centred when the cell changes size.
    view->setCenter(CGPointMake(bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2));
    cell->setBackgroundColor(UIColor::whiteColor());
    // Replaces the style None given to the new cell, as the artwork row is the one that reacts to
    // a tap.
    cell->setSelectionStyle(UITableViewCellSelectionStyleBlue);
}

void QueueEditTableViewController::tableViewDidSelectRowAtIndexPath(UITableView* table, const std::shared_ptr<NSIndexPath>& indexPath) {
    // The row stays selected on purpose of the steps that follow: the action sheet reloads the
    // selected rows, and the popover is anchored to the selected row.
    if (!indexPath || indexPath->section() != 1) return;
    dismissKeyboard();
    if (table) table->scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, UITableViewScrollPositionTop, true);
    showArtworkSheet();
}

// ---- choosing the artwork

void QueueEditTableViewController::showArtworkSheet() {
    auto sheet = UIActionSheet::make(MainBundleText("Album Artwork"), self<QueueEditTableViewController>(), MainBundleText("Cancel"), "",
                                     {MainBundleText("Choose image"), MainBundleText("Default"), MainBundleText("No Artwork")});
    auto tabs = navigationController() ? navigationController()->tabBarController() : tabBarController();
    // Shown in the tab bar controller's view when there is one, so that the sheet lies over the
    // tab bar.
    sheet->showInView(tabs ? tabs->view() : view());
}

void QueueEditTableViewController::actionSheetClickedButtonAtIndex(UIActionSheet*, long buttonIndex) {
    auto view = ensureArtworkView();
    switch (buttonIndex) {
    case 0:
        // The choice is not changed yet; that waits until an image is really picked, so leaving
        // the picker keeps the former artwork.
        showImagePicker();
        return;
    case 1:
        // Setting the tag is enough: the reload below builds the cell again, and artworkCell then
        // asks for the default image.
        view->setTag(kArtworkDefault);
        break;
    case 2:
        // Outdates a running request, so that its image cannot replace the placeholder.
        ++shared().artworkRequest;
        view->setImage(UIImage::imageWithContentsOfFile(QueueTableViewController::pathForNoArtPlaceholder()));
        view->setTag(kArtworkNone);
        break;
    default:
        // Cancel ends here, with neither the choice nor the Save button changed.
        return;
    }
    enableSaveButton();
    auto table = tableView();
    table->reloadRowsAtIndexPathsWithRowAnimation(table->indexPathsForSelectedRows(), UITableViewRowAnimationNone);
}

void QueueEditTableViewController::showImagePicker() {
    auto& s = shared();
    s.imagePicker = UIImagePickerController::make();
    s.imagePicker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
    s.imagePicker->setDelegate(self<QueueEditTableViewController>());
    if (isPad()) {
        // Held in a member because the platform requires a popover controller to stay alive while
        // its popover is visible.
        popover_ = UIPopoverController::initWithContentViewController(s.imagePicker);
        popover_->setDelegate(self<QueueEditTableViewController>());
        auto table = tableView();
        auto selected = table->indexPathForSelectedRow();
        // Falls back to the artwork row when the selection has been lost, so the popover has a row
        // to point at.
        if (!selected) selected = NSIndexPath::indexPathForRowInSection(0, 1);
        auto cell = table->cellForRowAtIndexPath(selected);
        // A row scrolled out of view has no cell; the table can still compute its rectangle.
        CGRect rect = cell ? cell->frame() : table->rectForRowAtIndexPath(selected);
        popover_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(rect, table, UIPopoverArrowDirectionAny, true);
    } else {
        presentViewControllerAnimatedCompletion(s.imagePicker, true);
    }
}

void QueueEditTableViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                                     const std::shared_ptr<NSDictionary>& info) {
    auto& s = shared();
    auto url = info ? cast<NSURL>(info->objectForKey(UIImagePickerControllerReferenceURL)) : nullptr;
    // Without a library URL there is nothing to store in the tag, so the choice stays as it was
    // and the picker just closes.
    if (url) {
        // The tag and the URL have to be in place before the row is reloaded, since artworkCell
        // reads both.
        ensureArtworkView()->setTag(kArtworkPicked);
        s.pickedAssetURL = url;
        tableView()->reloadRowsAtIndexPathsWithRowAnimation({NSIndexPath::indexPathForRowInSection(0, 1)}, UITableViewRowAnimationNone);
        enableSaveButton();
    }
    // Mirrors the two ways in which showImagePicker opens the picker.
    if (isPad() && popover_) popover_->dismissPopoverAnimated(true);
    else if (picker) picker->dismissViewControllerAnimatedCompletion(true);
}

// ---- saving

std::shared_ptr<NSNumber> QueueEditTableViewController::trackNumberFromText(const std::string& text) {
    NSNumberFormatter formatter;
    formatter.setNumberStyle(NSNumberFormatter::Style::Decimal);
    auto number = formatter.numberFromString(text);
    if (!number) return nullptr;
    double value = number->doubleValue();
    // Accepts whole numbers in the 32-bit range, limits included: "12" gives 12, while "3.5"
    // differs from its truncated value 3, and "3000000000" exceeds 2147483647, so both give null.
    // Testing for a finite value and for the range first keeps the integer conversion below within
    // bounds.
    if (!std::isfinite(value) || value != std::trunc(value) || value < INT32_MIN || value > INT32_MAX) return nullptr;
    // A text of more digits than a double holds exactly is not the number it says.
    long long whole = number->longLongValue();
    if (whole < INT32_MIN || whole > INT32_MAX) return nullptr;
    return NSNumber::make(static_cast<int>(whole));
}

void QueueEditTableViewController::saveItem() {
    // An empty title is not saved. The alert offers the file name; OK puts it into the field, and
    // the user then presses Save again.
    if (!nameTextField_ || nameTextField_->text().empty()) {
        std::string message = currentAudioFileIsRingtone() ? "A name is required for the tone. Use filename as tone name?"
                                                           : "A title is required for the import. Use filename as title?";
        auto alert = UIAlertView::make(MainBundleText("Cannot save"), MainBundleText(message), self<QueueEditTableViewController>(),
                                       MainBundleText("Cancel"), {MainBundleText("OK")});
        alert->setTag(kEmptyNameAlertTag);
        alert->show();
        return;
    }
    dismissKeyboard();
    auto& s = shared();
    // Starts from the values read, so that those without a field, such as the file name used in
    // the log, are carried along.
    FileValues edited = values_;
    edited.title = text(nameTextField_);
    edited.artist = text(s.artist);
    edited.album = text(s.album);
    edited.genre = text(s.genre);
    edited.composer = text(s.composer);
    // A text that is no valid track number is saved as no number at all, without a message.
    edited.trackNumber = s.track ? trackNumberFromText(s.track->text()) : nullptr;
    // The choice and the URL are read here on the main thread; the queue gets copies and touches
    // no shared object.
    long state = artworkState();
    auto picked = s.pickedAssetURL;
    // Comes before the work is queued, so a second tap cannot queue the same save twice, and a
    // failure reported later finds the button already disabled and enables it again.
    disableSaveButton();
    auto self = this->self<QueueEditTableViewController>();
    // The captured pointer keeps the editor alive until the write is done, even if the user leaves
    // the screen.
    queueProcessing_->async([self, edited, state, picked] { self->writeOnQueue(edited, state, picked); });
}

// On the queue: the values into the file's tag (a new one when it has none), then the save.
// The answer reaches the screen on the main queue; a failed save leaves Save enabled, and the
// edits in the context for the next save.
void QueueEditTableViewController::writeOnQueue(const FileValues& edited, long state, const std::shared_ptr<NSURL>& picked) {
    // Stays false for a record that is gone, a failed save and an exception alike, so all three
    // lead to the same answer on the screen.
    bool saved = false;
    try {
        auto helper = coreDataHelperBackground_;
        auto context = helper ? helper->managedObjectContext() : nullptr;
        auto file = qTrovixFile_;
        // The record may have left the queue while the user was editing. It must be undeleted and
        // belong to the very context that is saved, or the changes would not be part of that save.
        if (!context || !file || file->isDeleted() || file->managedObjectContext() != context) {
            NSLog("The queued file %@ is no longer in the queue; its tags are not saved", edited.fileName);
        } else {
            auto tag = file->id3tag();
            if (!tag) {
                tag = context->insertNewObject<ID3Tag>("ID3Tag");
                // Links the new tag to its file; both belong to the same context, as the test
                // above has made sure.
                file->setId3tag(tag);
            }
            tag->setTitle(edited.title);
            tag->setArtist(edited.artist);
            tag->setAlbum(edited.album);
            tag->setGenre(edited.genre);
            tag->setComposer(edited.composer);
            tag->setTrackNumber(edited.trackNumber);
            tag->setNoArtwork(NSNumber::make(state == kArtworkNone));
            // The stored pair mirrors what initFields reads: None sets the flag and no file,
            // Picked clears the flag and keeps the URL, Default clears both. A URL left from an
            // earlier pick is not written for the other two.
            tag->setArtworkFile(state == kArtworkPicked && picked ? std::optional<std::string>(picked->absoluteString()) : std::nullopt);
            std::shared_ptr<NSError> error;
            saved = context->save(&error);
            if (!saved) NSLog("error saving id3 tag %@, %@", error, error ? error->userInfo() : nullptr);
        }
    } catch (const std::exception& e) {
        NSLog("error saving id3 tag %@, %@", std::string(e.what()), std::string("(null)"));
    }
    auto self = this->self<QueueEditTableViewController>();
    DispatchQueue::main()->async([self, saved] {
        self->tableView()->reloadData();
        if (!saved) self->enableSaveButton();
    });
}

void QueueEditTableViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    // The tag singles out the alert of saveItem from others, and 1 is its OK button. Cancel, with
    // 0, leaves the field empty.
    if (!alertView || alertView->tag() != kEmptyNameAlertTag || buttonIndex != 1) return;
    if (nameTextField_) nameTextField_->setText(values_.fileName);
}

// ---- the shared objects

std::shared_ptr<UITextField> QueueEditTableViewController::artistTextField() { return shared().artist; }
std::shared_ptr<UITextField> QueueEditTableViewController::albumTextField() { return shared().album; }
std::shared_ptr<UITextField> QueueEditTableViewController::genreTextField() { return shared().genre; }
std::shared_ptr<UITextField> QueueEditTableViewController::composerTextField() { return shared().composer; }
std::shared_ptr<UITextField> QueueEditTableViewController::trackTextField() { return shared().track; }
std::shared_ptr<UIImageView> QueueEditTableViewController::artworkView() { return shared().artworkView; }
std::shared_ptr<NSURL> QueueEditTableViewController::pickedAssetURL() { return shared().pickedAssetURL; }
std::shared_ptr<UIImagePickerController> QueueEditTableViewController::imagePicker() { return shared().imagePicker; }
// The tag of the artwork view is the one place that holds the choice; before the view exists the
// choice counts as default.
long QueueEditTableViewController::artworkState() {
    auto view = shared().artworkView;
    return view ? view->tag() : kArtworkDefault;
}

const NSObject::MethodTable* QueueEditTableViewController::methodTable() const {
    auto as = [](NSObject* self) { return static_cast<QueueEditTableViewController*>(self); };
    // Holds the names that initWithStyle and viewDidLoad hand out as actions; a further action
    // given by name needs an entry here.
    static MethodTable table{nullptr,
                             {
                                 {"saveItem", [as](NSObject* self, id) { as(self)->saveItem(); return id(); }},
                                 {"dismissKeyboard", [as](NSObject* self, id) { as(self)->dismissKeyboard(); return id(); }},
                             }};
    return &table;
}
