#pragma once
// The Files tab: one screen per folder of the device, from "/" down to the folder looked at,
// each on the navigation stack of the tab. A screen lists the folders that hold something and
// the playable files of its folder in letter sections. Every screen has its own serial queue
// "fileViewer" on which the screens it pushes are made and listed; the folder whose listing
// finished last is kept under the user default "lastPath".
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
    // The audio build's hook: the file icon's name.
    void initHelper();
    void viewDidLoad() override;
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
    virtual void refresh(const std::shared_ptr<UIRefreshControl>& sender);
    // The pull-to-refresh handler below iOS 7: the table shows empty while the folder is
    // listed again on the screen's queue.
    void pullToRefresh();

    std::string getHeaderText() override { return path_; }
    // The name of the entry at that row: the row-th name of the section's key; nil past the
    // end of the section or the list.
    std::optional<std::string> getNameAtPosition(const std::shared_ptr<NSIndexPath>& indexPath);
    // The same name as the list's item (a text object), nil where there is none.
    id getItemAtPosition(const std::shared_ptr<NSIndexPath>& indexPath) override;
    // The file URL (host "localhost") of the row's entry; nil for no entry.
    std::shared_ptr<NSURL> getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);
    // YES for a file (or an entry that is gone), NO for a folder or a link to one, and for no entry.
    bool cellAtIndexPathCanHaveCheckmark(const std::shared_ptr<NSIndexPath>& indexPath);
    // One name less in its section; a key not there is set to 0; nil or empty does nothing.
    void removeFromSectionsArray(const std::optional<std::string>& name);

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

    // The methods the audio build adds ("initHelper").
    static MethodTable& categoryMethods();

    std::string className() const override { return "FilesTableViewController"; }

protected:
    const MethodTable* methodTable() const override;
    // The section key of a name: its first character upper-cased, "#" for a digit.
    std::string sectionKeyOf(const std::string& name);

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

    std::string path_;
    std::vector<std::string> files_;
    std::shared_ptr<NSFileManager> fileManager_;
    std::shared_ptr<DispatchQueue> filesThread_;
    std::string fileEmoji_;
    std::shared_ptr<NSIndexPath> indexPathToDelete_;
};
