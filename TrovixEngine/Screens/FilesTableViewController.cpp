#include "FilesTableViewController.h"

#include "NSString.h"
#include "NSUserDefaults.h"
#include "UINavigationController.h"

void FilesTableViewController::init() { initWithPath("/"); }

void FilesTableViewController::initWithPath(const std::string& path) {
    path_ = path;
    filesThread_ = DispatchQueue::createSerial("fileViewer");
    GenericTableViewController::initWithStyle(UITableViewStylePlain);
    setCoreDataHelper(nullptr);
    openPath(path_);
    initHelper();
}

void FilesTableViewController::initHelper() { fileEmoji_ = "1019-music-note-2-selected"; }

void FilesTableViewController::openPath(const std::string& path) {
    std::string name = NSString::lastPathComponent(path);
    setTitle(name.empty() ? "/" : name);
    // The folder's entries are not read yet: the screen lists nothing.
    files_.clear();
    sections_.clear();
    sectionsSorted_.clear();
}

void FilesTableViewController::defaultOpenFileView() {
    std::string path = NSUserDefaults::standardUserDefaults()->stringForKey(kLastPathKey);
    if (path.empty()) path = kDefaultPath;
    buildViewControllerStackFromPath(path);
}

void FilesTableViewController::buildViewControllerStackFromPath(const std::string& path) {
    if (path.size() <= 1) return;
    buildViewControllerStackFromPath(NSString::stringByDeletingLastPathComponent(path));
    openFileViewWithPath(path);
}

void FilesTableViewController::openFileViewWithPath(const std::string& path) {
    auto self = this->self<FilesTableViewController>();
    filesThread_->async([self, path] {
        auto screen = std::make_shared<FilesTableViewController>();
        screen->initWithPath(path);
        DispatchQueue::main()->async([self, screen] {
            if (auto navigation = self->navigationController()) navigation->pushViewControllerAnimated(screen, true);
        });
    });
}
