#include "AppSettingsViewController.h"

#include "DispatchQueue.h"
#include "NSArray.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSNumber.h"
#include "NSNotificationCenter.h"
#include "NSString.h"
#include "NSThread.h"
#include "NSUserDefaults.h"
#include "UIBarButtonItem.h"
#include "UISlider.h"
#include "UISwitch.h"

namespace {
// The settings plist and the bundle it is in; nil when there is no settings bundle or its
// plist does not read.
std::shared_ptr<NSDictionary> settingsPlist(std::shared_ptr<NSBundle>& bundle) {
    auto main = NSBundle::mainBundle();
    if (!main) return nullptr;
    std::string path = main->pathForResource("Settings", "bundle");
    if (path.empty()) path = main->pathForResource("InAppSettings", "bundle");
    if (path.empty()) return nullptr;
    bundle = NSBundle::bundleWithPath(path);
    for (const char* name : {"Root.plist", "Root.inApp.plist"})
        if (auto plist = NSDictionary::dictionaryWithContentsOfFile(NSString::stringByAppendingPathComponent(path, name)))
            return plist;
    return nullptr;
}

double numberOr(const id& value, double fallback) { return value ? Numbers::doubleValue(value) : fallback; }
}  // namespace

void AppSettingsViewController::init() {
    UITableViewController::initWithStyle(UITableViewStyleGrouped);
    readEntries();
}

void AppSettingsViewController::readEntries() {
    sections_.clear();
    std::shared_ptr<NSBundle> bundle;
    auto plist = settingsPlist(bundle);
    if (!plist) {
        NSLog("No settings to show: the settings bundle or its plist is missing or unreadable");
        return;
    }
    std::string table = plist->stringForKey("StringsTable");
    auto text = [&](const std::string& key) {
        return key.empty() || !bundle ? key : bundle->localizedStringForKey(key, key, table.empty() ? "Root" : table);
    };
    setTitle(text(plist->stringForKey("Title")));
    auto specifiers = cast<NSArray>(plist->objectForKey("PreferenceSpecifiers"));
    if (!specifiers) return;
    for (const auto& item : specifiers->items()) {
        auto specifier = cast<NSDictionary>(item);
        if (!specifier) continue;
        std::string type = specifier->stringForKey("Type");
        if (type == "PSGroupSpecifier") {
            sections_.push_back(Section{text(specifier->stringForKey("Title")), text(specifier->stringForKey("FooterText")), {}});
            continue;
        }
        Entry entry{Kind::TitleValue, specifier->stringForKey("Key"), text(specifier->stringForKey("Title"))};
        if (type == "PSToggleSwitchSpecifier") {
            entry.kind = Kind::Switch;
        } else if (type == "PSSliderSpecifier") {
            entry.kind = Kind::Slider;
            entry.minimum = numberOr(specifier->objectForKey("MinimumValue"), 0);
            entry.maximum = numberOr(specifier->objectForKey("MaximumValue"), 1);
        } else if (type != "PSTitleValueSpecifier") {
            NSLog("Settings entry %@ of type %@ is not shown", entry.key, type);
            continue;
        }
        if (entry.key.empty()) {
            NSLog("Settings entry of type %@ without a key is not shown", type);
            continue;
        }
        if (sections_.empty()) sections_.push_back(Section{});
        sections_.back().entries.push_back(entry);
    }
}

const AppSettingsViewController::Entry* AppSettingsViewController::entryAt(long section, long row) const {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return nullptr;
    const auto& entries = sections_[static_cast<size_t>(section)].entries;
    if (row < 0 || row >= static_cast<long>(entries.size())) return nullptr;
    return &entries[static_cast<size_t>(row)];
}

void AppSettingsViewController::synchronizeSettings() { NSUserDefaults::standardUserDefaults()->synchronize(); }

void AppSettingsViewController::viewWillAppear(bool animated) {
    auto item = navigationItem();
    if (showDoneButton_)
        item->setRightBarButtonItem(
            UIBarButtonItem::initWithBarButtonSystemItemTargetAction(UIBarButtonSystemItemDone, shared_from_this(), "dismiss:"));
    else
        item->setRightBarButtonItem(nullptr);
    if (isViewLoaded()) tableView()->reloadData();
    UITableViewController::viewWillAppear(animated);
}

long AppSettingsViewController::numberOfSectionsInTableView(UITableView*) { return static_cast<long>(sections_.size()); }

long AppSettingsViewController::tableViewNumberOfRowsInSection(UITableView*, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return static_cast<long>(sections_[static_cast<size_t>(section)].entries.size());
}

std::string AppSettingsViewController::tableViewTitleForHeaderInSection(UITableView*, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return "";
    return sections_[static_cast<size_t>(section)].title;
}

std::string AppSettingsViewController::tableViewTitleForFooterInSection(UITableView*, long section) {
    if (section < 0 || section >= static_cast<long>(sections_.size())) return "";
    return sections_[static_cast<size_t>(section)].footer;
}

std::shared_ptr<UITableViewCell> AppSettingsViewController::tableViewCellForRowAtIndexPath(
    UITableView*, const std::shared_ptr<NSIndexPath>& indexPath) {
    const Entry* entry = entryAt(indexPath->section(), indexPath->row());
    auto cell = UITableViewCell::make(entry && entry->kind == Kind::TitleValue ? UITableViewCellStyleValue1 : UITableViewCellStyleDefault,
                                      "");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    if (!entry) return cell;
    cell->textLabel()->setText(entry->title);
    auto defaults = NSUserDefaults::standardUserDefaults();
    long tag = indexPath->section() * kTagsPerSection + indexPath->row();
    switch (entry->kind) {
        case Kind::Switch: {
            auto control = UISwitch::make();
            control->setOn(defaults->boolForKey(entry->key));
            control->setTag(tag);
            control->addTargetActionForControlEvents(shared_from_this(), "toggled:", UIControlEventValueChanged);
            cell->setAccessoryView(control);
            break;
        }
        case Kind::Slider: {
            // A slider row has no title: the slider takes the row's width.
            auto control = UISlider::make(CGRectMake(0, 0, entry->title.empty() ? 270 : 150, 23));
            control->setMinimumValue(entry->minimum);
            control->setMaximumValue(entry->maximum);
            control->setValue(numberOr(defaults->objectForKey(entry->key), entry->minimum));
            control->setTag(tag);
            control->addTargetActionForControlEvents(shared_from_this(), "slid:", UIControlEventValueChanged);
            cell->setAccessoryView(control);
            break;
        }
        case Kind::TitleValue: cell->detailTextLabel()->setText(NSString::textOf(defaults->objectForKey(entry->key))); break;
    }
    return cell;
}

void AppSettingsViewController::controlChanged(const id& control) {
    auto view = cast<UIControl>(control);
    if (!view) return;
    const Entry* entry = entryAt(view->tag() / kTagsPerSection, view->tag() % kTagsPerSection);
    if (!entry) return;
    id value;
    if (auto flip = cast<UISwitch>(control)) value = NSNumber::make(flip->isOn());
    else if (auto slider = cast<UISlider>(control)) value = NSNumber::make(slider->value());
    else return;
    std::string key = entry->key;
    NSUserDefaults::standardUserDefaults()->setObject(value, key);
    auto self = std::static_pointer_cast<AppSettingsViewController>(shared_from_this());
    auto post = [self, key, value] {
        NSNotificationCenter::defaultCenter()->postNotificationName(kAppSettingChanged, NSStr(key), NSDictionary::make({{key, value}}));
        // The rows show what the observers stored.
        if (self->isViewLoaded()) self->tableView()->reloadData();
    };
    if (NSThread::isMainThread()) post();
    else DispatchQueue::main()->async(post);
}

void AppSettingsViewController::doneTapped() {
    if (auto d = delegate()) d->settingsViewControllerDidEnd(this);
}

const NSObject::MethodTable* AppSettingsViewController::methodTable() const {
    static MethodTable table{nullptr,
                             {{"toggled:", [](NSObject* self, id control) {
                                   static_cast<AppSettingsViewController*>(self)->controlChanged(control);
                                   return id();
                               }},
                              {"slid:", [](NSObject* self, id control) {
                                   static_cast<AppSettingsViewController*>(self)->controlChanged(control);
                                   return id();
                               }},
                              {"dismiss:", [](NSObject* self, id) {
                                   static_cast<AppSettingsViewController*>(self)->doneTapped();
                                   return id();
                               }}}};
    return &table;
}
