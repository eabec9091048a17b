#pragma once
// How the to-one slots of a context's records point at another record of the same context: its
// entity and number. A record's own reference is shared by every slot that points at it, so the
// number a new record gets when it is saved reaches them all at once. References never leave
// their context; what leaves is an NSManagedObjectID.
#include "NSEntityDescription.h"

class ManagedObjectReference : public NSObject {
public:
    ManagedObjectReference(NSEntityDescription* entity, long long pk) : entity(entity), pk(pk) {}

    NSEntityDescription* entity;
    long long pk;   // negative while the record is not saved

    std::string className() const override { return "ManagedObjectReference"; }
    bool isEqual(const NSObject* other) const override {
        auto o = dynamic_cast<const ManagedObjectReference*>(other);
        return o && (o == this || (o->pk == pk && o->entity->rootEntity() == entity->rootEntity()));
    }
    size_t hash() const override { return std::hash<long long>()(pk) ^ std::hash<const void*>()(entity->rootEntity()); }
};
