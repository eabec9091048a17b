#pragma once
// The editor of one queued file, pushed by a double tap on the Queue tab: a grouped table with
// the title (the name, for a tone), artist, album, genre, composer and track fields, and the
// artwork row, whose sheet chooses the default artwork, none, or a photo. Save writes them into
// the file's tag in the queue's background context.
//
// The record belongs to the queue screen's serial queue and background context: the editor's
// helper lists just that record there. What the screen shows of it (type, file name, tag
// values, artwork) is read on the queue once, at set-up, into plain values; from then on the
// main thread never waits on the queue: the default artwork is asked for there, the save runs
// there, and their answers come back on the main queue.
//
// The five fields other than the name, the artwork view (whose tag holds the artwork state),
// the picked asset URL and the image picker are shared by every editor of the process: each
// new editor takes them over with clearFields and initFields. Fields and views are made and
// touched on the main thread only.
//
// Its class operations give the artwork files of images picked from the photo library
// (+Artwork.cpp).
#include <memory>
#include <optional>
#include <string>

#include "CoreDataHelper.h"
#include "DispatchQueue.h"
#include "NSNumber.h"
#include "NSURL.h"
#include "QueuedAudioFile.h"
#include "UIActionSheet.h"
#include "UIAlertView.h"
#include "UIImage.h"
#include "UIImagePickerController.h"
#include "UIImageView.h"
#include "UINavigationControllerDelegate.h"
#include "UIPopoverController.h"
#include "UITableViewController.h"
#include "UITextField.h"

class QueueEditTableViewController : public UITableViewController,
                                     public UIImagePickerControllerDelegate,
                                     public UIPopoverControllerDelegate,
                                     public UITextFieldDelegate,
                                     public UIAlertViewDelegate,
                                     public UIActionSheetDelegate,
                                     public UINavigationControllerDelegate {
public:
    // Artwork states, kept in the artwork view's tag.
    static constexpr long kArtworkNone = 0;      // noArtwork YES
    static constexpr long kArtworkDefault = 1;   // noArtwork NO, no artworkFile: the file's or its app's artwork
    static constexpr long kArtworkPicked = 2;    // noArtwork NO, artworkFile the picked asset URL
    // The artwork row is this many ordinary rows high.
    static constexpr long kArtworkRowHeightFactor = 8;
    static constexpr double kRowHeight = 44;
    // The alert that offers the file name for an empty title.
    static constexpr long kEmptyNameAlertTag = 1;

    // What the editor shows of its file, read on the queue at set-up. A queued file's type
    // and name never change while it is queued.
    struct FileValues {
        int queueType = 0;
        std::string fileName;
        std::optional<std::string> title, artist, album, genre, composer;
        std::shared_ptr<NSNumber> trackNumber;
        std::shared_ptr<NSNumber> noArtwork;
        std::optional<std::string> artworkFile;
    };

    ~QueueEditTableViewController() override;

    // The Save button (disabled), the text-change observer and the title.
    void initWithStyle(UITableViewStyle style) override;
    // The tap anywhere that ends editing (it leaves the touch to the rows and fields).
    void viewDidLoad() override;

    // On the queue, once qTrovixFile is set: reads the file's values for the fields.
    void readFileValues();
    const FileValues& fileValues() const { return values_; }
    // Main thread, before initFields: takes the previous editor's shared fields away and
    // empties the artwork view.
    virtual void clearFields();
    // Main thread: new fields filled from the values read, and the artwork state.
    virtual void initFields();

    // The Save button: an empty name asks for the file name instead; otherwise the values are
    // written on the queue and Save stays disabled until something changes (or the save failed).
    virtual void saveItem();
    // At once on the main thread; from another thread on the main queue.
    void enableSaveButton();
    void disableSaveButton();
    // Ends editing in every field.
    void dismissKeyboard();

    // The type tests, from the type read at set-up.
    bool currentAudioFileIsRingtone() const { return values_.queueType == 1 || values_.queueType == 2; }
    bool currentAudioFileIsPodcast() const { return values_.queueType == 3; }
    bool currentAudioFileIsAudiobook() const { return values_.queueType == 4; }

    // Places a field in a cell's content view, 110 points in, and sets it up for editing.
    void formatFieldForCellWithText(const std::shared_ptr<UITextField>& field, const std::shared_ptr<UITableViewCell>& cell,
                                    const std::string& text);

    // The track number of a track text: a whole number in the 32-bit range, blanks around it
    // allowed; nil for any other text.
    static std::shared_ptr<NSNumber> trackNumberFromText(const std::string& text);

    // ---- table
    long numberOfSectionsInTableView(UITableView*) override;
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    std::string tableViewTitleForHeaderInSection(UITableView*, long section) override;
    double tableViewHeightForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) override;
    // The artwork row opens the artwork sheet; the text rows do nothing.
    void tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) override;
    // The end of a drag ends editing.
    void scrollViewWillEndDraggingWithVelocityTargetContentOffset(UIScrollView*, CGPoint velocity, CGPoint* target) override;

    // ---- the artwork sheet, the picker, the alert, the fields
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                            const std::shared_ptr<NSDictionary>& info) override;
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) override;
    // The return key ends editing and goes no further.
    bool textFieldShouldReturn(UITextField* field) override;

    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation) override { return true; }

    // ---- the shared objects (main thread)
    static std::shared_ptr<UITextField> artistTextField();
    static std::shared_ptr<UITextField> albumTextField();
    static std::shared_ptr<UITextField> genreTextField();
    static std::shared_ptr<UITextField> composerTextField();
    static std::shared_ptr<UITextField> trackTextField();
    static std::shared_ptr<UIImageView> artworkView();
    static std::shared_ptr<NSURL> pickedAssetURL();
    static std::shared_ptr<UIImagePickerController> imagePicker();
    // The artwork view's state (the default one before there is a view).
    static long artworkState();

    // The picked artwork's JPEG file in the images folder, named after the asset URL's query.
    // Low quality reuses the file that is there; high quality loads the image again. The file
    // may be missing; nil for a URL without a query.
    static std::optional<std::string> saveImageFromAssetUrlWithHighQualityAndReloading(const std::shared_ptr<NSURL>& assetURL,
                                                                                       bool highQuality);
    // The photo-library image of an asset URL; nil when there is none, access is denied, or no
    // answer comes within kPhotoLibraryWaitLimit seconds of the clock. Any thread, the main one
    // included: the library answers elsewhere.
    static std::shared_ptr<UIImage> imageFromAssetUrl(const std::shared_ptr<NSURL>& assetURL);
    static constexpr double kPhotoLibraryWaitLimit = 5.0;

    std::shared_ptr<DispatchQueue> queueProcessing() const { return queueProcessing_; }
    void setQueueProcessing(std::shared_ptr<DispatchQueue> queue) { queueProcessing_ = std::move(queue); }
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground() const { return coreDataHelperBackground_; }
    void setCoreDataHelperBackground(std::shared_ptr<CoreDataHelper> helper) { coreDataHelperBackground_ = std::move(helper); }
    std::shared_ptr<QueuedAudioFile> qTrovixFile() const { return qTrovixFile_; }
    void setQTrovixFile(std::shared_ptr<QueuedAudioFile> file) { qTrovixFile_ = std::move(file); }
    std::shared_ptr<UITextField> nameTextField() const { return nameTextField_; }
    void setNameTextField(std::shared_ptr<UITextField> field) { nameTextField_ = std::move(field); }
    std::shared_ptr<UIPopoverController> popover() const { return popover_; }
    void setPopover(std::shared_ptr<UIPopoverController> popover) { popover_ = std::move(popover); }

    std::string className() const override { return "QueueEditTableViewController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    std::string rowLabel(long row) const;
    std::shared_ptr<UITextField> fieldOfRow(long row) const;
    void artworkCell(const std::shared_ptr<UITableViewCell>& cell);
    void showArtworkSheet();
    void showImagePicker();
    void writeOnQueue(const FileValues& edited, long state, const std::shared_ptr<NSURL>& picked);

    std::shared_ptr<DispatchQueue> queueProcessing_;
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground_;
    std::shared_ptr<QueuedAudioFile> qTrovixFile_;
    std::shared_ptr<UITextField> nameTextField_;
    std::shared_ptr<UIPopoverController> popover_;
    FileValues values_;
};
