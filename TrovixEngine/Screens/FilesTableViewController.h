#pragma once
// The Files tab: one screen per folder of the device, from "/" down to the folder looked at,
// each on the navigation stack of the tab. Every screen has its own serial queue "fileViewer"
// on which the screens it pushes are made.
#include <memory>
#include <string>
#include <vector>

#include "ContentTableViewController.h"
#include "DispatchQueue.h"

class FilesTableViewController : public ContentTableViewController {
public:
    // The root screen: the folder "/".
    void init() override;
    // The screen of that folder (the path is copied).
    virtual void initWithPath(const std::string& path);
    // Opens the start folder: the user default "lastPath" when it is not empty, else
    // "/var/mobile", with the screens of its parent folders beneath it.
    virtual void defaultOpenFileView();
    // Pushes one screen for every level of the path below the root, top level first, on top of
    // whatever the stack holds.
    virtual void buildViewControllerStackFromPath(const std::string& path);
    // Makes the screen of that folder on this screen's queue, then pushes it (animated) on the
    // main queue.
    virtual void openFileViewWithPath(const std::string& path);
    // Takes the folder in: its name becomes the title.
    virtual void openPath(const std::string& path);
    // Sets the file icon's name.
    void initHelper();

    const std::string& path() const { return path_; }
    const std::vector<std::string>& files() const { return files_; }
    std::shared_ptr<DispatchQueue> filesThread() const { return filesThread_; }
    const std::string& fileEmoji() const { return fileEmoji_; }

    static constexpr const char* kDefaultPath = "/var/mobile";
    static constexpr const char* kLastPathKey = "lastPath";

    std::string className() const override { return "FilesTableViewController"; }

private:
    std::string path_;
    std::vector<std::string> files_;
    std::shared_ptr<DispatchQueue> filesThread_;
    std::string fileEmoji_;
};
