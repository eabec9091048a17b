#pragma once
class NSFetchedResultsController;

// Told when the content of a fetched results controller changed; called on the thread of the
// controller's context.
class NSFetchedResultsControllerDelegate {
public:
    virtual ~NSFetchedResultsControllerDelegate() = default;
    virtual void controllerWillChangeContent(NSFetchedResultsController*) {}
    virtual void controllerDidChangeContent(NSFetchedResultsController*) {}
};
