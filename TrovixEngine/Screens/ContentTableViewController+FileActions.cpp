// The file menus of a file list: the Action button's sheet, a row's detail-button menu with
// their submenus and dispatch, the hand-off to the queue, the path viewer, mail of one file or
// of a zip archive of several, and opening a file in other apps.
#include "ContentTableViewController.h"

#include "AppDelegate.h"
#include "Device.h"
#include "DispatchQueue.h"
#include "GenericTrovixFile.h"
#include "MFMailComposeViewController.h"
#include "NSBundle.h"
#include "NSCharacterSet.h"
#include "NSData.h"
#include "NSError.h"
#include "NSFetchedResultsController.h"
#include "NSFileManager.h"
#include "NSLog.h"
#include "NSString.h"
#include "NSThread.h"
#include "QueueTableViewController.h"
#include "TrovixLocalizedString.h"
#include "UIAlertView.h"
#include "UIApplication.h"
#include "UIDevice.h"
#include "UITabBarController.h"
#include "UTType.h"
#include "ZipArchive.h"

#ifndef VELMORA_PACKAGE_SITE
#define VELMORA_PACKAGE_SITE "https://packages.example.org"
#endif

namespace {
// Main-bundle texts (M) and the engine's texts (E).
std::string M(const std::string& key) {
    return MainBundleText(key);
}
std::string E(const std::string& key) { return TrovixLocalizedString(key); }

std::string infoText(const std::string& key) {
    auto bundle = NSBundle::mainBundle();
    return bundle ? NSString::textOf(bundle->objectForInfoDictionaryKey(key)) : "";
}

std::shared_ptr<NSArray> texts(std::initializer_list<std::string> items) {
    auto array = NSArray::make();
    for (const auto& item : items) array->addObject(NSStr(item));
    return array;
}

// A text entry adds itself, an array entry its first element.
std::string buttonTitleOf(const id& entry) {
    if (auto array = cast<NSArray>(entry)) return array->count() ? NSString::textOf(array->objectAtIndex(0)) : "";
    return NSString::textOf(entry);
}

void showAlert(const std::string& title, const std::string& message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
               const std::string& cancel, const std::vector<std::string>& others = {}, long tag = 0) {
    auto alert = UIAlertView::make(title, message, delegate, cancel, others);
    alert->setTag(tag);
    alert->show();
}

struct FileManagerApp {
    const char* scheme;
    const char* title;
};
constexpr FileManagerApp kFileManagerApps[] = {{"filza", "Filza"}, {"ifile", "iFile"}, {"myfile", "myFile"}};
}  // namespace

std::string ContentTableViewController::packageSiteBaseAddress() { return VELMORA_PACKAGE_SITE; }

// Sheets are shown in the tab bar controller's view. A list with a parent asks the parent for it,
// one without asks itself; without a tab bar the list's own view is the host.
std::shared_ptr<UIView> ContentTableViewController::sheetHostView() {
    auto parent = parentViewController();
    auto tabs = parent ? parent->tabBarController() : tabBarController();
    return tabs ? tabs->view() : view();
}

// ---- menus

void ContentTableViewController::initActionSheetMenus() {
    // The menu is built once, and a menu already set stays when viewDidLoad calls this again. The
    // helper runs before addToMenu() is read, so an entry it puts there still gets into the menu.
    if (mainMenu()) return;
    initActionSheetMenusHelper();
    // Each entry is a pair {title, items}, the shape getMainMenuAtIndexWithButtonArrayAndTitle
    // checks for. The order of the four items is fixed by the kOpenInTag case: 0 built-in player,
    // 1 path viewer, 2 copy, 3 original.
    auto openIn = NSArray::make({NSStr(E("Open in...")), texts({M("Built-in player/viewer"), M("Path viewer"),
                                                                E("External app (copy)"), E("External app (original)")})});
    auto sendVia = NSArray::make({NSStr(E("Send via...")), texts({M("Email")})});
    auto menu = NSArray::make({openIn});
    // The queue screen has no "Add to..." entry.
    if (addToMenu() && className() != "QueueTableViewController") menu->addObject(addToMenu());
    // The position in the menu counts, because a file menu's button index plus one becomes the
    // submenu's tag. After "Add to..." this entry has index 2; on the queue screen it has index 1,
    // which actionSheetClickedButtonAtIndex corrects.
    menu->addObject(sendVia);
    setMainMenu(menu);
}

// The click handler goes by button position, so the order is part of the contract: 0 switches the
// selection mode, 1 selects all, 2 none, 3 is "Add to..." or, on the queue screen, "Remove
// selected", and 4 is "Send via...". A button put in between would shift the meaning of those
// after it.
void ContentTableViewController::showActionButtonMenu() {
    auto table = tableView();
    bool editing = table->isEditing();
    long selected = static_cast<long>(table->indexPathsForSelectedRows().size());
    std::string title = M("Action");
    if (editing) title = NSString::stringWithFormat(M("%@ (%i selected)"), title, static_cast<int>(selected));
    auto sheet = UIActionSheet::make(title, std::dynamic_pointer_cast<UIActionSheetDelegate>(shared_from_this()));
    sheet->addButtonWithTitle(editing ? M("Single selection") : M("Multiple selection"));
    sheet->addButtonWithTitle(M("Select all"));
    sheet->addButtonWithTitle(M("Select none"));
    if (editing && selected > 0) {
        if (className() == "QueueTableViewController") {
            sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle(M("Remove selected")));
        } else {
            sheet->addButtonWithTitle(E("Add to..."));
            sheet->addButtonWithTitle(E("Send via..."));
        }
    }
    // Cancel comes last and its index varies: 3 without ticked rows, 4 on the queue screen with
    // some, 5 on other lists with some. The index is therefore recorded from addButtonWithTitle's
    // result instead of being fixed.
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(M("Cancel")));
    sheet->setTag(kActionSheetTag);
    sheet->showInView(sheetHostView());
}

void ContentTableViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(UITableView* tableView,
                                                                                  const std::shared_ptr<NSIndexPath>& indexPath) {
    if (!tableView || !indexPath) return;
    // The submenus opened from this sheet act on the active cell and are not given the tapped
    // path, so it has to be set before the sheet is shown.
    setCurrentlyActiveCell(indexPath);
    tableView->selectRowAtIndexPathAnimatedScrollPosition(indexPath, true, UITableViewScrollPositionTop);
    NSThread::sleepForTimeInterval(0.01);
    auto cell = tableView->cellForRowAtIndexPath(indexPath);
    if (cell) {
        auto accessory = cell->accessoryType();
        cell->setAccessoryType(UITableViewCellAccessoryNone);
        cell->setAccessoryType(accessory);
    }
    std::string title;
    auto helper = coreDataHelper();
    if (auto results = helper ? helper->fetchedResultsController() : nullptr) {
        auto file = std::dynamic_pointer_cast<GenericTrovixFile>(results->objectAtIndexPath(indexPath));
        title = file ? file->fileName().value_or("") : "";
    } else if (cell) {
        title = cell->textLabel()->text();
    }
    auto sheet = UIActionSheet::make(title, std::dynamic_pointer_cast<UIActionSheetDelegate>(shared_from_this()));
    if (auto menu = mainMenu())
        for (const auto& entry : *menu) sheet->addButtonWithTitle(buttonTitleOf(entry));
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(E("Cancel")));
    sheet->setTag(kFileMenuTag);
    sheet->showInView(sheetHostView());
}

void ContentTableViewController::getMainMenuAtIndexWithButtonArrayAndTitle(long index, std::shared_ptr<NSArray>* buttons,
                                                                         std::string* title) {
    auto menu = mainMenu();
    // On a bad index, a missing menu or an entry that is no pair, both outputs stay as the caller
    // set them; showSubmenu starts with an empty title and reads that as nothing to show.
    if (!menu || index < 0 || index >= static_cast<long>(menu->count())) return;
    auto entry = cast<NSArray>(menu->objectAtIndex(static_cast<size_t>(index)));
    if (!entry || entry->count() < 2) return;
    if (buttons) *buttons = cast<NSArray>(entry->objectAtIndex(1));
    if (title) *title = NSString::textOf(entry->objectAtIndex(0));
}

// entry picks the menu entry and tag tells the click handler what the new sheet's buttons mean.
// They are separate since the two callers count differently: the file menu passes index i with tag
// i + 1, the Action sheet passes its button less 2 with a tag by name.
void ContentTableViewController::showSubmenu(long entry, long tag) {
    std::shared_ptr<NSArray> items;
    std::string title;
    getMainMenuAtIndexWithButtonArrayAndTitle(entry, &items, &title);
    if (title.empty()) return;   // an entry without title opens nothing
    auto sheet = UIActionSheet::make(title, std::dynamic_pointer_cast<UIActionSheetDelegate>(shared_from_this()));
    if (items)
        for (const auto& item : *items) sheet->addButtonWithTitle(buttonTitleOf(item));
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    sheet->setTag(tag);
    auto host = sheetHostView();
    auto device = UIDevice::currentDevice();
    // On the iPad the new sheet waits 0.1 s on the main queue, so this click handler can return
    // first. The block holds the sheet and its host, which keeps both alive until it runs.
    bool pad = device->respondsToSelector("userInterfaceIdiom") && device->userInterfaceIdiom() == UIUserInterfaceIdiom::Pad;
    if (pad) DispatchQueue::main()->after(0.1, [sheet, host] { sheet->showInView(host); });
    else sheet->showInView(host);
}

// ---- dispatch

void ContentTableViewController::actionSheetClickedButtonAtIndex(UIActionSheet* actionSheet, long buttonIndex) {
    // Cancel has to be filtered out before the switch, as its index can equal that of an action.
    // On an Action sheet without ticked rows Cancel is 3, the number that otherwise means "Add
    // to..." or "Remove selected".
    if (!actionSheet || buttonIndex == actionSheet->cancelButtonIndex()) return;
    auto keep = shared_from_this();
    bool queueScreen = className() == "QueueTableViewController";
    long tag = actionSheet->tag();
    if (queueScreen && tag == kAddToTag) tag = kSendViaTag;   // the queue's second entry is "Send via..."
    auto table = tableView();
    switch (tag) {
        case kActionSheetTag:
            if (buttonIndex == 0) {
                // The flag and the table's edit mode are switched together. The flag is changed
                // first because tableViewEditingStyleForRowAtIndexPath reads it to choose between
                // check marks and the delete style.
                setMultipleSelectionMode(!multipleSelectionMode());
                table->setEditingAnimated(!table->isEditing(), true);
            } else if (buttonIndex == 1) {
                setMultipleSelectionMode(true);
                table->setEditingAnimated(true, true);
                for (long s = 0; s < table->numberOfSections(); ++s)
                    for (long r = 0; r < table->numberOfRowsInSection(s); ++r) {
                        auto path = NSIndexPath::indexPathForRowInSection(r, s);
                        if (cellAtIndexPathCanHaveCheckmark(path))
                            table->selectRowAtIndexPathAnimatedScrollPosition(path, false, UITableViewScrollPositionNone);
                    }
            } else if (buttonIndex == 2) {
                setMultipleSelectionMode(true);
                table->setEditingAnimated(true, true);
                // Reloading the table drops its selection, while edit mode stays on for the next
                // choice.
                table->reloadData();
            } else if (buttonIndex == 3 || buttonIndex == 4) {
                actionSheetHelperClickedButtonAtIndex(actionSheet, buttonIndex);
                if (queueScreen) {
                    if (buttonIndex == 3)
                        if (auto queue = std::dynamic_pointer_cast<QueueTableViewController>(shared_from_this()))
                            queue->removeSelectedTrovixFilesFromQueue();
                } else {
                    // Button 3 opens menu entry 1 ("Add to...") and button 4 entry 2 ("Send
                    // via..."). The tags are given by name, as the file menu's rule of index plus
                    // one does not fit these numbers.
                    showSubmenu(buttonIndex - 2, buttonIndex == 3 ? kAddToTag : kSendViaTag);
                }
            }
            break;
        case kFileMenuTag:
            showSubmenu(buttonIndex, buttonIndex + 1);
            break;
        case kOpenInTag: {
            auto url = getURLFromIndexPath(currentlyActiveCell());
            if (buttonIndex == 0) actionSheetHelperClickedButtonAtIndex(actionSheet, buttonIndex);
            else if (buttonIndex == 1) openPathViewer(url);
            else if (buttonIndex == 2) openCopiedTrovixFileInExternalApp(url);
            else if (buttonIndex == 3) openOriginalTrovixFileInExternalApp(url);
            break;
        }
        case kSendViaTag: {
            if (buttonIndex != 0) break;
            auto paths = NSArray::make();
            std::vector<std::shared_ptr<NSIndexPath>> rows;
            if (multipleSelectionMode()) rows = table->indexPathsForSelectedRows();
            else if (currentlyActiveCell()) rows.push_back(currentlyActiveCell());
            for (const auto& row : rows) {
                // A row whose item is gone (a stale list) sends nothing.
                if (!coreDataHelper() && !getItemAtPosition(row)) continue;
                if (auto url = getURLFromIndexPath(row)) paths->addObject(NSStr(url->path()));
            }
            sendTrovixFilesViaEmail(paths);
            break;
        }
        case kOpenOriginalTag: {
            auto uris = openOriginalInExternalAppSelectedURIs();
            auto url = getURLFromIndexPath(currentlyActiveCell());
            if (!uris || !url || buttonIndex < 0 || buttonIndex >= static_cast<long>(uris->count())) break;
            // The prefix ("filza://") stays as it is; the path is escaped with the URL path set,
            // so that the URL's path decodes to the file's path exactly.
            std::string text = NSString::textOf(uris->objectAtIndex(static_cast<size_t>(buttonIndex))) +
                               NSString::stringByAddingPercentEncodingWithAllowedCharacters(
                                   url->path(), *NSCharacterSet::URLPathAllowedCharacterSet());
            if (auto target = NSURL::URLWithString(text)) UIApplication::sharedApplication()->openURL(target);
            else NSLog("Cannot open %@", text);
            break;
        }
        default:
            // Tags without a case of their own go to the hook, among them that of the "Add to..."
            // submenu on a file list.
            actionSheetHelperClickedButtonAtIndex(actionSheet, buttonIndex);
            break;
    }
}

// ---- the queue

void ContentTableViewController::addTrovixFileToQueue(int queueType) {
    auto delegate = AppDelegate::sharedDelegate();
    auto queue = delegate ? delegate->queue() : nullptr;
    if (!queue) {
        NSLog("No queue screen to add files to");
        return;
    }
    createLoadScreen();
    queue->createLoadScreen();
    std::string text = M("Adding audio files to queue");
    addTextToLoadScreen(text);
    queue->addTextToLoadScreen(text);
    if (trovixApp()) queue->setTrovixApp(trovixApp());
    std::vector<std::shared_ptr<NSIndexPath>> rows;
    // Here the table's edit mode decides, not the multiple selection flag: ticked rows if it is
    // on, else the active cell. With neither, the queue is still called, with an empty list.
    if (tableView()->isEditing()) rows = tableView()->indexPathsForSelectedRows();
    else if (currentlyActiveCell()) rows.push_back(currentlyActiveCell());
    // A plain file list hands over its records, other classes the file URLs. The test is on the
    // exact name, so a subclass that reports its own name passes URLs, and the receiver has to
    // cope with both kinds.
    bool records = className() == "ContentTableViewController";
    auto items = NSArray::make();
    for (const auto& row : rows) {
        // A row whose item is gone (a stale list) is left out.
        if (!coreDataHelper() && !getItemAtPosition(row)) continue;
        id item = records ? getItemAtPosition(row) : std::static_pointer_cast<NSObject>(getURLFromIndexPath(row));
        if (item) items->addObject(item);
    }
    queue->addAudioFilesToQueueCallBack(items, queueType, self<ContentTableViewController>());
}

// ---- path viewer

void ContentTableViewController::openPathViewer(const std::shared_ptr<NSURL>& url) {
    if (!url) return;
    std::string path = url->path();
    // The "Copy" button is answered in alertViewDidDismissWithButtonIndex, which knows this alert
    // by its tag and works out the path again from the active cell instead of reading it from the
    // alert.
    showAlert(NSString::lastPathComponent(path), path, std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "",
              {E("Copy"), E("OK")}, kPathViewerTag);
}

// ---- mail

std::string ContentTableViewController::fileMIMEType(const std::string& path) {
    // The type is found in two steps, from extension to type identifier and from that to its MIME
    // tag. Either step may yield nothing; application/octet-stream, the general type for bytes,
    // then stands in.
    auto uti = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, NSString::pathExtension(path));
    auto mime = uti ? UTTypeCopyPreferredTagWithClass(*uti, kUTTagClassMIMEType) : std::nullopt;
    return mime.value_or("application/octet-stream");
}

std::optional<std::string> ContentTableViewController::zipFilesForMail(const std::vector<std::string>& paths) {
    auto fm = NSFileManager::defaultManager();
    std::string folder = Device::shared().temporaryDirectory() +
                         NSString::stringWithFormat("%@/zip/", NSBundle::mainBundle()->bundleIdentifier());
    std::string archive = folder + NSString::stringWithFormat("%@Files.zip", infoText("CFBundleDisplayName"));
    // Gathers what each failure needs, so that a step can end with "return fail(...)". step serves
    // as log text and as key of the translated text; details is added untranslated.
    auto fail = [&](const std::string& step, const std::string& details) -> std::optional<std::string> {
        NSLog("%@", step);
        // Never leave a half-made archive that a later mail could take for a finished one.
        if (fm->attributesOfItemAtPath(archive)) fm->removeItemAtPath(archive);
        showAlert(E("Error"), E(step) + details, nullptr, E("OK"));
        return std::nullopt;
    };
    bool isFolder = false;
    if (!(fm->fileExistsAtPath(folder, &isFolder) && isFolder) && !fm->createDirectoryAtPath(folder, true, 0755))
        return fail("Error creating zip archive", "");
    ZipArchive zip;
    if (!zip.CreateZipFile2(archive)) return fail("Error creating zip archive", "");
    std::string failed;
    for (const auto& path : paths) {
        std::string name = NSString::lastPathComponent(path);
        // A file that cannot be added does not end the loop. The others are still tried, and the
        // alert then lists each failed name on a line of its own.
        if (!zip.addFileToZipNewname(path, name)) {
            NSLog("Error adding file to zip archive");
            failed += "\n" + name;
        }
    }
    // Closing comes before the look at the failed names, so the archive is no longer open when
    // fail removes it.
    if (!zip.CloseZipFile2()) return fail("Error closing zip archive", "");
    if (!failed.empty()) return fail("Error adding file to zip archive", failed);
    return archive;
}

void ContentTableViewController::sendTrovixFilesViaEmail(const std::shared_ptr<NSArray>& paths) {
    if (!paths || paths->count() == 0) {
        NSLog("sendTrovixFilesViaEmail: no files to send");
        return;
    }
    if (!MFMailComposeViewController::canSendMail()) {
        showAlert(E("Error"), E("Email not available."), nullptr, E("OK"));
        return;
    }
    std::vector<std::string> files;
    for (const auto& path : *paths) files.push_back(NSString::textOf(path));
    std::string attachment = files.front();
    // One file goes out as it is; two or more travel as one zip. On failure zipFilesForMail has
    // already shown its alert, so this returns without another.
    if (files.size() >= 2) {
        auto archive = zipFilesForMail(files);
        if (!archive) return;
        attachment = *archive;
    }
    std::shared_ptr<NSError> error;
    auto data = NSData::dataWithContentsOfFileOptionsError(attachment, NSDataReadingMappedIfSafe, &error);
    if (!data) {
        NSLog("Cannot attach %@: %@", attachment, error);
        showAlert(E("Error"), error ? error->localizedDescription() : attachment, nullptr, E("OK"));
        return;
    }
    // The size of the bytes attached: the file the path names, links followed.
    if (static_cast<long long>(data->length()) > kMailSizeWarning)
        showAlert(E("Warning"), E("File may be too large. Proceed with caution."),
                  std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), E("OK"));
    // The size warning above does not stop the mail: it informs, and composing goes on with the
    // same data.
    std::string name = NSString::lastPathComponent(attachment);
    auto composer = MFMailComposeViewController::make();
    composer->setMailComposeDelegate(std::dynamic_pointer_cast<MFMailComposeViewControllerDelegate>(shared_from_this()));
    composer->setSubject(name);
    composer->addAttachmentDataMimeTypeFileName(data, fileMIMEType(attachment), name);
    composer->setMessageBodyIsHTML(NSString::stringWithFormat("File sent using %@\n", infoText("CFBundleName")) +
                                       packageSiteBaseAddress() + "/package/" + NSBundle::mainBundle()->bundleIdentifier(),
                                   true);
    presentViewControllerAnimatedCompletion(composer, true);
}

void ContentTableViewController::mailComposeControllerDidFinishWithResultError(MFMailComposeViewController* controller,
                                                                               MFMailComposeResult result,
                                                                               const std::shared_ptr<NSError>& error) {
    NSLog("mailComposeController:didFinishWithResult:error:");
    switch (result) {
        case MFMailComposeResultCancelled: NSLog("cancelled"); break;
        case MFMailComposeResultSaved: NSLog("saved"); break;
        case MFMailComposeResultSent: NSLog("sent"); break;
        case MFMailComposeResultFailed:
            showAlert(M("Error sending email!"), error ? error->localizedDescription() : "", nullptr, M("Error"));
            break;
    }
    // Runs for each result, failure included, because the composer stays on screen until its
    // delegate dismisses it.
    if (controller) controller->dismissViewControllerAnimatedCompletion(true);
}

// ---- other apps

void ContentTableViewController::openOriginalTrovixFileInExternalApp(const std::shared_ptr<NSURL>&) {
    // This step just offers the apps. The click on the sheet comes back under kOpenOriginalTag,
    // and the file's URL is taken from the active cell there.
    auto uris = NSArray::make();
    std::vector<std::string> titles;
    auto application = UIApplication::sharedApplication();
    for (const auto& app : kFileManagerApps) {
        auto url = NSURL::URLWithString(NSString::stringWithFormat("%@://", app.scheme));
        // Titles and prefixes grow together, so button i of the sheet belongs to prefix i. If
        // iFile is not installed, Filza is 0 and myFile is 1, and both lists agree on that.
        if (url && application->canOpenURL(url)) {
            titles.push_back(app.title);
            uris->addObject(NSStr(url->absoluteString()));
        }
    }
    setOpenOriginalInExternalAppSelectedURIs(uris);
    if (titles.empty()) {
        showAlertNoExternalApps();
        return;
    }
    auto sheet = UIActionSheet::make(E("Open original file in..."), std::dynamic_pointer_cast<UIActionSheetDelegate>(shared_from_this()));
    for (const auto& title : titles) sheet->addButtonWithTitle(title);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle(E("Cancel")));
    sheet->setTag(kOpenOriginalTag);
    auto host = sheetHostView();
    DispatchQueue::main()->after(0.1, [sheet, host] { sheet->showInView(host); });
}

void ContentTableViewController::showAlertNoExternalApps() {
    showAlert(E("No apps found"), E("No appropriate external apps were found."),
              std::dynamic_pointer_cast<UIAlertViewDelegate>(shared_from_this()), "", {E("OK")});
}

void ContentTableViewController::openCopiedTrovixFileInExternalApp(const std::shared_ptr<NSURL>& url) {
    auto controller = UIDocumentInteractionController::interactionControllerWithURL(url);
    controller->setDelegate(std::dynamic_pointer_cast<UIDocumentInteractionControllerDelegate>(shared_from_this()));
    // The system does not retain the interaction controller, so the list holds it; as a local
    // alone it would be gone while its menu is still in use.
    externalApps_ = controller;
    CGRect anchor = currentlyActiveCell() ? tableView()->rectForRowAtIndexPath(currentlyActiveCell()) : CGRectZero;
    auto host = view()->superview();
    // The result is shared through the heap because the menu may open 0.1 s later, after this
    // function and its locals are gone.
    auto shown = std::make_shared<bool>(false);
    if (Device::shared().systemVersionFloat() >= 6.0f) {
        DispatchQueue::main()->after(0.1, [controller, anchor, host, shown] {
            *shown = controller->presentOptionsMenuFromRectInViewAnimated(anchor, host, true);
        });
    } else {
        *shown = controller->presentOpenInMenuFromRectInViewAnimated(anchor, host, true);
    }
    auto self = this->self<ContentTableViewController>();
    // 0.2 s is later than the 0.1 s above, so the menu's result is written first: false means no
    // menu came up, and the user is told. Capturing self strongly keeps the list alive for the
    // check.
    DispatchQueue::main()->after(0.2, [self, shown] {
        if (!*shown) self->showAlertNoExternalApps();
    });
}
