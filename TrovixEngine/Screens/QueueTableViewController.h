#pragma once
// The Queue tab: every queued file, one section per queue type. The screen owns what all queue
// work shares: the serial queue "queueProcessing" (aimed at the high-priority global queue),
// the background Core Data helper used only on it, and the queueIsProcessing flag. Its tab's
// badge shows how many files are queued.
#include <memory>

#include "ContentTableViewController.h"
#include "DispatchQueue.h"

class QueueTableViewController : public ContentTableViewController {
public:
    void initWithStyle(UITableViewStyle style) override;
    // Queues the making of the background helper: a copy of the list helper, sections by
    // "QueueType"; then the badge.
    virtual void initCoreDataHelperBackground();
    // Sets the tab's badge from the number of queued files (none below 1). The count is read on
    // the queue; the badge is set on the main queue. Without force the badge changes only for a
    // count up to 10 or a multiple of 10.
    virtual void setTabbarBadge(bool force);

    bool queueIsProcessing() const { return queueIsProcessing_; }
    // Back to NO, it uncovers (on the main queue) the file lists covered while it was on.
    void setQueueIsProcessing(bool processing);
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground() const { return coreDataHelperBackground_; }
    void setCoreDataHelperBackground(std::shared_ptr<CoreDataHelper> helper) { coreDataHelperBackground_ = std::move(helper); }
    std::shared_ptr<DispatchQueue> queueProcessing() const { return queueProcessing_; }
    void setQueueProcessing(std::shared_ptr<DispatchQueue> queue) { queueProcessing_ = std::move(queue); }

    std::string className() const override { return "QueueTableViewController"; }

private:
    bool onQueue() const;
    void setTabbarBadgeOnQueue(bool force);

    bool queueIsProcessing_ = false;
    std::shared_ptr<CoreDataHelper> coreDataHelperBackground_;
    std::shared_ptr<DispatchQueue> queueProcessing_;
};
