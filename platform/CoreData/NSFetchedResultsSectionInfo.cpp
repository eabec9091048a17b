/*
 * Reads a section's records through its controller when asked, giving none once the controller is
 * gone.
 */
#include "NSFetchedResultsSectionInfo.h"

#include "NSFetchedResultsController.h"
#include "NSManagedObject.h"

std::vector<std::shared_ptr<NSManagedObject>> NSFetchedResultsSectionInfo::objects() const {
    auto controller = controller_.lock();
    if (!controller) return {};
    return controller->objectsInSection(section_);
}
