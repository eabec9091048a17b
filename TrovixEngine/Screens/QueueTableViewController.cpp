#include "QueueTableViewController.h"

#include "DispatchQueue.h"
#include "NSBundle.h"
#include "NSLog.h"
#include "NSManagedObjectContext.h"
#include "NSNotificationCenter.h"
#include "NSString.h"
#include "NSThread.h"
#include "UINavigationController.h"

namespace {
std::string mainBundleText(const std::string& key) {
    auto bundle = NSBundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(key, "", "") : key;
}
}  // namespace

void QueueTableViewController::initWithStyle(UITableViewStyle style) {
    GenericTableViewController::initWithStyle(style);
    if (auto helper = coreDataHelper()) helper->setSectionNameKeyPath("QueueType");
    setTitle(mainBundleText("Queue"));
    queueProcessing_ = DispatchQueue::createSerial("queueProcessing");
    queueProcessing_->setTarget(DispatchQueue::global(DispatchQueue::Priority::High));
    queueIsProcessing_ = false;
    std::weak_ptr<QueueTableViewController> weak = self<QueueTableViewController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        shared_from_this(),
        [weak](const std::shared_ptr<NSNotification>& note) {
            if (auto screen = weak.lock()) screen->refreshData(note);
        },
        NSManagedObjectContextDidSaveNotification);
}

void QueueTableViewController::initCoreDataHelperBackground() {
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self] {
        auto helper = self->coreDataHelper();
        self->coreDataHelperBackground_ = helper ? helper->copy() : nullptr;
        if (self->coreDataHelperBackground_) self->coreDataHelperBackground_->setSectionNameKeyPath("QueueType");
        self->setTabbarBadge(true);
    });
}

bool QueueTableViewController::onQueue() const {
    return queueProcessing_ && DispatchQueue::currentLabel() == queueProcessing_->label() && !NSThread::isMainThread();
}

void QueueTableViewController::setTabbarBadge(bool force) {
    // The background helper belongs to the queue: a call from elsewhere (start-up calls from
    // the main thread) reads it there, after whatever the queue holds already.
    if (onQueue()) {
        setTabbarBadgeOnQueue(force);
        return;
    }
    if (!queueProcessing_) return;
    auto self = this->self<QueueTableViewController>();
    queueProcessing_->async([self, force] { self->setTabbarBadgeOnQueue(force); });
}

void QueueTableViewController::setTabbarBadgeOnQueue(bool force) {
    auto helper = coreDataHelperBackground_;
    auto list = helper ? helper->fetchedResultsController() : nullptr;
    int32_t count = list ? static_cast<int32_t>(list->fetchedObjects().size()) : 0;
    if (!force && count > 10 && count % 10 != 0) return;
    auto self = this->self<QueueTableViewController>();
    DispatchQueue::main()->async([self, count] {
        auto navigation = self->navigationController();
        if (!navigation) return;
        if (count < 1) navigation->tabBarItem()->setBadgeValue(std::nullopt);
        else navigation->tabBarItem()->setBadgeValue(NSString::stringWithFormat("%i", count));
    });
}

void QueueTableViewController::setQueueIsProcessing(bool processing) {
    queueIsProcessing_ = processing;
    if (!processing) DispatchQueue::main()->async([] { ContentTableViewController::queueProcessingEnded(); });
}

// Stand-ins until the add batch and the removal are built: the hand-over is logged and the load
// screens are taken down, so that no list stays covered.
void QueueTableViewController::addAudioFilesToQueueCallBack(std::shared_ptr<NSArray> items, int queueType,
                                                            std::shared_ptr<ContentTableViewController> callBack) {
    NSLog("Queue: %lu files handed over for queue type %i", static_cast<unsigned long>(items ? items->count() : 0), queueType);
    for (const auto& item : items ? items->items() : std::vector<id>{}) NSLog("Queue: %@", item);
    auto self = this->self<QueueTableViewController>();
    DispatchQueue::main()->async([self, callBack] {
        self->removeLoadScreen();
        if (callBack) callBack->removeLoadScreen();
    });
}

void QueueTableViewController::removeSelectedTrovixFilesFromQueue() {
    NSLog("Queue: removing %lu selected files is not possible yet",
          static_cast<unsigned long>(tableView()->indexPathsForSelectedRows().size()));
}
