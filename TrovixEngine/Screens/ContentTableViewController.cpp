/*
 * Shows one app's audio files in letter sections and plays, selects and refreshes them. While a
 * Core Data helper is set, sections and rows come from the base class and its fetched results;
 * otherwise updateSectionsArray counts trovixApp_'s files per letter, and getItemAtPosition finds
 * a row by the same letter rule. A tap leads from index path to record, to app folder, to file
 * URL, and then to the audio player (single tap) or the movie player (double tap). Both players
 * are shared by all lists. A new app takes effect on the sections once updateSectionsArray has
 * run.
 */
#include "ContentTableViewController.h"

#include <algorithm>

#include "ALApplicationList.h"
#include "AVAudioPlayer.h"
#include "AppDelegate.h"
#include "AppsTableViewController.h"
#include "AudioFile.h"
#include "BadgedTableViewCell.h"
#include "Device.h"
#include "ID3Tag.h"
#include "ID3TagParser.h"
#include "LSApplicationProxy.h"
#include "MPMoviePlayerController.h"
#include "NSBundle.h"
#include "NSFetchedResultsController.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSString.h"
#include "TrovixLocalizedString.h"
#include "QueueTableViewController.h"
#include "QueuedAudioFile.h"
#include "TrovixFile.h"
#include "UIBarButtonItem.h"
#include "UIEvent.h"
#include "UILongPressGestureRecognizer.h"
#include "UINavigationItem.h"
#include "UIPasteboard.h"
#include "UIRefreshControl.h"
#include "PullToRefreshView.h"

namespace {
// The shared players live as long as the process: their holders are never destroyed, so no
// player is torn down at exit after the notification centre and the views it still reaches.
std::shared_ptr<AVAudioPlayer>& audioPlayer = *new std::shared_ptr<AVAudioPlayer>();
std::shared_ptr<MPMoviePlayerController>& moviePlayer = *new std::shared_ptr<MPMoviePlayerController>();

// The closing slashes keep a sibling such as /var/stashed from matching.
bool isStashed(const std::string& path) {
    return NSString::hasPrefix(path, "/var/stash/") || NSString::hasPrefix(path, "/var/db/stash/");
}

// Without an application list the answer is false, and the app's folder is then read as a user
// app's.
bool isSystemApp(const std::string& bundleIdentifier) {
    auto list = AppDelegate::appList();
    return list && Numbers::boolValue(list->valueForKeyForDisplayIdentifier("isSystemApplication", bundleIdentifier));
}

// The tag record of a found or a queued file.
std::shared_ptr<ID3Tag> tagOf(const id& item) {
    if (auto file = std::dynamic_pointer_cast<AudioFile>(item)) return file->id3tag();
    if (auto queued = std::dynamic_pointer_cast<QueuedAudioFile>(item)) return queued->id3tag();
    return nullptr;
}

std::string nameOf(const id& item) {
    if (auto file = std::dynamic_pointer_cast<GenericTrovixFile>(item)) return file->fileName().value_or("");
    if (auto text = std::dynamic_pointer_cast<NSString>(item)) return NSString::textOf(text);
    return "";
}
}  // namespace

// ---- creation and view life

void ContentTableViewController::init() {
    GenericTableViewController::init();
    // The helper is still in place while its section key is set and initHelper runs, and is
    // dropped last. From then on each test of coreDataHelper() in this class takes the branch that
    // works from trovixApp_, until a helper is set again.
    if (auto helper = coreDataHelper()) helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    initHelper();
    setCoreDataHelper(nullptr);
}

void ContentTableViewController::initWithTrovixApp(const std::shared_ptr<TrovixApp>& app) {
    // The app is in place before the view loads (which the style's initialisation may do).
    setTrovixApp(app);
    GenericTableViewController::initWithStyle(UITableViewStylePlain);
}

void ContentTableViewController::viewDidLoad() {
    GenericTableViewController::viewDidLoad();
    auto self = this->self<ContentTableViewController>();
    if (trovixApp_) {
        setTitle(trovixApp_->appName().value_or(""));
        // The sections have to be counted before the table asks for rows. A list with a helper
        // gets them from the fetched results.
        if (!coreDataHelper()) updateSectionsArray();
    }
    auto delegate = AppDelegate::sharedDelegate();
    unsigned application = delegate ? delegate->application() : AppDelegate::kApplicationFlavour;
    // A right button already in place is kept, and flavour 9 gets none.
    if (!navigationItem()->rightBarButtonItem() && application != 9)
        navigationItem()->setRightBarButtonItem(
            UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemAction, self, "showActionButtonMenu"));
    multipleSelectionMode_ = false;
    initActionSheetMenus();
    if (auto queue = delegate ? delegate->queue() : nullptr; queue && queue->queueIsProcessing()) coverWhileQueueProcesses();

    auto table = tableView();
    if (Device::shared().systemVersionFloat() < 7.0f) {
        // The table keeps the handler and the list keeps the table, so a strong pointer here would
        // hold the list in a cycle.
        std::weak_ptr<ContentTableViewController> weak = self;
        table->addPullToRefreshWithActionHandler([weak] {
            if (auto list = weak.lock()) list->refresh(nullptr);
        });
    } else {
        auto control = UIRefreshControl::make();
        control->addTargetActionForControlEvents(self, "refresh:", UIControlEventValueChanged);
        setRefreshControl(control);
        table->addSubview(control);
    }
    openOriginalInExternalAppSelectedURIs_ = NSArray::make();
    viewDidLoadHelper();
}

void ContentTableViewController::viewWillAppear(bool animated) { GenericTableViewController::viewWillAppear(animated); }

void ContentTableViewController::viewDidAppear(bool animated) {
    GenericTableViewController::viewDidAppear(animated);
    // At the view's load the list was not on screen yet, so the cover went nowhere.
    if (coveredByQueue_) createLoadScreen();
}

void ContentTableViewController::viewWillDisappear(bool animated) {
    GenericTableViewController::viewWillDisappear(animated);
    // A single tap still waiting would play on a screen that is gone.
    NSObject::cancelPreviousPerformRequests(this, "singleTap", nullptr);
    // Back to zero, so the first tap after a return counts as a first one and not as the second
    // half of a double tap.
    tapCount = 0;
    if (audioPlayer) audioPlayer->stop();
}

void ContentTableViewController::refresh(const id& sender) {
    // Emptying sections_ alone makes the table report no sections while the search replaces the
    // app's record; sectionsSorted_ keeps its keys, and the row count finds none of them.
    sections_.clear();
    // The search starts by deleting the app's records; this local keeps the object alive for the
    // length of the call.
    auto app = trovixApp_;
    auto delegate = AppDelegate::sharedDelegate();
    auto apps = delegate ? delegate->appsTableViewController() : nullptr;
    bool started = false;
    if (auto bundleID = app ? app->bundleID() : std::nullopt; bundleID && apps) {
        // startFileSearchForApp does nothing while a search runs, so the state before and after is
        // compared. Running before: started stays false and the sections are counted again below.
        // Idle before and running after: this call started it.
        bool wasRunning = apps->searchIsRunning();
        apps->startFileSearchForApp(true, bundleID);
        started = !wasRunning && apps->searchIsRunning();
    }
    // No search will give the list a new record: the rows on screen keep their sections.
    if (!started) updateSectionsArray();
    if (Device::shared().systemVersionFloat() >= 7.0f) {
        // The control arrives as sender when it fired itself; a call with no sender falls back on
        // the one stored in viewDidLoad, so its spinner ends in either case.
        auto control = std::dynamic_pointer_cast<UIRefreshControl>(sender);
        if (!control) control = refreshControl();
        if (control) control->endRefreshing();
    } else if (auto pull = tableView()->pullToRefreshView()) {
        pull->stopAnimating();
    }
}

std::string ContentTableViewController::getHeaderText() {
    return " " + MainBundleText("Double tap in single selection mode to open in the built-in player, single tap to play directly.");
}

// ---- sections, rows and files

void ContentTableViewController::setTrovixApp(std::shared_ptr<TrovixApp> app) {
    // A different app makes the sorted cache stale; the same pointer keeps it. Section counts are
    // not touched here and follow with updateSectionsArray.
    if (app != trovixApp_) sortedFiles_.reset();
    trovixApp_ = std::move(app);
}

// Counts afresh from the app's files. The names "abba", "Axel" and "7 Days" give A = 2 and # = 1,
// so sectionsSorted_ becomes {"#", "A"}. A file without a name adds to no section. The sorted
// cache goes too, since it has to match the counts.
void ContentTableViewController::updateSectionsArray() {
    sortedFiles_.reset();
    sections_.clear();
    if (trovixApp_)
        for (const auto& file : trovixApp_->trovixFiles())
            if (file) updateSectionsArray(file->fileName());
    sectionsSorted_.clear();
    for (const auto& [key, count] : sections_) sectionsSorted_.push_back(key);
    std::stable_sort(sectionsSorted_.begin(), sectionsSorted_.end(),
                     [](const std::string& a, const std::string& b) { return NSString::caseInsensitiveCompare(a, b) < 0; });
}

std::string ContentTableViewController::sectionKeyForName(const std::optional<std::string>& name) {
    if (!name || name->empty()) return "";
    // Takes a whole code point, not a byte, so that a name starting with an accented letter keeps
    // that letter as its key. "abba" gives "A", and a name starting with a digit gives "#".
    std::string first = NSString::firstCodePoint(*name);
    return charIsNum(first) ? "#" : NSString::uppercaseString(first);
}

void ContentTableViewController::updateSectionsArray(const std::optional<std::string>& name) {
    std::string key = sectionKeyForName(name);
    if (!key.empty()) ++sections_[key];
}

long ContentTableViewController::numberOfSectionsInTableView(UITableView* tableView) {
    if (coreDataHelper()) return GenericTableViewController::numberOfSectionsInTableView(tableView);
    return static_cast<long>(sections_.size());
}

long ContentTableViewController::tableViewNumberOfRowsInSection(UITableView* tableView, long section) {
    if (coreDataHelper()) return GenericTableViewController::tableViewNumberOfRowsInSection(tableView, section);
    if (section < 0 || section >= static_cast<long>(sectionsSorted_.size())) return 0;
    auto found = sections_.find(sectionsSorted_[static_cast<size_t>(section)]);
    return found == sections_.end() ? 0 : found->second;
}

std::string ContentTableViewController::tableViewTitleForHeaderInSection(UITableView* tableView, long section) {
    if (coreDataHelper()) return GenericTableViewController::tableViewTitleForHeaderInSection(tableView, section);
    if (sections_.empty() || section < 0 || section >= static_cast<long>(sectionsSorted_.size())) return "";
    return sectionsSorted_[static_cast<size_t>(section)];
}

std::optional<std::vector<std::string>> ContentTableViewController::sectionIndexTitlesForTableView(UITableView* tableView) {
    if (coreDataHelper()) return GenericTableViewController::sectionIndexTitlesForTableView(tableView);
    return sectionsSorted_;
}

long ContentTableViewController::tableViewSectionForSectionIndexTitleAtIndex(UITableView* tableView, const std::string& title,
                                                                             long index) {
    if (coreDataHelper()) return GenericTableViewController::tableViewSectionForSectionIndexTitleAtIndex(tableView, title, index);
    auto found = std::find(sectionsSorted_.begin(), sectionsSorted_.end(), title);
    return found == sectionsSorted_.end() ? 0 : static_cast<long>(found - sectionsSorted_.begin());
}

// Row r of a section is the r-th file in name order whose section key is the section's: the
// same rule that counted the section's rows.
id ContentTableViewController::getItemAtPosition(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath || !trovixApp_) return nullptr;
    long section = indexPath->section(), row = indexPath->row();
    if (section < 0 || section >= static_cast<long>(sectionsSorted_.size()) || row < 0) return nullptr;
    // The sorting is done at the first request after a reset and serves later rows too, so
    // scrolling costs a lookup instead of a sort. Whoever changes the app's files has to reset
    // sortedFiles_, as updateSectionsArray does.
    if (!sortedFiles_) {
        std::vector<std::shared_ptr<TrovixFile>> files;
        for (const auto& file : trovixApp_->trovixFiles())
            if (file) files.push_back(file);
        std::stable_sort(files.begin(), files.end(),
                         [](const std::shared_ptr<TrovixFile>& a, const std::shared_ptr<TrovixFile>& b) {
                             return a->caseInsensitiveCompare(b) < 0;
                         });
        sortedFiles_ = std::move(files);
        filesBySection_.clear();
        // Going through the files in sorted order leaves each section's list sorted as well. With
        // "abba", "Axel" and "Zoo", row 1 of section A is "Axel". Files with an empty key are left
        // out, as they were not counted.
        for (const auto& file : *sortedFiles_) {
            std::string key = sectionKeyForName(file->fileName());
            if (!key.empty()) filesBySection_[key].push_back(file);
        }
    }
    auto found = filesBySection_.find(sectionsSorted_[static_cast<size_t>(section)]);
    if (found == filesBySection_.end() || row >= static_cast<long>(found->second.size())) return nullptr;
    return found->second[static_cast<size_t>(row)];
}

std::shared_ptr<NSURL> ContentTableViewController::getURLFromIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    // A row without an item does not give null here: the null file has no app path, so the URL
    // points below /dev/null. Callers that must tell the difference test getItemAtPosition first.
    return getURLFromTrovixFile(std::dynamic_pointer_cast<GenericTrovixFile>(getItemAtPosition(indexPath)));
}

std::shared_ptr<NSURL> ContentTableViewController::getURLFromTrovixFile(const std::shared_ptr<GenericTrovixFile>& file) {
    return NSURL::fileURLWithPath(getPathFromTrovixFileInAppPath(file, getAppPathFromTrovixFileIncludingApp(file, false)));
}

std::string ContentTableViewController::getPathFromTrovixFileInAppPath(const std::shared_ptr<GenericTrovixFile>& file,
                                                                       const std::optional<std::string>& appPath) {
    std::string name = file ? file->fileName().value_or("") : "";
    // Without an app path the URL must name no file at all; a relative path would be read
    // against the working folder.
    if (!appPath) return "/dev/null/" + name;
    // Only a TrovixFile carries a relative folder. App folder "/a", folder "Sounds" and name
    // "x.mp3" give "/a/Sounds/x.mp3"; without a folder the middle part is left out, which avoids a
    // double slash.
    auto found = std::dynamic_pointer_cast<TrovixFile>(file);
    std::string relative = found ? found->fileRelativePath().value_or("") : "";
    return relative.empty() ? NSString::stringWithFormat("%@/%@", *appPath, name)
                            : NSString::stringWithFormat("%@/%@/%@", *appPath, relative, name);
}

// The same reading of an app's folder as the file search's: the stash test on the path as the
// proxy gives it, links resolved in the path used; a user app's bundle files lie beside its
// ".app".
std::optional<std::string> ContentTableViewController::getAppPathFromTrovixFileIncludingApp(
    const std::shared_ptr<GenericTrovixFile>& file, bool includingApp) {
    auto app = file ? file->trovixApp() : nullptr;
    auto bundleID = app ? app->bundleID() : std::nullopt;
    if (!bundleID) return std::nullopt;
    auto proxy = LSApplicationProxy::applicationProxyForIdentifier(*bundleID);
    if (!proxy) return std::nullopt;
    auto found = std::dynamic_pointer_cast<TrovixFile>(file);
    // Location type 2 means the file lies in the app's data container; for other values, and for a
    // file that is no TrovixFile, the bundle is used.
    bool dataContainer = found && Numbers::integerValue(found->locationType()) == 2;
    auto url = dataContainer ? proxy->dataContainerURL() : proxy->bundleURL();
    std::string given = url ? url->path() : "";
    if (given.empty()) return std::nullopt;
    std::string path = NSString::stringByResolvingSymlinksInPath(given);
    // For a user app's bundle ".../1234/Foo.app" this gives ".../1234". The .app itself is kept
    // for a system app, for a stashed one and when the caller asks for it; a data container has no
    // .app to strip.
    if (!isSystemApp(*bundleID) && !includingApp && !isStashed(given) && !dataContainer)
        path = NSString::stringByDeletingLastPathComponent(path);
    return path;
}

// ---- cells, taps and selection

std::shared_ptr<UITableViewCell> ContentTableViewController::helperTableViewCellForRowAtIndexPath(
    UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier("TrovixFileCell");
    id item;
    // The fetched results can throw for a path that has since gone out of range. The cell is then
    // made with an empty name, since the table still needs one for the row.
    try {
        auto helper = coreDataHelper();
        auto controller = helper ? helper->fetchedResultsController() : nullptr;
        item = controller ? controller->objectAtIndexPath(indexPath) : getItemAtPosition(indexPath);
    } catch (const std::exception&) {
        item = nullptr;
    }
    if (!cell) cell = BadgedTableViewCell::make(UITableViewCellStyleSubtitle, "TrovixFileCell");
    // Set even when the name is empty, because a reused cell still shows the text of its former
    // row.
    cell->textLabel()->setText(nameOf(item));
    cell->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
    addLongPressGestureRecognizerToCell(cell);
    return cell;
}

std::shared_ptr<UITableViewCell> ContentTableViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) {
    // The helper returns just the cell, so the item is looked up again for its tag. Title and
    // badge are written without a tag too, so a reused cell does not keep those of its former row.
    auto cell = helperTableViewCellForRowAtIndexPath(tableView, indexPath);
    id item;
    try {
        auto helper = coreDataHelper();
        auto controller = helper ? helper->fetchedResultsController() : nullptr;
        item = controller ? controller->objectAtIndexPath(indexPath) : getItemAtPosition(indexPath);
    } catch (const std::exception&) {
        item = nullptr;
    }
    auto tag = tagOf(item);
    if (auto detail = cell->detailTextLabel()) detail->setText(tag ? tag->title().value_or("") : "");
    if (auto badged = std::dynamic_pointer_cast<BadgedTableViewCell>(cell))
        badged->setBadgeText(ID3TagParser::convertAudiofileDurationToString(tag ? tag->approxDuration() : nullptr));
    return cell;
}

void ContentTableViewController::addLongPressGestureRecognizerToCell(const std::shared_ptr<UITableViewCell>& cell) {
    if (!cell) return;
    // Reused cells come back with the recognizer they got before; a second one would make each
    // long press switch the mode twice.
    for (const auto& recognizer : cell->gestureRecognizers())
        if (std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer)) return;
    auto recognizer = UILongPressGestureRecognizer::make(shared_from_this(), "handleLongPress:");
    recognizer->setMinimumPressDuration(kLongPressDuration);
    recognizer->setDelegate(cell);
    cell->addGestureRecognizer(recognizer);
}

void ContentTableViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    tableSelection = indexPath;
    // The first tap waits for kDoubleTapWindow before it plays. A second one inside that time
    // finds count 1, cancels the waiting single tap and runs doubleTap. Both ends set the counter
    // back to 0; taps are counted without regard to their row.
    int count = tapCount++;
    if (count == 0) {
        performSelectorAfterDelay("singleTap", nullptr, kDoubleTapWindow);
    } else if (count == 1) {
        NSObject::cancelPreviousPerformRequests(this, "singleTap", nullptr);
        doubleTap();
    }
}

void ContentTableViewController::singleTap() {
    tapCount = 0;
    // In edit mode a tap ticks a row and must not start playback.
    if (!tableView()->isEditing()) playSoundFileAtUrl(getURLFromIndexPath(tableSelection));
}

void ContentTableViewController::doubleTap() {
    tapCount = 0;
    auto selected = tableView()->indexPathsForSelectedRows();
    // No selected row gives a null cell; its path lies below /dev/null, so playActiveSoundFile
    // ends in its error alert.
    currentlyActiveCell_ = selected.empty() ? nullptr : selected.front();
    playActiveSoundFile();
}

void ContentTableViewController::handleLongPress(const std::shared_ptr<UILongPressGestureRecognizer>& recognizer) {
    // A long press reports further states as the finger moves and lifts. Acting on the first alone
    // keeps one press from switching the mode several times.
    if (!recognizer || recognizer->state() != UIGestureRecognizerStateBegan) return;
    auto table = tableView();
    auto cell = std::dynamic_pointer_cast<UITableViewCell>(recognizer->view());
    auto indexPath = cell ? table->indexPathForCell(cell.get()) : nullptr;
    if (!indexPath || !cellAtIndexPathCanHaveCheckmark(indexPath)) return;
    table->deselectRowAtIndexPathAnimated(indexPath, false);
    multipleSelectionMode_ = !multipleSelectionMode_;
    table->setEditingAnimated(!table->isEditing(), true);
    // The held row is selected again later, once the change to edit mode has had time to run.
    performSelectorAfterDelay("handleLongPressCleanupCellAtIndexPath:", indexPath, kLongPressCleanupDelay);
}

void ContentTableViewController::handleLongPressCleanupCellAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!indexPath) return;
    auto table = tableView();
    try {
        // Reloading a row drops its selection, so the reload has to come before the select.
        table->reloadRowsAtIndexPathsWithRowAnimation({indexPath}, UITableViewRowAnimationAutomatic);
        table->selectRowAtIndexPathAnimatedScrollPosition(indexPath, false, UITableViewScrollPositionNone);
    } catch (const NSException& e) {
        // The row went away in the 0.3 s (the list was reloaded): nothing is left to select.
        NSLog("Caught exception %@", e.description());
    }
}

UITableViewCellEditingStyle ContentTableViewController::tableViewEditingStyleForRowAtIndexPath(
    UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    return cellAtIndexPathCanHaveCheckmark(indexPath) && multipleSelectionMode_ ? UITableViewCellEditingStyleMultipleSelection
                                                                                : UITableViewCellEditingStyleDelete;
}

bool ContentTableViewController::cellAtIndexPathCanHaveCheckmark(const std::shared_ptr<NSIndexPath>&) { return true; }

// ---- playback

std::shared_ptr<AVAudioPlayer> ContentTableViewController::sharedAudioPlayer() { return audioPlayer; }
void ContentTableViewController::setSharedAudioPlayer(std::shared_ptr<AVAudioPlayer> player) { audioPlayer = std::move(player); }
std::shared_ptr<MPMoviePlayerController> ContentTableViewController::sharedMoviePlayer() { return moviePlayer; }
void ContentTableViewController::setSharedMoviePlayer(std::shared_ptr<MPMoviePlayerController> player) {
    moviePlayer = std::move(player);
}

void ContentTableViewController::playSoundFileAtUrl(const std::shared_ptr<NSURL>& url) {
    if (auto playing = audioPlayer; playing && playing->isPlaying()) {
        playing->stop();
        // A second tap on the playing file stops it.
        if (playing->url() && url && playing->url()->isEqual(url.get())) return;
    }
    std::shared_ptr<NSError> error;
    // The shared player is replaced even when creation fails, so audioPlayer is null afterwards
    // and the user is offered the built-in player instead.
    audioPlayer = AVAudioPlayer::initWithContentsOfURLError(url, &error);
    if (audioPlayer) audioPlayer->play();
    else showErrorAboutPlaybackAudioPlayer();
}

void ContentTableViewController::playActiveSoundFile() {
    auto url = getURLFromIndexPath(currentlyActiveCell_);
    if (!url || !NSFileManager::defaultManager()->fileExistsAtPath(url->path())) {
        showErrorAboutPlaybackVideoPlayer();
        return;
    }
    auto player = MPMoviePlayerController::initWithContentURL(url);
    moviePlayer = player;
    view()->addSubview(player->view());
    player->setFullscreenAnimated(true, true);
    // The notification centre keeps the blocks, so they hold the list weakly. Each observer is
    // bound to this player, so another player's notifications do not reach them.
    std::weak_ptr<ContentTableViewController> weak = self<ContentTableViewController>();
    auto center = NSNotificationCenter::defaultCenter();
    center->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>&) {
            if (auto list = weak.lock()) list->hidecontrol();
        },
        MPMoviePlayerDidExitFullscreenNotification, player);
    center->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>& note) {
            if (auto list = weak.lock()) list->movieFinishedCallback(note);
        },
        MPMoviePlayerPlaybackDidFinishNotification, player);
    // The two players are independent of each other, so the audio one is stopped before the movie
    // player starts.
    if (audioPlayer) audioPlayer->stop();
    player->prepareToPlay();
    player->play();
}

void ContentTableViewController::pauseActiveSoundFile() {
    if (moviePlayer) moviePlayer->pause();
}

void ContentTableViewController::stopSoundFile() {
    if (audioPlayer) audioPlayer->stop();
}

void ContentTableViewController::hidecontrol() {
    auto player = moviePlayer;
    if (!player) return;
    auto center = NSNotificationCenter::defaultCenter();
    // The observers go first, because stop() can itself post the finish notification, which would
    // run movieFinishedCallback on a player being put away.
    center->removeObserver(this, MPMoviePlayerDidExitFullscreenNotification, player.get());
    center->removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, player.get());
    player->view()->removeFromSuperview();
    player->stop();
}

void ContentTableViewController::movieFinishedCallback(const std::shared_ptr<NSNotification>& notification) {
    auto info = notification ? notification->userInfo() : nullptr;
    // The platform always sends the reason; a notification without it counts as an ending.
    long long reason = info ? Numbers::integerValue(info->objectForKey(MPMoviePlayerPlaybackDidFinishReasonUserInfoKey)) : 0;
    // A normal ending leaves the player on screen, and hidecontrol puts it away when full screen
    // is left. A missing notification or userInfo counts as this reason, 0, and returns here as
    // well, so the lines below can use both without a check.
    if (reason == MPMovieFinishReasonPlaybackEnded) return;
    auto player = std::dynamic_pointer_cast<MPMoviePlayerController>(notification->object());
    if (!player) player = moviePlayer;
    NSNotificationCenter::defaultCenter()->removeObserver(this, MPMoviePlayerPlaybackDidFinishNotification, player.get());
    dismissModalViewControllerAnimated(true);
    if (player) player->view()->removeFromSuperview();
    if (reason != MPMovieFinishReasonPlaybackError) return;
    NSLog("MPMovieFinishReasonPlaybackError");
    auto error = std::dynamic_pointer_cast<NSError>(info->objectForKey("error"));
    if (error) UIAlertView::make("Error", error->localizedDescription(), nullptr, "OK", {})->show();
    else showErrorAboutPlaybackVideoPlayer();
}

void ContentTableViewController::showErrorAboutPlaybackAudioPlayer() {
    auto alert = UIAlertView::make(MainBundleText("Note"), MainBundleText("Audio-only playback not possible, open in the built-in player?"),
                                   std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), MainBundleText("Cancel"),
                                   {MainBundleText("OK")});
    alert->setTag(kOpenInBuiltInPlayerTag);
    alert->show();
}

void ContentTableViewController::showErrorAboutPlaybackVideoPlayer() {
    UIAlertView::make(MainBundleText("Error"), MainBundleText("Playback not possible."),
                      std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "", {MainBundleText("OK")})
        ->show();
}

void ContentTableViewController::remoteControlReceivedWithEvent(const std::shared_ptr<UIEvent>& event) {
    if (event && event->subtype() == kRemoteControlTogglePlayPause && audioPlayer) audioPlayer->stop();
}

void ContentTableViewController::audioPlayerDidFinishPlayingSuccessfully(AVAudioPlayer*, bool) {}

// ---- alerts

void ContentTableViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    if (alertView->tag() != kPathViewerTag) {
        helperForAlertViewDidDismissWithButtonIndex(alertView, buttonIndex);
        return;
    }
    // Button 0 is the path viewer's "Copy". The path comes from the active cell, so that cell must
    // still be the one the alert was opened for.
    if (buttonIndex != 0) return;
    if (auto url = getURLFromIndexPath(currentlyActiveCell_)) UIPasteboard::generalPasteboard()->setString(url->path());
}

// ---- the queue's cover

namespace {
std::vector<std::weak_ptr<ContentTableViewController>>& coveredLists() {
    // One register for all lists, held weakly: being covered must not keep a closed list alive.
    static std::vector<std::weak_ptr<ContentTableViewController>> lists;
    return lists;
}
}  // namespace

void ContentTableViewController::coverWhileQueueProcesses() {
    coveredByQueue_ = true;
    auto& lists = coveredLists();
    // Lists that closed while registered are swept out here, so the register does not grow with
    // each new list.
    std::erase_if(lists, [](const std::weak_ptr<ContentTableViewController>& list) { return list.expired(); });
    lists.push_back(self<ContentTableViewController>());
    createLoadScreen();
}

void ContentTableViewController::removeLoadScreen() {
    // Cleared for any removal, not just the queue's: viewDidAppear then puts no cover back, and
    // queueProcessingEnded leaves this list alone.
    coveredByQueue_ = false;
    GenericTableViewController::removeLoadScreen();
}

void ContentTableViewController::queueProcessingEnded() {
    // The register is emptied before the loop, so a list covered again while the covers come off
    // is entered for the next end and not lost. The explicit clear is needed because a moved-from
    // vector has no guaranteed content.
    auto lists = std::move(coveredLists());
    coveredLists().clear();
    for (const auto& weak : lists)
        if (auto list = weak.lock(); list && list->coveredByQueue_) list->removeLoadScreen();
}

// ---- selectors sent by name

NSObject::MethodTable& ContentTableViewController::categoryMethods() {
    static MethodTable table{genericTableViewControllerMethods(), {}};
    return table;
}

const NSObject::MethodTable* ContentTableViewController::contentTableViewControllerMethods() {
    // The static's initialiser runs once, at the first call, and fills the table that
    // categoryMethods() hands out. Entries a hook adds there later are in effect as well, since
    // the same table is returned.
    static bool filled = [] {
        auto as = [](NSObject* self) { return static_cast<ContentTableViewController*>(self); };
        auto& table = categoryMethods();
        table.methods["showActionButtonMenu"] = [as](NSObject* self, id) { as(self)->showActionButtonMenu(); return id(); };
        table.methods["refresh:"] = [as](NSObject* self, id sender) { as(self)->refresh(sender); return id(); };
        table.methods["handleLongPress:"] = [as](NSObject* self, id recognizer) {
            as(self)->handleLongPress(std::dynamic_pointer_cast<UILongPressGestureRecognizer>(recognizer));
            return id();
        };
        table.methods["singleTap"] = [as](NSObject* self, id) { as(self)->singleTap(); return id(); };
        table.methods["doubleTap"] = [as](NSObject* self, id) { as(self)->doubleTap(); return id(); };
        table.methods["hidecontrol"] = [as](NSObject* self, id) { as(self)->hidecontrol(); return id(); };
        table.methods["movieFinishedCallback:"] = [as](NSObject* self, id note) {
            as(self)->movieFinishedCallback(std::dynamic_pointer_cast<NSNotification>(note));
            return id();
        };
        table.methods["handleLongPressCleanupCellAtIndexPath:"] = [as](NSObject* self, id indexPath) {
            as(self)->handleLongPressCleanupCellAtIndexPath(std::dynamic_pointer_cast<NSIndexPath>(indexPath));
            return id();
        };
        return true;
    }();
    (void)filled;
    return &categoryMethods();
}
