#include "AppsTableViewController.h"

#include "ALApplicationList.h"
#include "AppDelegate.h"
#include "BadgedTableViewCell.h"
#include "ContentTableViewController.h"
#include "CoreDataHelper.h"
#include "Device.h"
#include "FileSearch.h"
#include "NSBundle.h"
#include "NSFetchRequest.h"
#include "NSFetchedResultsController.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSNotificationCenter.h"
#include "NSNumber.h"
#include "NSPredicate.h"
#include "NSURL.h"
#include "TrovixApp.h"
#include "TrovixFile.h"
#include "TrovixLocalizedString.h"
#include "UIBarButtonItem.h"
#include "UIDevice.h"
#include "UIImageView.h"
#include "UINavigationController.h"
#include "UINavigationItem.h"

namespace {
std::string bundleName() {
    auto bundle = NSBundle::mainBundle();
    return bundle ? bundle->infoDictionary()->stringForKey("CFBundleName") : std::string();
}

std::string flagPath() {
    auto url = AppDelegate::getSearchCompletedFlagFilePath();
    return url ? url->path() : std::string();
}

bool flagExists() {
    std::string path = flagPath();
    return !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path);
}

void createFlag() {
    std::string path = flagPath();
    if (!path.empty()) NSFileManager::defaultManager()->createFileAtPath(path);
}

std::shared_ptr<UIAlertView> prompt(long tag, const std::string& title, const std::string& message,
                                    const std::shared_ptr<UIAlertViewDelegate>& delegate, std::vector<std::string> others) {
    for (auto& other : others) other = TrovixLocalizedString(other);
    auto alert = UIAlertView::make(TrovixLocalizedString(title), message, delegate, TrovixLocalizedString("Cancel"), others);
    alert->setTag(tag);
    return alert;
}
}  // namespace

void AppsTableViewController::init() {
    GenericTableViewController::init();
    setTitle(TrovixLocalizedString("Apps"));
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
        setClearsSelectionOnViewWillAppear(false);
        setContentSizeForViewInPopover(CGSizeMake(320, 600));
    }
    if (auto helper = coreDataHelper()) helper->setSectionNameKeyPath("uppercaseFirstLetterOfName");
    if (respondsToSelector("initHelper")) performSelector("initHelper");
}

void AppsTableViewController::viewDidLoad() {
    GenericTableViewController::viewDidLoad();
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::initWithBarButtonSystemItemTargetAction(
        UIBarButtonSystemItemRefresh, shared_from_this(), "startFileSearchPopup"));
    performSelectorAfterDelay("loadTrovixFiles", nullptr, 1.0);
    totalTrovixFilesFound_ = 0;
    totalTrovixAppsFound_ = 0;
    std::weak_ptr<AppsTableViewController> weak = self<AppsTableViewController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>& note) {
            if (auto screen = weak.lock()) screen->refreshData(note);
        },
        NSManagedObjectContextDidSaveNotification);
    checkIfAppListExists(true);
}

void AppsTableViewController::loadTrovixFiles() {
    auto helper = coreDataHelper();
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    if (!list || list->fetchedObjects().empty()) performSelectorAfterDelay("callPopUpStartFirstSearch", nullptr, 1.0);
    else if (!flagExists()) performSelectorAfterDelay("callPopUpStartLastSearchIncomplete", nullptr, 1.0);
}

void AppsTableViewController::callPopUpStartFirstSearch() {
    if (!checkIfAppListExists(false)) return;
    std::string message = NSString::stringWithFormat(
        TrovixLocalizedString("%@ will now search your apps for %@ files. The results will be cached for quicker loading the next "
                              "time the app is launched."),
        bundleName(), fileType_);
    prompt(kFirstSearchTag, "Start search", message, self<AppsTableViewController>(), {"OK"})->show();
}

void AppsTableViewController::callPopUpStartLastSearchIncomplete() {
    std::string message = NSString::stringWithFormat(
        TrovixLocalizedString(
            "The last %@ search did not complete. Would you like to start the search process from where it left off?"),
        fileType_);
    prompt(kIncompleteSearchTag, "Incomplete search", message, self<AppsTableViewController>(), {"OK"})->show();
}

void AppsTableViewController::startFileSearchPopup() {
    std::string message = NSString::stringWithFormat(
        TrovixLocalizedString("A full search will empty the current app cache and search all apps again for %@ files.\nA partial "
                              "search just searches apps that have been installed since the last search."),
        fileType_);
    prompt(kSearchTypeTag, "Choose search type", message, self<AppsTableViewController>(), {"Full Search", "Partial Search"})
        ->show();
}

void AppsTableViewController::alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) {
    long tag = alertView->tag();
    if ((tag == kFirstSearchTag && buttonIndex == 1) || (tag == kSearchTypeTag && buttonIndex == 1)) startFileSearchWithDelete();
    else if ((tag == kIncompleteSearchTag && buttonIndex == 1) || (tag == kSearchTypeTag && buttonIndex == 2))
        startFileSearchWithoutDelete();
    else if (tag == kIncompleteSearchTag && buttonIndex == 0) createFlag();
    else if (tag != kFirstSearchTag && tag != kIncompleteSearchTag && tag != kSearchTypeTag && tag != 200)
        NSLog("Unknown alert tag %i", tag);
}

void AppsTableViewController::startFileSearchWithDelete() { startFileSearch(true); }
void AppsTableViewController::startFileSearchWithoutDelete() { startFileSearch(false); }
void AppsTableViewController::startFileSearch(bool withDelete) { startFileSearchForApp(withDelete, std::nullopt); }

void AppsTableViewController::startFileSearchForApp(bool withDelete, const std::optional<std::string>& bundleIdentifier) {
    // One search at a time: a prompt that comes while a search runs starts nothing.
    if (searchRunning_) {
        NSLog("A file search is already running");
        return;
    }
    totalTrovixAppsFound_ = 0;
    totalTrovixFilesFound_ = 0;
    if (!checkIfAppListExists(true)) return;
    if (flagExists()) {
        std::shared_ptr<NSError> error;
        if (!NSFileManager::defaultManager()->removeItemAtPath(flagPath(), &error))
            NSLog("Delete file error %@, %@", error, error ? error->userInfo() : nullptr);
    }
    createLoadScreen();
    if (auto content = contentTableViewController_) content->createLoadScreen();
    fileSearchQueue_ = DispatchQueue::createSerial("fileSearch");
    fileSearchQueue_->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    if (auto delegate = AppDelegate::sharedDelegate()) delegate->setFileSearchIsActive(true);
    searchRunning_ = true;

    std::string endSelector = bundleIdentifier ? "singleAppFileSearchDidComplete:"
                                               : (withDelete ? "fullFileSearchDidComplete" : "partialFileSearchDidComplete");
    auto screen = self<AppsTableViewController>();
    auto helper = coreDataHelper();
    fileSearchQueue_->async([screen, helper, withDelete, bundleIdentifier, endSelector] {
        screen->beginBackgroundUpdateTask();
        auto search = FileSearch::initWithCoreDataHelper(helper);
        DispatchQueue::main()->async([screen, search] { screen->fileSearch_ = search; });
        search->performSearchWithCallAtEndForOneApp(!withDelete, endSelector, bundleIdentifier);
        screen->endBackgroundUpdateTask();
    });
}

void AppsTableViewController::fullFileSearchDidComplete() { fileSearchDidCompleteUsingAppId(true, std::nullopt); }
void AppsTableViewController::partialFileSearchDidComplete() { fileSearchDidCompleteUsingAppId(false, std::nullopt); }

void AppsTableViewController::singleAppFileSearchDidComplete(const std::string& bundleIdentifier) {
    auto content = contentTableViewController_;
    // The open file list takes the app's new record when a row is selected, or when it shows
    // that app: the reload after the search's deletions can drop the selection for a moment
    // (the app is briefly out of the list), and the list must not keep the deleted record.
    auto shown = content ? content->trovixApp() : nullptr;
    bool showsThatApp = shown && (shown->isDeleted() || shown->bundleID() == bundleIdentifier);
    if (content && (tableView()->indexPathForSelectedRow() || showsThatApp)) {
        // The search made a new record for the app: the file list takes it, found by the
        // identifier the search reports (the selected row may hold another app by now).
        auto context = coreDataHelper() ? coreDataHelper()->managedObjectContext() : nullptr;
        std::shared_ptr<TrovixApp> app;
        if (context) {
            auto request = NSFetchRequest::fetchRequestWithEntityName(coreDataHelper()->entityName());
            request->setPredicate(NSPredicate::predicateWithFormat("bundleID == %@", bundleIdentifier));
            std::shared_ptr<NSError> error;
            auto found = context->executeFetchRequest(request, &error);
            if (!found.empty()) app = std::dynamic_pointer_cast<TrovixApp>(found.front());
        }
        if (app) {
            content->setTrovixApp(app);
            content->updateSectionsArray();
        }
    }
    fileSearchDidCompleteUsingAppId(false, bundleIdentifier);
}

void AppsTableViewController::fileSearchDidCompleteUsingAppId(bool full, const std::optional<std::string>& bundleIdentifier) {
    reloadDataHelper();
    auto content = contentTableViewController_;
    if (content) content->navigationItem()->setHidesBackButton(false);
    removeLoadScreen();
    if (content) content->removeLoadScreen();
    createFlag();
    std::string kind = bundleIdentifier ? "Single app" : (full ? "Full" : "Partial");
    auto alert = UIAlertView::make(
        NSString::stringWithFormat(TrovixLocalizedString("%@ Search Complete"), TrovixLocalizedString(kind)),
        summaryText(full, bundleIdentifier), self<AppsTableViewController>(), TrovixLocalizedString("OK"), {});
    alert->setTag(kFirstSearchTag);
    alert->show();
    if (auto delegate = AppDelegate::sharedDelegate()) delegate->setFileSearchIsActive(false);
    searchRunning_ = false;
}

std::string AppsTableViewController::summaryText(bool full, const std::optional<std::string>& bundleIdentifier) {
    int64_t apps = totalTrovixAppsFound_, files = totalTrovixFilesFound_, removed = totalAppsRemoved_;
    std::string newWord = !bundleIdentifier && !full ? "new " : "";
    std::string appName;
    if (bundleIdentifier)
        if (auto list = AppDelegate::appList())
            appName = NSString::textOf(list->valueForKeyForDisplayIdentifier("displayName", *bundleIdentifier));
    std::string text;
    if (apps != 0) {
        std::string appsWord = TrovixLocalizedString(apps == 1 ? "app" : "apps");
        std::string filesWord = TrovixLocalizedString(files == 1 ? "file" : "files");
        text = NSString::stringWithFormat(TrovixLocalizedString("%@ found "), bundleName());
        if (bundleIdentifier)
            text += NSString::stringWithFormat(TrovixLocalizedString("%i %@ %@ for the app %@"), files, fileType_, filesWord, appName);
        else
            text += NSString::stringWithFormat(TrovixLocalizedString("%i %@%@ containing %i %@ %@"), apps,
                                               TrovixLocalizedString(newWord), appsWord, files, fileType_, filesWord);
    } else {
        text = NSString::stringWithFormat(TrovixLocalizedString("%@ was unable to find any "), bundleName());
        if (bundleIdentifier)
            text += NSString::stringWithFormat(TrovixLocalizedString("%@ files for the app %@"), fileType_, appName);
        else
            text += NSString::stringWithFormat(TrovixLocalizedString("%@apps containing %@ files"), TrovixLocalizedString(newWord),
                                               fileType_);
    }
    if (removed >= 1)
        text += NSString::stringWithFormat(TrovixLocalizedString(" (%i deleted %@ %@ removed from the list)"), removed,
                                           TrovixLocalizedString(removed == 1 ? "app" : "apps"),
                                           TrovixLocalizedString(removed == 1 ? "was" : "were"));
    return text + ".";
}

void AppsTableViewController::addTextToLoadScreen(const std::string& text) {
    GenericTableViewController::addTextToLoadScreen(text);
    if (auto content = contentTableViewController_) content->addTextToLoadScreen(text);
}

std::shared_ptr<TrovixApp> AppsTableViewController::appAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath) {
    auto helper = coreDataHelper();
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    return list ? std::dynamic_pointer_cast<TrovixApp>(list->objectAtIndexPath(indexPath)) : nullptr;
}

std::shared_ptr<UITableViewCell> AppsTableViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) {
    auto app = appAtIndexPath(indexPath);
    auto cell = std::dynamic_pointer_cast<BadgedTableViewCell>(tableView->dequeueReusableCellWithIdentifier("AppCell"));
    if (!cell) cell = BadgedTableViewCell::make(UITableViewCellStyleDefault, "AppCell");
    auto appList = AppDelegate::appList();
    if (!appList) showAlertAppListMissing();
    if (!app) return cell;
    if (auto bundleID = app->bundleID(); bundleID && appList) {
        auto icon = appList->iconOfSizeForDisplayIdentifier(29, *bundleID);
        if (!icon) icon = appList->iconOfSizeForDisplayIdentifier(59, *bundleID);
        cell->imageView()->setImage(icon);
    }
    cell->setBadgeText(NSString::stringWithFormat("%i", static_cast<long long>(app->trovixFilesCount())));
    cell->textLabel()->setText(app->appName().value_or(""));
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    return cell;
}

void AppsTableViewController::tableViewDidSelectRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    auto app = appAtIndexPath(indexPath);
    if (!app) return;
    auto content = std::make_shared<ContentTableViewController>();
    content->initWithTrovixApp(app);
    contentTableViewController_ = content;
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(content, true);
}

void AppsTableViewController::tableViewCommitEditingStyleForRowAtIndexPath(UITableView*, UITableViewCellEditingStyle style,
                                                                          const std::shared_ptr<NSIndexPath>& indexPath) {
    if (style != UITableViewCellEditingStyleDelete) return;
    auto app = appAtIndexPath(indexPath);
    if (!app) return;
    auto context = coreDataHelper()->fetchedResultsController()->managedObjectContext();
    for (const auto& file : app->trovixFiles()) context->deleteObject(file);
    saveData();
}

NSObject::MethodTable& AppsTableViewController::categoryMethods() {
    static MethodTable table{genericTableViewControllerMethods(), {}};
    return table;
}

const NSObject::MethodTable* AppsTableViewController::appsTableViewControllerMethods() {
    static bool filled = [] {
        auto as = [](NSObject* self) { return static_cast<AppsTableViewController*>(self); };
        auto& table = categoryMethods();
        table.methods["loadTrovixFiles"] = [as](NSObject* self, id) { as(self)->loadTrovixFiles(); return id(); };
        table.methods["callPopUpStartFirstSearch"] = [as](NSObject* self, id) { as(self)->callPopUpStartFirstSearch(); return id(); };
        table.methods["callPopUpStartLastSearchIncomplete"] = [as](NSObject* self, id) {
            as(self)->callPopUpStartLastSearchIncomplete();
            return id();
        };
        table.methods["startFileSearchPopup"] = [as](NSObject* self, id) { as(self)->startFileSearchPopup(); return id(); };
        table.methods["fullFileSearchDidComplete"] = [as](NSObject* self, id) { as(self)->fullFileSearchDidComplete(); return id(); };
        table.methods["partialFileSearchDidComplete"] = [as](NSObject* self, id) {
            as(self)->partialFileSearchDidComplete();
            return id();
        };
        table.methods["singleAppFileSearchDidComplete:"] = [as](NSObject* self, id identifier) {
            as(self)->singleAppFileSearchDidComplete(NSString::textOf(identifier));
            return id();
        };
        table.methods["startFileSearchWithDelete"] = [as](NSObject* self, id) { as(self)->startFileSearchWithDelete(); return id(); };
        table.methods["startFileSearchWithoutDelete"] = [as](NSObject* self, id) {
            as(self)->startFileSearchWithoutDelete();
            return id();
        };
        return true;
    }();
    (void)filled;
    return &categoryMethods();
}
