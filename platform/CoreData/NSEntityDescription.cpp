/*
 * Looks entities up by name from context to coordinator to model, and answers questions about
 * parents and properties. The latter rest on links and an index that start empty: until the model
 * is finished, an entity is a kind of itself alone and has no property to find.
 */
#include "NSEntityDescription.h"

#include "NSManagedObjectContext.h"
#include "NSManagedObjectModel.h"
#include "NSPersistentStoreCoordinator.h"

std::shared_ptr<NSEntityDescription> NSEntityDescription::entityForNameInManagedObjectContext(
    const std::string& name, const std::shared_ptr<NSManagedObjectContext>& context) {
    if (!context) return nullptr;
    auto coordinator = context->persistentStoreCoordinator();
    if (!coordinator || !coordinator->managedObjectModel()) return nullptr;
    return coordinator->managedObjectModel()->entityForName(name);
}

std::shared_ptr<NSManagedObject> NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(
    const std::string& name, const std::shared_ptr<NSManagedObjectContext>& context) {
    // Raises, where the lookup above answers nil, because the context is dereferenced next.
    if (!context)
        NSException::raise(NSInvalidArgumentException, "+insertNewObjectForEntityForName:inManagedObjectContext: without a context");
    return context->insertNewObjectForEntityForName(name);
}

bool NSEntityDescription::isKindOfEntity(const NSEntityDescription* other) const {
    for (const NSEntityDescription* e = this; e; e = e->super_)
        if (e == other) return true;
    return false;
}

const NSEntityDescription::Property* NSEntityDescription::propertyNamed(const std::string& name) const {
    auto it = propertyIndex_.find(name);
    // Points into properties_, so it holds while that vector stays unchanged.
    return it == propertyIndex_.end() ? nullptr : &properties_[it->second];
}
