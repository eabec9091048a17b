/*
 * Shows one folder of the device as a sectioned table whose entries can be opened, played or
 * deleted. A listing runs from openPath through listFolder, which filters the entries, to
 * installListing and finishListing, which fill files_ and the section tables on the main thread
 * and reload the table. The row methods ask nameAtIndexPath for the current name at each call, so
 * an index path from an earlier listing can give another name or none. Opening a folder makes and
 * lists a new screen on this screen's serial queue, then pushes it on the main queue.
 */
#include "FilesTableViewController.h"

#include <algorithm>

#include "BadgedTableViewCell.h"
#include "Device.h"
#include "FileSearch.h"
#include "NSBundle.h"
#include "NSString.h"
#include "NSThread.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "PullToRefreshView.h"
#include "TrovixLocalizedString.h"
#include "UINavigationController.h"
#include "UIRefreshControl.h"
#include "UIAlertView.h"
#include "UIImage.h"
#include "UITabBarController.h"

namespace {
// Names that differ only in case compare as equal, so the sorts below are stable ones, which leave
// such names in the order they came in.
bool lessCaseInsensitive(const std::string& a, const std::string& b) { return NSString::caseInsensitiveCompare(a, b) < 0; }

// Gives an empty text when the entry has no attributes. That equals neither NSFileTypeRegular nor
// NSFileTypeSymbolicLink, so keepsEntry drops such an entry unless it was reported as a folder.
std::string fileTypeOf(const std::shared_ptr<NSFileManager>& manager, const std::string& path) {
    auto attributes = manager->attributesOfItemAtPath(path);
    return attributes ? NSString::textOf(attributes->objectForKey(NSFileType)) : std::string();
}

// The folder a link names, as the file system follows it: a relative destination starts from
// the link's own folder; an absolute one stays inside the device.
std::string destinationOfLink(const std::shared_ptr<NSFileManager>& manager, const std::string& linkPath) {
    std::string destination = manager->destinationOfSymbolicLinkAtPath(linkPath);
    if (destination.empty() || destination[0] == '/') return destination;
    // A link "/var" with the destination "private/var" gives "/private/var": its last component is
    // taken off and the destination joined to "/".
    return NSString::stringByAppendingPathComponent(NSString::stringByDeletingLastPathComponent(linkPath), destination);
}

// Only the path's extension is put in lower case, so "Song.MP3" is looked up as "mp3". The list is
// compared as it stands and has to hold lower-case entries to match.
bool listed(const std::vector<std::string>& extensions, const std::string& path) {
    std::string extension = NSString::lowercaseString(NSString::pathExtension(path));
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}
}  // namespace

void FilesTableViewController::init() { initWithPath("/"); }

// The order matters: listFolder reads path_, so it is set before openPath, and the queue exists
// before anything can ask this screen to open another folder. The object must already be held by a
// shared_ptr, because openPath captures one to itself in its blocks.
void FilesTableViewController::initWithPath(const std::string& path) {
    path_ = standardFolderPath(path);
    filesThread_ = DispatchQueue::createSerial("fileViewer");
    GenericTableViewController::initWithStyle(UITableViewStylePlain);
    setCoreDataHelper(nullptr);
    openPath(path_);
    initHelper();
}

void FilesTableViewController::viewDidLoad() {
    auto self = this->self<FilesTableViewController>();
    std::weak_ptr<FilesTableViewController> weak = self;
    bool systemRefresh = Device::shared().systemVersionFloat() >= 7.0f;
    if (systemRefresh) {
        auto control = UIRefreshControl::make();
        control->addTargetActionForControlEvents(self, "refresh:", UIControlEventValueChanged);
        setRefreshControl(control);
    } else {
        // The table keeps this handler, and the screen keeps the table, so the handler holds the
        // screen weakly; a strong pointer would keep both alive for good.
        tableView()->addPullToRefreshWithActionHandler([weak] {
            if (auto screen = weak.lock()) screen->pullToRefresh();
        });
    }
    ContentTableViewController::viewDidLoad();
    // Keeps the tapped row selected when the user comes back from a pushed screen.
    setClearsSelectionOnViewWillAppear(false);
    setCoreDataHelper(nullptr);
    if (systemRefresh)
        if (auto tabs = tabBarController()) tabs->tabBar()->setTranslucent(false);
    setHeader();
}

void FilesTableViewController::viewWillAppear(bool animated) {
    ContentTableViewController::viewWillAppear(animated);
    if (Device::shared().systemVersionFloat() >= 7.0f)
        if (auto tabs = tabBarController()) tabs->tabBar()->setTranslucent(false);
}

// ---- the stack of folders

void FilesTableViewController::defaultOpenFileView() {
    std::string path = NSUserDefaults::standardUserDefaults()->stringForKey(kLastPathKey);
    if (path.empty()) path = kDefaultPath;
    buildViewControllerStackFromPath(path);
}

// Recurses to the parent before opening the folder itself, so "/var/mobile" pushes "/var" first
// and "/var/mobile" second. The recursion ends at "/" or an empty path, neither of which is
// pushed. The pushes keep this order because they all go through the one serial queue of this
// screen.
void FilesTableViewController::buildViewControllerStackFromPath(const std::string& path) {
    std::string folder = standardFolderPath(path);
    if (folder.size() <= 1) return;
    buildViewControllerStackFromPath(NSString::stringByDeletingLastPathComponent(folder));
    openFileViewWithPath(folder);
}

// The block holds this screen strongly, so the screen and its navigation controller can still be
// asked when the new one is ready. The navigation controller is looked up only at push time; if
// there is none by then, the new screen is dropped.
void FilesTableViewController::openFileViewWithPath(const std::string& path) {
    auto self = this->self<FilesTableViewController>();
    filesThread_->async([self, path] {
        auto screen = std::make_shared<FilesTableViewController>();
        // Runs off the main thread, so the new screen's openPath queues its installListing and
        // finishListing on the main queue. The push is queued after them, and the rows are
        // therefore in place when the screen appears.
        screen->initWithPath(path);
        DispatchQueue::main()->async([self, screen] {
            if (auto navigation = self->navigationController()) navigation->pushViewControllerAnimated(screen, true);
        });
    });
}

std::string FilesTableViewController::standardFolderPath(const std::string& path) {
    // Joining an empty component does the tidying: "/var//mobile/" comes out as "/var/mobile".
    return NSString::stringByAppendingPathComponent(path, "");
}

std::string FilesTableViewController::pathOfName(const std::string& name) const {
    return NSString::stringByAppendingPathComponent(path_, name);
}

// ---- listing

void FilesTableViewController::openPath(const std::string& path) {
    std::string name = NSString::lastPathComponent(path);
    std::string title = name.empty() ? "/" : name;
    // A refresh keeps the title, so a screen on view is not written from the listing's thread.
    if (this->title() != title) setTitle(title);

    auto self = this->self<FilesTableViewController>();
    std::string loading = NSString::stringWithFormat(TrovixLocalizedString("Loading %@"), path);
    // On another thread this shows the load screen while the entries are read. When openPath
    // itself occupies the main thread, the block waits until it returns and is followed directly
    // by the one that ends the listing.
    DispatchQueue::main()->async([self, loading] {
        self->createLoadScreen();
        self->addTextToLoadScreen(loading);
    });

    // Each listing makes its own file manager, so a listing on another thread does not use
    // fileManager_ while the main thread does. It becomes fileManager_ together with the names it
    // read.
    auto manager = std::make_shared<NSFileManager>();
    std::vector<std::string> names = listFolder(manager);
    // On the main thread the names take their place at once; a listing on another thread hands
    // them to the main queue, so the table never reads what that thread writes.
    bool onMain = NSThread::isMainThread();
    // Filling the table's data before returning matters to refresh, which clears the names and may
    // reload the table right after this call. The block below then has only the sorting and the
    // reload left to do, and does not touch the moved names.
    if (onMain) installListing(std::move(names), std::move(manager));
    DispatchQueue::main()->async([self, onMain, names = std::move(names), manager = std::move(manager)]() mutable {
        if (!onMain) self->installListing(std::move(names), std::move(manager));
        self->finishListing();
    });
}

std::vector<std::string> FilesTableViewController::listFolder(const std::shared_ptr<NSFileManager>& manager) {
    std::vector<std::string> names = manager->contentsOfDirectoryAtPath(path_);
    if (names.empty()) return names;
    std::vector<std::string> extensions;
    auto search = std::make_shared<FileSearch>();
    for (const auto& extension : search->extensions()->items()) extensions.push_back(NSString::textOf(extension));
    // Makes an entry such as "X.app" count by its name alone, here and in holdsContent.
    extensions.push_back("app");
    std::erase_if(names, [&](const std::string& name) { return !keepsEntry(manager, pathOfName(name), extensions); });
    return names;
}

// Decides whether an entry gets a row. A file needs a listed extension or a passed magicFileCheck,
// and then has to pass extraCheck in either case. A folder or a link needs a folder path in which
// holdsContent finds something.
bool FilesTableViewController::keepsEntry(const std::shared_ptr<NSFileManager>& manager, const std::string& fullPath,
                                          const std::vector<std::string>& extensions) {
    bool isFolder = false;
    manager->fileExistsAtPath(fullPath, &isFolder);
    std::string type = fileTypeOf(manager, fullPath);
    std::string folder = fullPath;
    if (type == NSFileTypeSymbolicLink) {
        folder = destinationOfLink(manager, fullPath);
        // A link is tested as a folder whatever it names, so it is kept only if its destination
        // can be listed and holds something. A link without a readable destination leaves folder
        // empty and fails the last line.
        isFolder = true;
    }
    if (!isFolder) {
        // Only regular files: a pipe, socket or device file is never opened.
        if (type != NSFileTypeRegular) return false;
        if (!listed(extensions, fullPath) && !FileSearch::magicFileCheck(fullPath)) return false;
        return FileSearch::extraCheck(fullPath);
    }
    return !folder.empty() && holdsContent(manager, folder, extensions);
}

// Looks one level deep and stops at the first hit. A subfolder or a link counts without being
// looked into, so a folder that holds nothing but an empty "sub" gets a row, yet its own screen
// shows no rows: there "sub" is tested in turn and fails.
bool FilesTableViewController::holdsContent(const std::shared_ptr<NSFileManager>& manager, const std::string& folder,
                                            const std::vector<std::string>& extensions) {
    for (const auto& name : manager->contentsOfDirectoryAtPath(folder)) {
        std::string full = NSString::stringByAppendingPathComponent(folder, name);
        if (listed(extensions, full)) return true;
        bool isFolder = false;
        if (manager->fileExistsAtPath(full, &isFolder) && isFolder) return true;
        if (fileTypeOf(manager, full) == NSFileTypeSymbolicLink) return true;
        if (FileSearch::magicFileCheck(full)) return true;
    }
    return false;
}

void FilesTableViewController::installListing(std::vector<std::string> names, std::shared_ptr<NSFileManager> manager) {
    fileManager_ = std::move(manager);
    files_ = std::move(names);
    // The sections are built up name by name, so they are emptied first; otherwise the keys of the
    // previous listing would stay.
    sections_.clear();
    for (const auto& name : files_) updateSectionsArray(name);
    sectionsSorted_.clear();
    for (const auto& [key, count] : sections_) sectionsSorted_.push_back(key);
    std::stable_sort(sectionsSorted_.begin(), sectionsSorted_.end(), lessCaseInsensitive);
}

void FilesTableViewController::finishListing() {
    auto self = shared_from_this();
    // Until this point files_ stands in the folder's order. Rows are counted in the order of
    // files_, so the sort has to come before the reload.
    std::stable_sort(files_.begin(), files_.end(), lessCaseInsensitive);
    tableView()->reloadData();
    removeLoadScreen();
    auto defaults = NSUserDefaults::standardUserDefaults();
    // defaultOpenFileView reads this value at the next start. When a stack of folders is opened,
    // the screens finish one after another and the deepest folder is stored last.
    defaults->setObject(NSStr(path_), kLastPathKey);
    defaults->synchronize();
}

// Called on the main thread, openPath has refilled files_ and sections_ when it returns, so the
// reload below iOS 7 finds rows. From iOS 7 the reload is left to finishListing, and a sender that
// is no UIRefreshControl is ignored.
void FilesTableViewController::refresh(const id& sender) {
    files_.clear();
    sections_.clear();
    openPath(path_);
    if (Device::shared().systemVersionFloat() >= 7.0f) {
        if (auto control = std::dynamic_pointer_cast<UIRefreshControl>(sender)) control->endRefreshing();
    } else {
        tableView()->reloadData();
    }
}

void FilesTableViewController::pullToRefresh() {
    files_.clear();
    sections_.clear();
    auto self = this->self<FilesTableViewController>();
    // On the queue openPath sees that it is off the main thread and hands the names over later.
    // Until then the cleared lists are what the table shows, and the pull control stops at once
    // while the load screen marks the wait.
    filesThread_->async([self] { self->openPath(self->path_); });
    reloadDataHelper();
    if (auto control = tableView()->pullToRefreshView()) control->stopAnimating();
}

// ---- rows

std::optional<std::string> FilesTableViewController::nameAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || indexPath->section() < 0 || indexPath->row() < 0) return std::nullopt;
    std::vector<std::string> keys;
    for (const auto& [key, count] : sections_) keys.push_back(key);
    // The same keys sorted in the same way as in installListing give the same section numbers as
    // sectionsSorted_, which indexPathOfName uses. A key whose count has fallen to 0 still takes
    // its place, so later sections do not move.
    std::stable_sort(keys.begin(), keys.end(), lessCaseInsensitive);
    if (static_cast<size_t>(indexPath->section()) >= keys.size()) return std::nullopt;
    // The row-th name of the section's key: the names of a key need not stand together
    // ("#1" and "01" around "(Live)").
    const std::string& key = keys[static_cast<size_t>(indexPath->section())];
    long seen = 0;
    for (const auto& name : files_) {
        // With the names "Abba", "Beck" and "Air", where the first and last share a key, row 1 of
        // that section is "Air": "Beck" is passed over and does not raise seen.
        if (NSString::caseInsensitiveCompare(sectionKeyForName(name), key) != 0) continue;
        if (seen == indexPath->row()) return name;
        ++seen;
    }
    return std::nullopt;
}

id FilesTableViewController::getItemAtPosition(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto name = nameAtIndexPath(indexPath);
    return name ? NSStr(*name) : nullptr;
}

std::shared_ptr<NSURL> FilesTableViewController::getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto name = nameAtIndexPath(indexPath);
    if (!name) return nullptr;
    return NSURL::URLWithSchemeHostPath("file", "localhost", pathOfName(*name));
}

bool FilesTableViewController::cellAtIndexPathCanHaveCheckmark(const std::shared_ptr<NSIndexPath>& indexPath) {
    return nameAtIndexPath(indexPath) && !isFolderAtIndexPath(indexPath);
}

// Asks the file system at each call, so the answer can change while the row is on view. An entry
// that is gone counts as no folder. The default manager stands in until the first listing has
// installed its own.
bool FilesTableViewController::isFolder(const std::string& fullPath) {
    bool folder = false;
    auto manager = fileManager_ ? fileManager_ : NSFileManager::defaultManager();
    return manager->fileExistsAtPath(fullPath, &folder) && folder;
}

bool FilesTableViewController::isFolderAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto name = nameAtIndexPath(indexPath);
    return name && isFolder(pathOfName(*name));
}

// The reverse of nameAtIndexPath: the row is the number of names with the same key that stand
// before this one in files_. It has to be called while the name is still in files_, or it gives
// null.
std::shared_ptr<NSIndexPath> FilesTableViewController::indexPathOfName(const std::string& name) {
    std::string key = sectionKeyForName(name);
    auto section = std::find(sectionsSorted_.begin(), sectionsSorted_.end(), key);
    if (section == sectionsSorted_.end()) return nullptr;
    long row = 0;
    for (const auto& other : files_) {
        if (other == name) return NSIndexPath::indexPathForRowInSection(row, section - sectionsSorted_.begin());
        if (NSString::caseInsensitiveCompare(sectionKeyForName(other), key) == 0) ++row;
    }
    return nullptr;
}

void FilesTableViewController::removeFromSectionsArray(const std::optional<std::string>& name) {
    if (!name || name->empty()) return;
    auto key = sectionKeyForName(name);
    auto found = sections_.find(key);
    // The count stops at 0 and the key is not erased, which keeps the section numbers steady after
    // the last name of a section goes.
    if (found == sections_.end()) sections_[key] = 0;
    else if (found->second > 0) --found->second;
}

// ---- cells

std::shared_ptr<UITableViewCell> FilesTableViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("FilesCell");
    if (!cell) cell = BadgedTableViewCell::make(UITableViewCellStyleDefault, "FilesCell");
    auto badged = std::dynamic_pointer_cast<BadgedTableViewCell>(cell);
    // A reused cell still carries the look of its former row, so badge, image and accessory view
    // are reset first. Without the image reset, the test for a missing image further down would
    // find the old icon.
    if (badged) badged->setBadgeText("");
    cell->imageView()->setImage(nullptr);
    cell->setAccessoryView(nullptr);
    auto name = nameAtIndexPath(indexPath);
    if (!name) {
        // No entry at this row: an empty cell.
        cell->textLabel()->setText("");
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        return cell;
    }
    std::string full = pathOfName(*name);
    if (isFolder(full)) {
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        auto main = NSBundle::mainBundle();
        // The icon is looked up step by step, and a missing bundle or picture leaves the folder
        // row without an image.
        std::string engine = main ? main->pathForResource("TrovixEngine", "bundle") : "";
        auto bundle = engine.empty() ? nullptr : NSBundle::bundleWithPath(engine);
        std::string icon = bundle ? bundle->pathForResource("710-folder", "png", "GenericTabs") : "";
        if (!icon.empty()) cell->imageView()->setImage(UIImage::imageWithContentsOfFile(icon));
    } else {
        cell->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
        // The hook is called only when the class answers to this selector. It may hand back
        // another cell, so the lines after it work on the returned one, and the file icon is set
        // only if the hook left no image.
        if (respondsToSelector("helperForTableView:cell:ForRowAtIndexPath:WithFile:"))
            cell = helperForTableViewCellForRowAtIndexPathWithFile(tableView, cell, indexPath, full);
        if (!cell->imageView()->image()) cell->imageView()->setImage(UIImage::imageNamed(fileEmoji_));
    }
    cell->textLabel()->setText(*name);
    addLongPressGestureRecognizerToCell(cell);
    return cell;
}

// ---- taps

void FilesTableViewController::singleTap() {
    // Reset before the early returns, so the next tap starts a new count even when this one does
    // nothing.
    tapCount = 0;
    if (tableView()->isEditing()) return;
    auto name = nameAtIndexPath(tableSelection);
    if (!name) return;
    std::string full = pathOfName(*name);
    if (isFolder(full)) openFileViewWithPath(full);
    else defaultSelectRowActionAtIndexPath(tableSelection);
}

void FilesTableViewController::doubleTap() {
    // A folder or a vanished row ends here with the tap count cleared; only a file goes on to the
    // base class.
    if (!nameAtIndexPath(tableSelection) || isFolderAtIndexPath(tableSelection)) {
        tapCount = 0;
        return;
    }
    ContentTableViewController::doubleTap();
}

void FilesTableViewController::defaultSelectRowActionAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (auto url = getURLFromIndexPath(indexPath)) playSoundFileAtUrl(url);
}

void FilesTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* tableView,
                                                                                 const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!nameAtIndexPath(indexPath)) return;
    ContentTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(tableView, indexPath);
}

// ---- deletion

UITableViewCellEditingStyle FilesTableViewController::tableViewEditingStyleForRowAtIndexPath(
    UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!nameAtIndexPath(indexPath) || isFolderAtIndexPath(indexPath)) return UITableViewCellEditingStyleNone;
    return multipleSelectionMode() ? UITableViewCellEditingStyleMultipleSelection : UITableViewCellEditingStyleDelete;
}

void FilesTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle,
                                                                            const std::shared_ptr<NSIndexPath>& indexPath) {
    auto name = nameAtIndexPath(indexPath);
    if (!name) return;
    auto alert = UIAlertView::make(TrovixLocalizedString("Delete"),
                                   NSString::stringWithFormat(TrovixLocalizedString("Really delete this file? %@"), *name),
                                   self<FilesTableViewController>(), TrovixLocalizedString("Cancel"),
                                   {TrovixLocalizedString("Delete")});
    alert->setTag(kDeleteAlertTag);
    indexPathToDelete_ = indexPath;
    // The name is kept besides the index path because a new listing can arrive while the alert is
    // up, and the same row may then show another file.
    nameToDelete_ = name;
    alert->show();
}

void FilesTableViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    if (!alertView || alertView->tag() != kDeleteAlertTag) {
        ContentTableViewController::alertViewDidDismissWithButtonIndex(alertView, buttonIndex);
        return;
    }
    auto name = nameToDelete_;
    // Index 0 is the cancel button, and index 1 is "Delete", the only other one. Either answer
    // clears what was remembered, so a later alert cannot act on an old name.
    if (buttonIndex == 1 && name) deleteFileNamed(*name);
    indexPathToDelete_ = nullptr;
    nameToDelete_.reset();
}

void FilesTableViewController::deleteFileNamed(const std::string& name) {
    // The entry is taken as it is now, links not followed: a file or a link goes (the link
    // itself), a folder that stands there now stays with everything in it.
    auto manager = NSFileManager::defaultManager();
    if (!manager->removeFileAtPath(pathOfName(name))) {
        // The list is left as it was when the removal fails. This alert does not get
        // kDeleteAlertTag, so its dismissal goes to the base class and not back into the deletion.
        auto alert = UIAlertView::make(TrovixLocalizedString("Error"), TrovixLocalizedString("The file cannot be deleted with this app."),
                                       self<FilesTableViewController>(), TrovixLocalizedString("OK"), {});
        alert->show();
        return;
    }
    // The row is looked up before the name leaves files_. Sections and names are then changed
    // before the table is told, because UITableView compares its row counts with the data at
    // endUpdates and raises an exception if they disagree.
    auto row = indexPathOfName(name);
    removeFromSectionsArray(name);
    auto at = std::find(files_.begin(), files_.end(), name);
    if (at != files_.end()) files_.erase(at);
    auto table = tableView();
    // There is no row when a listing made during the question no longer holds the name; the reload
    // at the end is then enough.
    if (row) {
        table->beginUpdates();
        table->deleteRowsAtIndexPathsWithRowAnimation({row}, UITableViewRowAnimationAutomatic);
        table->endUpdates();
    }
    table->reloadSectionIndexTitles();
    table->reloadData();
}

// ---- messages by name

NSObject::MethodTable& FilesTableViewController::categoryMethods() {
    static MethodTable table{contentTableViewControllerMethods(), {}};
    return table;
}

const NSObject::MethodTable* FilesTableViewController::methodTable() const { return &categoryMethods(); }
