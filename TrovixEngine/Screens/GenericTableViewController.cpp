/*
 * Feeds a table from a fetched results controller and covers for its absence: without a helper or
 * controller the table calls answer zero, an empty text or no index. Data changes reach the table
 * through reloadDataHelper, posted to the main queue when the controller reports a change, or
 * after refreshData has merged another context's save and fetched again. The load screen lives in
 * members between createLoadScreen and removeLoadScreen, which also switch the bar buttons off and
 * on. The background-task slot is guarded by a mutex; the views are not, and belong to the main
 * thread.
 */
#include "GenericTableViewController.h"

#include <algorithm>

#include "AppDelegate.h"
#include "Device.h"
#include "DispatchQueue.h"
#include "NSArray.h"
#include "NSError.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSNumberFormatter.h"
#include "UIColor.h"
#include "UIFont.h"
#include "UINavigationItem.h"

namespace {
// The count of a collection, whether a list of the platform or a plain one.
template <class C> long countOf(const C& collection) {
    // The test on the type is made at compile time: a pointer-like collection with a count() takes
    // this branch, where null counts as 0, and a plain container takes the other.
    if constexpr (requires { collection->count(); }) return collection ? static_cast<long>(collection->count()) : 0;
    else return static_cast<long>(collection.size());
}

// Checks no range and no null, so callers compare the index with countOf first.
template <class C> auto elementAt(const C& collection, long index) {
    if constexpr (requires { collection->objectAtIndex(0); }) return collection->objectAtIndex(static_cast<size_t>(index));
    else return collection[static_cast<size_t>(index)];
}

template <class C> std::vector<std::string> textsOf(const C& collection) {
    std::vector<std::string> out;
    if constexpr (requires { collection->items(); }) {
        // A null list gives an empty vector, the same as a list without items.
        if (collection)
            for (const auto& item : collection->items()) out.push_back(NSString::textOf(item));
    } else {
        for (const auto& item : collection) out.push_back(item);
    }
    return out;
}

// A missing dictionary, a missing key and a value that is not an NSArray all count as 0, because
// the cast of a null or of another type yields null.
long countUnder(const std::shared_ptr<NSDictionary>& userInfo, const std::string& key) {
    if (!userInfo) return 0;
    auto list = std::dynamic_pointer_cast<NSArray>(userInfo->objectForKey(key));
    return list ? static_cast<long>(list->count()) : 0;
}

void enableBarButtons(const std::shared_ptr<UINavigationItem>& item, bool enabled) {
    // Either button may be missing; a screen with just one of them is handled too.
    if (auto left = item->leftBarButtonItem()) left->setEnabled(enabled);
    if (auto right = item->rightBarButtonItem()) right->setEnabled(enabled);
}
}  // namespace

void GenericTableViewController::init() {
    UITableViewController::init();
    coreDataHelper_ = CoreDataHelper::make();
}

// Since no helper is made here, the table has 0 sections until setCoreDataHelper supplies one.
void GenericTableViewController::initWithStyle(UITableViewStyle style) {
    UITableViewController::initWithStyle(style);
    if (Device::shared().systemVersionFloat() >= 7.0f) tableView()->setSectionIndexBackgroundColor(UIColor::clearColor());
}

void GenericTableViewController::viewDidAppear(bool animated) {
    // The platform clears the selection in viewWillAppear when this flag is set; with it off, the
    // row a user came from is still selected on the return to this screen.
    setClearsSelectionOnViewWillAppear(false);
    UITableViewController::viewDidAppear(animated);
}

std::shared_ptr<NSFetchedResultsController> GenericTableViewController::fetchedResultsController() const {
    // Looked up anew at each call, so a helper replaced through setCoreDataHelper takes effect at
    // the next question of the table.
    return coreDataHelper_ ? coreDataHelper_->fetchedResultsController() : nullptr;
}

// ---- sections and rows

long GenericTableViewController::numberOfSectionsInTableView(UITableView*) {
    auto frc = fetchedResultsController();
    return frc ? countOf(frc->sections()) : 0;
}

long GenericTableViewController::tableViewNumberOfRowsInSection(UITableView*, long section) {
    auto frc = fetchedResultsController();
    if (!frc) return 0;
    auto sections = frc->sections();
    // The table may ask with a section number from before a change. With 3 sections, 0 to 2 pass
    // and 3 gives 0 rows instead of reading past the end.
    if (section < 0 || section >= countOf(sections)) return 0;
    return static_cast<long>(elementAt(sections, section)->numberOfObjects());
}

std::string GenericTableViewController::tableViewTitleForHeaderInSection(UITableView*, long section) {
    auto frc = fetchedResultsController();
    if (!frc) return "";
    auto sections = frc->sections();
    if (section < 0 || section >= countOf(sections)) return "";
    return elementAt(sections, section)->name();
}

std::optional<std::vector<std::string>> GenericTableViewController::sectionIndexTitlesForTableView(UITableView*) {
    auto frc = fetchedResultsController();
    // With 10 objects there is no index, with 11 there is one. The answer is an absent list, not
    // an empty one, and a null object list counts as 0 and so has no index either.
    if (!frc || countOf(frc->fetchedObjects()) < 11) return std::nullopt;
    return textsOf(frc->sectionIndexTitles());
}

long GenericTableViewController::tableViewSectionForSectionIndexTitleAtIndex(UITableView*, const std::string& title, long index) {
    auto frc = fetchedResultsController();
    return frc ? static_cast<long>(frc->sectionForSectionIndexTitleAtIndex(title, index)) : 0;
}

// ---- the load screen

void GenericTableViewController::createLoadScreen() {
    // Holds a reference to the screen until the method returns. The object must already be owned
    // by a shared_ptr, or shared_from_this throws.
    auto self = shared_from_this();
    auto table = tableView();
    auto superview = view()->superview();
    // A second call while the overlay is showing returns here, keeping its text and spinner and
    // stacking no second overlay. After removeLoadScreen the old overlay is no longer among the
    // subviews, so a new one is built.
    if (superview && overlay_) {
        const auto& shown = superview->subviews();
        if (std::find(shown.begin(), shown.end(), overlay_) != shown.end()) return;
    }
    overlay_ = UIView::make();
    overlay_->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
    // The overlay becomes a sibling of the table in the superview, so the table's frame fits it
    // unconverted and the overlay does not scroll with the rows.
    overlay_->setFrame(table->frame());
    overlay_->setCenter(table->center());
    overlay_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
                                  UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                  UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);

    yourLabel_ = UILabel::make(CGRectMake(10, 10, 300, 210));
    // The centre is in the overlay's own coordinates: an overlay of 320 by 480 gives (160, 255),
    // 15 points below its middle.
    yourLabel_->setCenter(CGPointMake(overlay_->frame().size.width * 0.5, overlay_->frame().size.height * 0.5 + 15));
    yourLabel_->setNumberOfLines(0);
    yourLabel_->setBackgroundColor(UIColor::blackColor()->colorWithAlphaComponent(0.5));
    yourLabel_->setTextColor(UIColor::whiteColor());
    yourLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                    UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    yourLabel_->setTextAlignment(NSTextAlignmentCenter);
    yourLabel_->setAdjustsFontSizeToFitWidth(true);
    yourLabel_->setFont(UIFont::systemFontOfSize(25));
    overlay_->addSubview(yourLabel_);
    yourLabel_->layer()->setCornerRadius(8);

    loading_ = UIActivityIndicatorView::make(UIActivityIndicatorViewStyleWhiteLarge);
    // Relative to the label, its parent: for 300 by 210 this is (150, 30), which puts the spinner
    // near the top edge, above the vertically centred text.
    loading_->setCenter(CGPointMake(yourLabel_->frame().size.width * 0.5, yourLabel_->frame().size.height * 0.5 - 75));
    loading_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight |
                                  UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                  UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    yourLabel_->addSubview(loading_);
    loading_->startAnimating();

    overlay_->setTag(1);
    if (superview) superview->addSubview(overlay_);
    // The overlay covers just the table's area, so the buttons in the navigation bar have to be
    // disabled separately. removeLoadScreen is the counterpart that enables them.
    enableBarButtons(navigationItem(), false);
}

void GenericTableViewController::addTextToLoadScreen(const std::string& text) {
    // Has no effect before the first createLoadScreen, as there is no label yet.
    if (yourLabel_) yourLabel_->setText(text);
}

void GenericTableViewController::removeIndicatorFromLoadScreen() {
    // Takes away the spinner alone; the overlay and its text stay until removeLoadScreen.
    if (loading_) loading_->removeFromSuperview();
}

void GenericTableViewController::removeLoadScreen() {
    auto self = shared_from_this();
    // Detaches the views but keeps the members, so a repeated call does no harm and a call without
    // a load screen just reaches the buttons.
    if (yourLabel_) {
        yourLabel_->setText("");
        yourLabel_->removeFromSuperview();
    }
    if (overlay_) overlay_->removeFromSuperview();
    // Both buttons end up enabled whatever their state was before createLoadScreen; a subclass
    // that wants one disabled has to do that afterwards.
    enableBarButtons(navigationItem(), true);
}

// ---- header, data and refresh

void GenericTableViewController::setHeader() {
    auto self = shared_from_this();
    std::string text = getHeaderText();
    auto table = tableView();
    double width = table->bounds().size.width - 20;
    auto label = UILabel::make();
    // Set before the measuring below, which uses the label's own font and line break mode so that
    // the measured and the drawn text agree.
    label->setFont(UIFont::fontWithNameSize("Helvetica", 14));
    // The text is wrapped to the table's width less 20, for example 300 of 320 points, and its
    // measured height is capped at 80.
    CGSize size = NSStringDrawing::sizeWithFont(text, label->font(), CGSizeMake(width, 80), label->lineBreakMode());
    label->setFrame(CGRectMake(10, 0, size.width - 10, size.height));
    label->setText(text);
    label->setNumberOfLines(0);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::lightGrayColor());
    label->layer()->setBorderColor(UIColor::blackColor());
    label->layer()->setBorderWidth(1.0);
    // Comes last because the table takes the height of its header from the frame the view has when
    // it is assigned.
    table->setTableHeaderView(label);
}

// Reports nothing to the caller: without a context it returns silently, and a failed save or an
// NSException ends in the log.
void GenericTableViewController::saveData() {
    try {
        auto context = coreDataHelper_ ? coreDataHelper_->managedObjectContext() : nullptr;
        if (!context) return;
        std::shared_ptr<NSError> error;
        if (!context->save(&error)) NSLog("error %@, %@", error, error ? error->userInfo() : nullptr);
    } catch (const NSException& e) {
        NSLog("Caught exception %@", e.description());
    }
}

void GenericTableViewController::reloadDataHelper() {
    auto self = shared_from_this();
    auto table = tableView();
    // Has to be read before reloadData, which drops the selection. What is kept is the position,
    // not the object: if a row was inserted above, the same index path now selects its neighbour.
    auto selected = table->indexPathForSelectedRow();
    table->reloadData();
    if (!selected) return;
    try {
        // Neither animated nor scrolled, so the user sees no movement from the reload.
        table->selectRowAtIndexPathAnimatedScrollPosition(selected, false, UITableViewScrollPositionNone);
    } catch (const NSException&) {
        // The row is gone: the table simply has no selection.
    }
}

void GenericTableViewController::controllerDidChangeContent(NSFetchedResultsController*) {
    auto self = std::static_pointer_cast<GenericTableViewController>(shared_from_this());
    // Posted instead of called, so the reload runs on the main queue after this callback has
    // returned. The captured pointer keeps the screen alive until then.
    DispatchQueue::main()->async([self] { self->reloadDataHelper(); });
}

// Runs on the thread of the context that saved; the merge and the new fetch run on the main
// queue, in that order. A save of a context on another store is not merged: it would bring
// objects of that store into this screen's context.
void GenericTableViewController::refreshData(const std::shared_ptr<NSNotification>& notification) {
    if (!notification) return;
    auto info = notification->userInfo();
    // A save that touched no object, with 0 under all three keys, stops here and costs neither a
    // merge nor a fetch.
    long changes = countUnder(info, "updated") + countUnder(info, "inserted") + countUnder(info, "deleted");
    if (changes == 0) return;
    auto self = std::static_pointer_cast<GenericTableViewController>(shared_from_this());
    // Carries the outcome of the first block to the second. Both run on the serial main queue, one
    // after the other, so a plain bool needs no lock.
    auto merged = std::make_shared<bool>(false);
    DispatchQueue::main()->async([self, notification, merged] {
        // The helper is read when the block runs, not when the notification arrived, so a helper
        // exchanged in between is the one that gets the merge.
        auto helper = self->coreDataHelper_;
        auto context = helper ? helper->managedObjectContext() : nullptr;
        // The notification's object is the context that saved; any other type gives null and the
        // notification is dropped.
        auto saving = std::dynamic_pointer_cast<NSManagedObjectContext>(notification->object());
        if (!context || !saving || saving->persistentStoreCoordinator() != context->persistentStoreCoordinator()) return;
        context->mergeChangesFromContextDidSaveNotification(notification);
        *merged = true;
    });
    DispatchQueue::main()->async([self, merged] {
        if (!*merged) return;
        auto frc = self->fetchedResultsController();
        if (frc) {
            std::shared_ptr<NSError> error;
            // A failed fetch is logged, and the table is reloaded all the same.
            if (!frc->performFetch(&error)) NSLog("error %@!", error);
        }
        self->reloadDataHelper();
    });
}

// ---- the background task

UIBackgroundTaskIdentifier GenericTableViewController::backgroundUpdateTask() const {
    std::lock_guard<std::mutex> lock(taskMutex_);
    return backgroundUpdateTask_;
}

void GenericTableViewController::setBackgroundUpdateTask(UIBackgroundTaskIdentifier task) {
    // This only replaces the number under the lock and ends no task; beginBackgroundUpdateTask is
    // the one that ends a task still held.
    std::lock_guard<std::mutex> lock(taskMutex_);
    backgroundUpdateTask_ = task;
}

// A task still held is ended first, so that no task is left open.
void GenericTableViewController::beginBackgroundUpdateTask() {
    auto app = UIApplication::sharedApplication();
    // The application keeps the expiration handler, so a strong pointer in it would keep the
    // screen alive as long as the task.
    std::weak_ptr<GenericTableViewController> weak = std::static_pointer_cast<GenericTableViewController>(shared_from_this());
    std::lock_guard<std::mutex> lock(taskMutex_);
    if (backgroundUpdateTask_ != UIBackgroundTaskInvalid) app->endBackgroundTask(backgroundUpdateTask_);
    backgroundUpdateTask_ = app->beginBackgroundTaskWithExpirationHandler([weak] {
        if (auto self = weak.lock()) self->endBackgroundUpdateTask();
    });
}

void GenericTableViewController::endBackgroundUpdateTask() {
    UIBackgroundTaskIdentifier task;
    {
        // Taking the number and clearing the slot in one locked step lets just one caller end a
        // task. If the expiration handler and the normal finish meet, the first gets the number
        // and the second finds UIBackgroundTaskInvalid and does nothing.
        std::lock_guard<std::mutex> lock(taskMutex_);
        task = backgroundUpdateTask_;
        backgroundUpdateTask_ = UIBackgroundTaskInvalid;
    }
    // Called after the lock is released, so the mutex is not held during the call into the
    // application.
    if (task != UIBackgroundTaskInvalid) UIApplication::sharedApplication()->endBackgroundTask(task);
}

// ---- the app-list library and helpers

bool GenericTableViewController::checkIfAppListExists(bool showAlert) {
    // The answer depends on AppDelegate::appList() alone; showAlert decides whether the user hears
    // of a missing library or just the log does.
    if (AppDelegate::appList()) return true;
    NSLog("Applist not found");
    if (showAlert) showAlertAppListMissing();
    return false;
}

void GenericTableViewController::showAlertAppListMissing() {
    // The delegate interface is a separate base of this class, so it is reached by a dynamic cast
    // across the hierarchy.
    auto self = std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this());
    auto alert = UIAlertView::make("Library missing",
                                   "The AppList library is missing, so the file search won't work. Please reinstall the AppList "
                                   "library from Cydia.",
                                   self, "OK", {});
    alert->setTag(200);
    alert->show();
}

// Judges the whole text, not a single character: "12" passes, "12a" does not.
bool GenericTableViewController::charIsNum(const std::string& text) {
    NSNumberFormatter formatter;
    return formatter.numberFromString(text) != nullptr;
}

const NSObject::MethodTable* GenericTableViewController::genericTableViewControllerMethods() {
    // The cast is unchecked, so this table may serve only objects of this class or its subclasses.
    auto as = [](NSObject* self) { return static_cast<GenericTableViewController*>(self); };
    static MethodTable table{
        nullptr,
        {
            {"createLoadScreen", [as](NSObject* self, id) { as(self)->createLoadScreen(); return id(); }},
            {"addTextToLoadScreen:", [as](NSObject* self, id text) { as(self)->addTextToLoadScreen(NSString::textOf(text)); return id(); }},
            {"removeIndicatorFromLoadScreen", [as](NSObject* self, id) { as(self)->removeIndicatorFromLoadScreen(); return id(); }},
            {"removeLoadScreen", [as](NSObject* self, id) { as(self)->removeLoadScreen(); return id(); }},
            {"setHeader", [as](NSObject* self, id) { as(self)->setHeader(); return id(); }},
            {"saveData", [as](NSObject* self, id) { as(self)->saveData(); return id(); }},
            {"reloadDataHelper", [as](NSObject* self, id) { as(self)->reloadDataHelper(); return id(); }},
            {"refreshData:", [as](NSObject* self, id note) {
                 // An argument that is no notification becomes null, which refreshData ignores.
                 as(self)->refreshData(std::dynamic_pointer_cast<NSNotification>(note));
                 return id();
             }},
            {"beginBackgroundUpdateTask", [as](NSObject* self, id) { as(self)->beginBackgroundUpdateTask(); return id(); }},
            {"endBackgroundUpdateTask", [as](NSObject* self, id) { as(self)->endBackgroundUpdateTask(); return id(); }},
            {"showAlertAppListMissing", [as](NSObject* self, id) { as(self)->showAlertAppListMissing(); return id(); }},
        }};
    // The table is a static built on the first call, so the pointer stays valid for subclasses
    // that chain to it.
    return &table;
}
