#pragma once
// The list of the audio files the catalogue holds for one installed app, in letter sections
// with a section index, each file with its tag title and duration. A single tap plays a file
// directly, a double tap opens it in the full-screen built-in player, a long press switches
// multiple selection on and off. The list knows where an app's files lie on disk. The folder
// browser and the queue screen are built on it; the file menus are in
// ContentTableViewController+FileActions.cpp.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AVAudioPlayer.h"
#include "GenericTableViewController.h"
#include "MFMailComposeViewControllerDelegate.h"
#include "NSArray.h"
#include "NSURL.h"
#include "TrovixApp.h"
#include "UIActionSheet.h"
#include "UIDocumentInteractionController.h"

class AVAudioPlayer;
class GenericTrovixFile;
class MPMoviePlayerController;
class TrovixFile;
class UIEvent;
class UILongPressGestureRecognizer;

class ContentTableViewController : public GenericTableViewController,
                                   public AVAudioPlayerDelegate,
                                   public UIActionSheetDelegate,
                                   public MFMailComposeViewControllerDelegate,
                                   public UIDocumentInteractionControllerDelegate {
public:
    // ---- creation and view life
    // The base initialisation (with a Core Data helper whose sections are keyed by
    // "uppercaseFirstLetterOfName"), initHelper, then no helper.
    void init() override;
    // A list for that app: plain style, no Core Data helper.
    virtual void initWithTrovixApp(const std::shared_ptr<TrovixApp>& app);
    // The audio build's hooks (audio/ContentTableViewController+Audio.cpp): the entity name;
    // the audio player's delegate, the session's category and the header.
    virtual void initHelper();
    void viewDidLoad() override;
    virtual void viewDidLoadHelper();
    void viewWillAppear(bool animated) override;
    // A list covered while the queue works is covered from when it shows.
    void viewDidAppear(bool animated) override;
    // Also cancels a single tap still waiting and stops direct playback.
    void viewWillDisappear(bool animated) override;
    // Pull to refresh: a new search of this one app (sender: the refresh control, or nil).
    virtual void refresh(const id& sender);
    std::string getHeaderText() override;

    // ---- sections, rows and files
    // Counts every file of the app into its letter section, then sorts the section keys.
    virtual void updateSectionsArray();
    // Counts one name into its section: the first character upper-cased, "#" for a digit; a
    // nil or empty name counts nowhere.
    virtual void updateSectionsArray(const std::optional<std::string>& name);
    // The section key of a name, made as updateSectionsArray: makes it ("" for no name).
    std::string sectionKeyForName(const std::optional<std::string>& name);

    long numberOfSectionsInTableView(UITableView* tableView) override;
    long tableViewNumberOfRowsInSection(UITableView* tableView, long section) override;
    std::string tableViewTitleForHeaderInSection(UITableView* tableView, long section) override;
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView* tableView) override;
    long tableViewSectionForSectionIndexTitleAtIndex(UITableView* tableView, const std::string& title, long index) override;

    // The item shown at a row: on this list the row's AudioFile; nil for no index path or a
    // section or row out of range.
    virtual id getItemAtPosition(const std::shared_ptr<NSIndexPath>& indexPath);
    // The file URL of the row's item.
    virtual std::shared_ptr<NSURL> getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // Where a catalogued file lies: its app path, relative path and name. A file without app
    // path gives a URL that names no file.
    virtual std::shared_ptr<NSURL> getURLFromTrovixFile(const std::shared_ptr<GenericTrovixFile>& file);
    // The path of that URL for a file whose app path (getAppPathFromTrovixFileIncludingApp with
    // NO) is known already: work over many files of one app looks the app up once.
    static std::string getPathFromTrovixFileInAppPath(const std::shared_ptr<GenericTrovixFile>& file,
                                                      const std::optional<std::string>& appPath);
    // The folder a file's relative path starts from; nil for a file without app or bundle
    // identifier. Takes any file record: one that has no location type (a queued file) counts
    // as a bundle file.
    static std::optional<std::string> getAppPathFromTrovixFileIncludingApp(const std::shared_ptr<GenericTrovixFile>& file,
                                                                          bool includingApp);

    // ---- cells, taps and selection
    virtual std::shared_ptr<UITableViewCell> helperTableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                                 const std::shared_ptr<NSIndexPath>& indexPath);
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    // A cell keeps one long-press recogniser however often it is shown.
    virtual void addLongPressGestureRecognizerToCell(const std::shared_ptr<UITableViewCell>& cell);
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) override;
    virtual void singleTap();
    virtual void doubleTap();
    virtual void handleLongPress(const std::shared_ptr<UILongPressGestureRecognizer>& recognizer);
    virtual void handleLongPressCleanupCellAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                       const std::shared_ptr<NSIndexPath>& indexPath) override;
    virtual bool cellAtIndexPathCanHaveCheckmark(const std::shared_ptr<NSIndexPath>& indexPath);

    // ---- playback
    // Direct playback; a second tap on the playing file stops it.
    virtual void playSoundFileAtUrl(const std::shared_ptr<NSURL>& url);
    // The built-in full-screen player for currentlyActiveCell.
    virtual void playActiveSoundFile();
    // Pauses the shared built-in player, if any.
    virtual void pauseActiveSoundFile();
    // Stops the shared audio player, if any.
    virtual void stopSoundFile();
    // The built-in player left full screen; its playback ended.
    virtual void hidecontrol();
    virtual void movieFinishedCallback(const std::shared_ptr<NSNotification>& notification);
    virtual void showErrorAboutPlaybackAudioPlayer();
    virtual void showErrorAboutPlaybackVideoPlayer();
    // Subtype 103 (toggle play and pause) stops direct playback.
    virtual void remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event);
    bool canBecomeFirstResponder() override { return true; }
    void audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer* player, bool flag) override;

    // The players shared by every list of the process (main thread only); each new playback
    // replaces the one before of its kind.
    static std::shared_ptr<AVAudioPlayer> sharedAudioPlayer();
    static void setSharedAudioPlayer(std::shared_ptr<AVAudioPlayer> player);
    static std::shared_ptr<MPMoviePlayerController> sharedMoviePlayer();
    static void setSharedMoviePlayer(std::shared_ptr<MPMoviePlayerController> player);

    // ---- alerts
    // Tag 1 (the path viewer): "Copy" puts the active file's path on the general pasteboard;
    // any other tag goes to helperForAlertViewDidDismissWithButtonIndex.
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) override;
    // Tag -1 (the built-in player offered): "OK" opens the selected row there; other tags are
    // logged.
    virtual void helperForAlertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex);

    // ---- file actions (ContentTableViewController+FileActions.cpp)
    // The menu tree, built once: "Open in...", "Add to..." (not on the queue screen), "Send via...".
    virtual void initActionSheetMenus();
    // The audio build's hook (audio/): makes the "Add to..." entry while the tree is not built.
    virtual void initActionSheetMenusHelper();
    // The Action sheet (tag -1) in the tab bar controller's view.
    virtual void showActionButtonMenu();
    // The file menu (tag 0) of the row.
    void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* tableView,
                                                           const std::shared_ptr<NSIndexPath>& indexPath) override;
    // Dispatches a click of any of the list's sheets by tag.
    void actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, long buttonIndex) override;
    // For an entry of the menu tree that is an array: its items and its title; else both stay.
    virtual void getMainMenuAtIndexWithButtonArrayAndTitle(long index, std::shared_ptr<NSArray>* buttons, std::string* title);
    // The audio build's hook (audio/): the built-in player, the queues, stopping playback.
    virtual void actionSheetHelperClickedButtonAtIndex(UIActionSheet* actionSheet, long buttonIndex);
    // Hands the selected rows' files (or the active row's) to the queue screen.
    virtual void addTrovixFileToQueue(int queueType);
    // The path viewer alert (tag 1).
    virtual void openPathViewer(const std::shared_ptr<NSURL>& url);
    // Mail of one file, or of a zip archive of several (paths: texts). No paths: nothing.
    virtual void sendTrovixFilesViaEmail(const std::shared_ptr<NSArray>& paths);
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController* controller, MFMailComposeResult result,
                                                       const std::shared_ptr<NSError>& error) override;
    // The preferred MIME type of the path's extension; "application/octet-stream" when it has none.
    virtual std::string fileMIMEType(const std::string& path);
    // The file-manager apps that open the file in place (the click uses the active file URL).
    virtual void openOriginalTrovixFileInExternalApp(const std::shared_ptr<NSURL>& url);
    virtual void showAlertNoExternalApps();
    // The system's menu of the apps that take a copy of the file.
    virtual void openCopiedTrovixFileInExternalApp(const std::shared_ptr<NSURL>& url);
    std::shared_ptr<UIDocumentInteractionController> externalApps() const { return externalApps_; }
    // The package site's base address (a build setting), under which "/package/" and the
    // bundle identifier name the app's page.
    static std::string packageSiteBaseAddress();

    static constexpr long kActionSheetTag = -1;
    static constexpr long kFileMenuTag = 0;
    static constexpr long kOpenInTag = 1;
    static constexpr long kAddToTag = 2;
    static constexpr long kSendViaTag = 3;
    static constexpr long kOpenOriginalTag = 4;
    // An attachment above this many bytes gets a warning.
    static constexpr long long kMailSizeWarning = 113486920;

    // ---- fields
    std::shared_ptr<TrovixApp> trovixApp() const { return trovixApp_; }
    // The sorted files belong to the record they were made from: a new record drops them.
    void setTrovixApp(std::shared_ptr<TrovixApp> app);
    const std::string& entityName() const { return entityName_; }
    void setEntityName(const std::string& name) { entityName_ = name; }
    // Section key to the number of names in it.
    const std::map<std::string, long>& sections() const { return sections_; }
    // The keys of sections in case-insensitive order ("#" before the letters).
    const std::vector<std::string>& sectionsSorted() const { return sectionsSorted_; }
    std::shared_ptr<NSIndexPath> currentlyActiveCell() const { return currentlyActiveCell_; }
    void setCurrentlyActiveCell(std::shared_ptr<NSIndexPath> indexPath) { currentlyActiveCell_ = std::move(indexPath); }
    bool multipleSelectionMode() const { return multipleSelectionMode_; }
    void setMultipleSelectionMode(bool on) { multipleSelectionMode_ = on; }
    std::shared_ptr<NSArray> mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<NSArray> menu) { mainMenu_ = std::move(menu); }
    std::shared_ptr<NSArray> addToMenu() const { return addToMenu_; }
    void setAddToMenu(std::shared_ptr<NSArray> menu) { addToMenu_ = std::move(menu); }
    // Scheme prefixes of the file-manager apps last offered.
    std::shared_ptr<NSArray> openOriginalInExternalAppSelectedURIs() const { return openOriginalInExternalAppSelectedURIs_; }
    void setOpenOriginalInExternalAppSelectedURIs(std::shared_ptr<NSArray> uris) {
        openOriginalInExternalAppSelectedURIs_ = std::move(uris);
    }
    int currentTapCount() const { return tapCount; }

    // The load screen taken down by anyone ends the cover of the queue's work.
    void removeLoadScreen() override;
    // The queue stopped working: every list covered by it at its view's load is uncovered.
    static void queueProcessingEnded();

    std::string className() const override { return "ContentTableViewController"; }

    static constexpr long kPathViewerTag = 1;
    static constexpr long kOpenInBuiltInPlayerTag = -1;
    static constexpr double kDoubleTapWindow = 0.2;
    static constexpr double kLongPressDuration = 1.0;
    static constexpr double kLongPressCleanupDelay = 0.3;
    static constexpr long kRemoteControlTogglePlayPause = 103;

    // The class's selectors; the audio build and the file actions add theirs to this table.
    static MethodTable& categoryMethods();

protected:
    static const MethodTable* contentTableViewControllerMethods();
    const MethodTable* methodTable() const override { return contentTableViewControllerMethods(); }

    std::map<std::string, long> sections_;
    std::vector<std::string> sectionsSorted_;
    // All files of trovixApp sorted by name: built by the first row lookup, dropped by
    // updateSectionsArray and by a new record.
    std::optional<std::vector<std::shared_ptr<TrovixFile>>> sortedFiles_;
    // The sorted files by section key, made with them.
    std::map<std::string, std::vector<std::shared_ptr<TrovixFile>>> filesBySection_;

private:
    // The list is covered while the queue works; uncovered when it has stopped.
    void coverWhileQueueProcesses();

    std::shared_ptr<TrovixApp> trovixApp_;
    std::string entityName_;
    std::shared_ptr<NSIndexPath> currentlyActiveCell_;
    bool multipleSelectionMode_ = false;
    std::shared_ptr<NSArray> mainMenu_;
    std::shared_ptr<NSArray> addToMenu_;
    std::shared_ptr<NSArray> openOriginalInExternalAppSelectedURIs_;
    bool coveredByQueue_ = false;
    std::shared_ptr<UIDocumentInteractionController> externalApps_;

    // File actions: the view sheets are shown in; a submenu of an entry with a tag; the zip
    // archive of several files (nullopt when a step failed: the alert is up and nothing stays).
    std::shared_ptr<UIView> sheetHostView();
    void showSubmenu(long entry, long tag);
    std::optional<std::string> zipFilesForMail(const std::vector<std::string>& paths);
};
