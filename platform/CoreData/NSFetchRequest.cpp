/*
 * Holds the parts of a fetch request that need other classes' definitions: taking over an entity's
 * name, and the text form.
 */
#include "NSFetchRequest.h"

#include "NSEntityDescription.h"
#include "NSPredicate.h"
#include "NSSortDescriptor.h"

void NSFetchRequest::setEntity(const std::shared_ptr<NSEntityDescription>& entity) {
    entity_ = entity;
    // A null entity clears entity_ but keeps the earlier name, which description goes on showing.
    if (entity) entityName_ = entity->name();
}

std::string NSFetchRequest::description() const {
    std::string out = "<NSFetchRequest: entity: " + entityName_;
    if (predicate_) out += "; predicate: (" + predicate_->predicateFormat() + ")";
    if (!sort_.empty()) {
        out += "; sortDescriptors: (";
        for (size_t i = 0; i < sort_.size(); ++i) out += (i ? ", " : "") + sort_[i]->description();
        out += ")";
    }
    out += "; batch size: " + std::to_string(batchSize_) + ">";
    return out;
}
