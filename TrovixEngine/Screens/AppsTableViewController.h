#pragma once
// The Apps tab: the installed apps in which the catalogue holds audio files, in letter
// sections, with icon, name and file count. Searches start and end here: the first-search and
// incomplete-search prompts, the Refresh button's choice of search, the one-app search of a
// file list, the progress on the load screens and the summary. It keeps the search-completed
// flag file.
#include <cstdint>
#include <optional>
#include <string>

#include "DispatchQueue.h"
#include "GenericTableViewController.h"

class ContentTableViewController;
class FileSearch;
class TrovixApp;

class AppsTableViewController : public GenericTableViewController {
public:
    void init() override;
    // fileType = the main bundle's text for "audio" (the audio build's hook).
    void initHelper();
    void viewDidLoad() override;

    void loadTrovixFiles();
    void callPopUpStartFirstSearch();
    void callPopUpStartLastSearchIncomplete();
    void startFileSearchPopup();
    void alertViewDidDismissWithButtonIndex(UIAlertView* alertView, long buttonIndex) override;

    void startFileSearchWithDelete();
    void startFileSearchWithoutDelete();
    void startFileSearch(bool withDelete);
    // Starts a search unless one is running: with delete YES the search first deletes the app
    // records (all, or only bundleIdentifier's); NO is a partial search.
    virtual void startFileSearchForApp(bool withDelete, const std::optional<std::string>& bundleIdentifier);

    // The search's end selectors.
    virtual void fullFileSearchDidComplete();
    virtual void partialFileSearchDidComplete();
    virtual void singleAppFileSearchDidComplete(const std::string& bundleIdentifier);
    void fileSearchDidCompleteUsingAppId(bool full, const std::optional<std::string>& bundleIdentifier);
    // The summary text of the search that just ended.
    std::string summaryText(bool full, const std::optional<std::string>& bundleIdentifier);

    // Progress texts reach this screen's load screen and the open file list's.
    void addTextToLoadScreen(const std::string& text) override;

    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView* tableView,
                                                                    const std::shared_ptr<NSIndexPath>& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* tableView, const std::shared_ptr<NSIndexPath>& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(UITableView*, const std::shared_ptr<NSIndexPath>&) override { return true; }
    void tableViewCommitEditingStyleForRowAtIndexPath(UITableView* tableView, UITableViewCellEditingStyle style,
                                                      const std::shared_ptr<NSIndexPath>& indexPath) override;

    virtual int64_t totalTrovixFilesFound() const { return totalTrovixFilesFound_; }
    virtual void setTotalTrovixFilesFound(int64_t value) { totalTrovixFilesFound_ = value; }
    virtual int64_t totalTrovixAppsFound() const { return totalTrovixAppsFound_; }
    virtual void setTotalTrovixAppsFound(int64_t value) { totalTrovixAppsFound_ = value; }
    virtual int64_t totalAppsRemoved() const { return totalAppsRemoved_; }
    virtual void setTotalAppsRemoved(int64_t value) { totalAppsRemoved_ = value; }
    virtual std::shared_ptr<ContentTableViewController> contentTableViewController() const { return contentTableViewController_; }
    void setContentTableViewController(std::shared_ptr<ContentTableViewController> list) {
        contentTableViewController_ = std::move(list);
    }
    const std::string& fileType() const { return fileType_; }
    void setFileType(const std::string& type) { fileType_ = type; }
    std::shared_ptr<DispatchQueue> fileSearchQueue() const { return fileSearchQueue_; }
    void setFileSearchQueue(std::shared_ptr<DispatchQueue> queue) { fileSearchQueue_ = std::move(queue); }
    // The search of the last run (kept until the next one replaces it).
    std::shared_ptr<FileSearch> fileSearch() const { return fileSearch_; }
    bool searchIsRunning() const { return searchRunning_; }

    std::string className() const override { return "AppsTableViewController"; }

    static constexpr long kFirstSearchTag = 0;
    static constexpr long kIncompleteSearchTag = 1;
    static constexpr long kSearchTypeTag = 2;

    // The class's selectors; the audio build adds its hooks ("initHelper") to this table.
    static MethodTable& categoryMethods();

protected:
    static const MethodTable* appsTableViewControllerMethods();
    const MethodTable* methodTable() const override { return appsTableViewControllerMethods(); }

private:
    // The app record at a row of the list (nil without a list).
    std::shared_ptr<TrovixApp> appAtIndexPath(const std::shared_ptr<NSIndexPath>& indexPath);

    int64_t totalTrovixFilesFound_ = 0;
    std::shared_ptr<FileSearch> fileSearch_;
    int64_t totalTrovixAppsFound_ = 0;
    int64_t totalAppsRemoved_ = 0;
    std::shared_ptr<ContentTableViewController> contentTableViewController_;
    std::string fileType_;
    std::shared_ptr<DispatchQueue> fileSearchQueue_;
    bool searchRunning_ = false;
};
