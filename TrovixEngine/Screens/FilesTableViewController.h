#pragma once
// The Files tab: one screen per folder of the device, from "/" down to the folder looked at,
// each on the navigation stack of the tab. A screen lists the folders that hold something and
// the playable files of its folder in letter sections; a tap opens a folder or plays a file, a
// double tap opens a file in the built-in player, a swipe deletes a file after a confirmation.
// Every screen has its own serial queue "fileViewer" on which the screens it pushes are made
// and listed; the folder whose listing finished last is kept under the user default "lastPath".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ContentTableViewController.h"
#include "DispatchQueue.h"
#include "NSFileManager.h"

class NSURL;
class UIRefreshControl;

class FilesTableViewController : public ContentTableViewController {
public:
    // The root screen: the folder "/".
    void init() override;
    // The screen of that folder (a copy of the path, without repeated or trailing "/"): its
    // queue is made and the folder listed on the calling thread.
    virtual void initWithPath(const std::string& path);
    // The audio build's hook (audio/FilesTableViewController+Audio.cpp): the file icon's name.
    void initHelper() override;
    void viewDidLoad() override;
    // The folder screen neither takes the audio session nor the audio player's delegation.
    void viewDidLoadHelper() override {}
    // From iOS 7 the tab bar is opaque while a folder screen shows (the screen's view is loaded
    // before the screen is in the tab bar, so this is where the tab bar is first reached).
    void viewWillAppear(bool animated) override;

    // Opens the start folder: the user default "lastPath" when it is not empty, else
    // "/var/mobile", with the screens of its parent folders beneath it.
    virtual void defaultOpenFileView();
    // Pushes one screen for every level of the path below the root, top level first, on top of
    // whatever the stack holds.
    virtual void buildViewControllerStackFromPath(const std::string& path);
    // Makes the screen of that folder on this screen's queue, then pushes it (animated) on the
    // main queue.
    virtual void openFileViewWithPath(const std::string& path);
    // Lists the screen's folder (the argument names it in the title and the load screen): the
    // entries are read and tested on the calling thread; a block on the main queue ends the
    // listing and stores the folder as "lastPath".
    virtual void openPath(const std::string& path);
    // Lists the folder again at once (from iOS 7, the refresh control's action); ends the
    // sender's refreshing, or below iOS 7 reloads the table.
    void refresh(const id& sender) override;
    // The pull-to-refresh handler below iOS 7: the table shows empty while the folder is
    // listed again on the screen's queue.
    void pullToRefresh();

    std::string getHeaderText() override { return path_; }
    // The name (a text) of the entry at that row: the row-th name of the section's key; nil
    // past the end of the section or the list.
    id getItemAtPosition(const std::shared_ptr<NSIndexPath>& indexPath) override;
    std::optional<std::string> nameAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // The file URL (host "localhost") of the row's entry; nil for no entry.
    std::shared_ptr<NSURL> getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) override;
    // YES for a file (or an entry that is gone), NO for a folder or a link to one, and for no entry.
    bool cellAtIndexPathCanHaveCheckmark(const std::shared_ptr<NSIndexPath>& indexPath) override;
    // One name less in its section; a key not there is set to 0; nil or empty does nothing.
    void removeFromSectionsArray(const std::optional<std::string>& name);

    // ---- cells, taps, deletion
    // A folder row: disclosure indicator and the folder icon; a file row: the detail button,
    // the duration badge and the file icon. A row without an entry is an empty cell.
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    // The audio build's hook: the badge shows the file's duration.
    virtual std::shared_ptr<UITableViewCell> helperForTableViewCellForRowAtIndexPathWithFile(
        UITableView* tableView, const std::shared_ptr<UITableViewCell>& cell, const std::shared_ptr<NSIndexPath>& indexPath,
        const std::string& file);
    // A folder opens its screen (never while editing); a file plays.
    void singleTap() override;
    // A file opens in the built-in player; nothing for a folder.
    void doubleTap() override;
    virtual void defaultSelectRowActionAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // Folder rows cannot be deleted; file rows take the delete style, or the checkmark style
    // in multiple selection.
    UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView* tableView,
                                                                       const std::shared_ptr<NSIndexPath>& indexPath) override;
    // Asks before deleting: the name shown is the one the answer acts on.
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const std::shared_ptr<NSIndexPath>& indexPath) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* tableView,
                                                           const std::shared_ptr<NSIndexPath>& indexPath) override;
    // Tag 10, "Delete": the file or link of the name asked about is removed (never a folder,
    // never what a link names) and its row goes; otherwise the "Error" alert. Other tags as on
    // the base screen.
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) override;

    // The device path of a name of this folder.
    std::string pathOfName(const std::string& name) const;
    // A path without repeated "/" and without a trailing one ("/" stays).
    static std::string standardFolderPath(const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<std::string>& files() const { return files_; }
    std::shared_ptr<NSFileManager> fileManager() const { return fileManager_; }
    std::shared_ptr<DispatchQueue> filesThread() const { return filesThread_; }
    const std::string& fileEmoji() const { return fileEmoji_; }
    std::shared_ptr<NSIndexPath> indexPathToDelete() const { return indexPathToDelete_; }

    static constexpr const char* kDefaultPath = "/var/mobile";
    static constexpr const char* kLastPathKey = "lastPath";
    static constexpr long kDeleteAlertTag = 10;

    // The methods the audio build adds ("helperForTableView:cell:ForRowAtIndexPath:WithFile:").
    static MethodTable& categoryMethods();

    std::string className() const override { return "FilesTableViewController"; }

protected:
    const MethodTable* methodTable() const override;

private:
    // The names of the folder's entries that are kept (see openPath), in the folder's order.
    std::vector<std::string> listFolder(const std::shared_ptr<NSFileManager>& manager);
    bool keepsEntry(const std::shared_ptr<NSFileManager>& manager, const std::string& fullPath,
                    const std::vector<std::string>& extensions);
    bool holdsContent(const std::shared_ptr<NSFileManager>& manager, const std::string& folder,
                      const std::vector<std::string>& extensions);
    // Puts a listing's names, their sections and its file manager in place (main thread).
    void installListing(std::vector<std::string> names, std::shared_ptr<NSFileManager> manager);
    // The end of a listing (main queue): the names sorted, the table reloaded, the load screen
    // gone, the folder stored as "lastPath".
    void finishListing();
    // Whether the row's entry is a folder (links followed); NO for no entry.
    bool isFolderAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    bool isFolder(const std::string& fullPath);
    // The row that shows a name now (nil when none does).
    std::shared_ptr<NSIndexPath> indexPathOfName(const std::string& name);
    void deleteFileNamed(const std::string& name);

    std::string path_;
    std::vector<std::string> files_;
    std::shared_ptr<NSFileManager> fileManager_;
    std::shared_ptr<DispatchQueue> filesThread_;
    std::string fileEmoji_;
    std::shared_ptr<NSIndexPath> indexPathToDelete_;
    // The name the delete confirmation asked about.
    std::optional<std::string> nameToDelete_;
};
