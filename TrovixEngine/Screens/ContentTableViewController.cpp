#include "ContentTableViewController.h"

#include <algorithm>

#include "NSString.h"
#include "TrovixFile.h"

void ContentTableViewController::initWithTrovixApp(const std::shared_ptr<TrovixApp>& app) {
    // The app is in place before the view loads (which the style's initialisation may do).
    trovixApp_ = app;
    GenericTableViewController::initWithStyle(UITableViewStylePlain);
}

void ContentTableViewController::viewDidLoad() {
    GenericTableViewController::viewDidLoad();
    if (trovixApp_) {
        setTitle(trovixApp_->appName().value_or(""));
        if (!coreDataHelper()) updateSectionsArray();
    }
}

void ContentTableViewController::updateSectionsArray() {
    sections_.clear();
    if (trovixApp_)
        for (const auto& file : trovixApp_->trovixFiles())
            if (file) updateSectionsArray(file->fileName());
    sectionsSorted_.clear();
    for (const auto& [key, count] : sections_) sectionsSorted_.push_back(key);
    std::stable_sort(sectionsSorted_.begin(), sectionsSorted_.end(),
                     [](const std::string& a, const std::string& b) { return NSString::caseInsensitiveCompare(a, b) < 0; });
}

void ContentTableViewController::updateSectionsArray(const std::optional<std::string>& name) {
    if (!name || name->empty()) return;
    std::string first = NSString::firstCodePoint(*name);
    std::string key = charIsNum(first) ? "#" : NSString::uppercaseString(first);
    ++sections_[key];
}

// Nothing plays on a list yet: there is no player to pause or stop.
void ContentTableViewController::pauseActiveSoundFile() {}
void ContentTableViewController::stopSoundFile() {}
