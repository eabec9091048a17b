#pragma once
// The one way into the catalogue store: the model, the coordinator with the opened store, a
// context of this helper's own and a sorted, sectioned list of one entity for a table screen.
// The shared helper is made at start-up; every other helper is a copy of it (or of a copy),
// sharing its store and model with a context and a list of its own. A helper and its context
// and list are used on one thread or serial queue, its owner's.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreData.h"
#include "NSURL.h"
#include "UIAlertView.h"

class CoreDataHelper : public NSObject, public UIAlertViewDelegate {
public:
    // init: every field empty; nothing is opened.
    CoreDataHelper() = default;
    static std::shared_ptr<CoreDataHelper> make() { return std::make_shared<CoreDataHelper>(); }

    // directoryPath = file://localhost<user Library folder>/Caches/<bundle identifier>/; the
    // folder is not created here.
    void setInitialDirectoryPath();
    // A new helper on the same store and model (opened on this one first when need be), with
    // this one's directory, entity name, sort pairs, section key path and list delegate; no
    // predicate, no context, no list of its own yet.
    std::shared_ptr<CoreDataHelper> copy();

    // Made on first use (see the fields below); nil where the text says so.
    std::shared_ptr<NSManagedObjectModel> managedObjectModel();
    // Nil when the store folder is not set (an alert says so). A store that cannot be read is
    // deleted and made anew (an alert follows 2.0 s later); a store that cannot be opened even
    // so, or cannot be reached at all, ends the process.
    std::shared_ptr<NSPersistentStoreCoordinator> persistentStoreCoordinator();
    // Nil when there is no coordinator.
    std::shared_ptr<NSManagedObjectContext> managedObjectContext();
    // Nil without a context or without an entity name ("entityName is null!").
    std::shared_ptr<NSFetchedResultsController> fetchedResultsController();

    // The store-recovery alert.
    void showCoreDataError();
    // Merges another context's save (same coordinator, not this helper's context) into this
    // helper's context on the main thread, and returns after the merge. Nothing registers it.
    void _mocDidSaveNotification(const std::shared_ptr<NSNotification>& notification);

    // Fields: plain reads and writes.
    void setManagedObjectModel(std::shared_ptr<NSManagedObjectModel> model) { managedObjectModel_ = std::move(model); }
    void setManagedObjectContext(std::shared_ptr<NSManagedObjectContext> context) { managedObjectContext_ = std::move(context); }
    void setPersistentStoreCoordinator(std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
        persistentStoreCoordinator_ = std::move(coordinator);
    }
    void setFetchedResultsController(std::shared_ptr<NSFetchedResultsController> controller) {
        fetchedResultsController_ = std::move(controller);
    }
    // "" means none.
    const std::string& entityName() const { return entityName_; }
    void setEntityName(const std::string& name) { entityName_ = name; }
    // Pairs of a key path and a comparison selector name, e.g. {"appName", "localizedCaseInsensitiveCompare:"}.
    using SortPairs = std::vector<std::pair<std::string, std::string>>;
    const SortPairs& sortKeyNamesAndSorters() const { return sortKeyNamesAndSorters_; }
    void setSortKeyNamesAndSorters(SortPairs pairs) { sortKeyNamesAndSorters_ = std::move(pairs); }
    const std::shared_ptr<NSPredicate>& predicate() const { return predicate_; }
    void setPredicate(std::shared_ptr<NSPredicate> predicate) { predicate_ = std::move(predicate); }
    // "" means no sections.
    const std::string& sectionNameKeyPath() const { return sectionNameKeyPath_; }
    void setSectionNameKeyPath(const std::string& keyPath) { sectionNameKeyPath_ = keyPath; }
    // Held weakly: the screens that are list delegates own their helpers.
    std::shared_ptr<NSFetchedResultsControllerDelegate> fetchedResultsControllerDelegate() const {
        return fetchedResultsControllerDelegate_.lock();
    }
    void setFetchedResultsControllerDelegate(const std::shared_ptr<NSFetchedResultsControllerDelegate>& delegate) {
        fetchedResultsControllerDelegate_ = delegate;
    }
    const std::shared_ptr<NSURL>& directoryPath() const { return directoryPath_; }
    void setDirectoryPath(std::shared_ptr<NSURL> url) { directoryPath_ = std::move(url); }

    // The store file's name for a bundle name: "+" trimmed from both ends, then ".sqldata".
    static std::string storeFileNameForBundleName(const std::string& bundleName);
    // The store file's URL in directoryPath (nil when it is not set).
    std::shared_ptr<NSURL> storeURL() const;

    // How the process ends when the store cannot be used: the handler gets the message
    // (default: the message on standard error, then exit with status 1). Tests replace it.
    using TerminationHandler = std::function<void(const std::string& message)>;
    static void setTerminationHandler(TerminationHandler handler);

    std::string className() const override { return "CoreDataHelper"; }

protected:
    const MethodTable* methodTable() const override;

private:
    void showAlert(const std::string& message);
    void terminate(const std::string& message);

    std::shared_ptr<NSManagedObjectModel> managedObjectModel_;
    std::shared_ptr<NSManagedObjectContext> managedObjectContext_;
    std::shared_ptr<NSPersistentStoreCoordinator> persistentStoreCoordinator_;
    std::shared_ptr<NSFetchedResultsController> fetchedResultsController_;
    std::string entityName_;
    SortPairs sortKeyNamesAndSorters_;
    std::shared_ptr<NSPredicate> predicate_;
    std::string sectionNameKeyPath_;
    std::weak_ptr<NSFetchedResultsControllerDelegate> fetchedResultsControllerDelegate_;
    std::shared_ptr<NSURL> directoryPath_;
};
