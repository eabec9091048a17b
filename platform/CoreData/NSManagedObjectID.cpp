/*
 * Turns a record's identity into text, equality and a hash. Equality and hash both use the number,
 * the store key and the root entity, so ids made through a parent and a child entity match when
 * they name the same row.
 */
#include "NSManagedObjectID.h"

#include <cstdio>

#include "NSEntityDescription.h"

std::string NSManagedObjectID::URIRepresentation() const {
    char store[32];
    std::snprintf(store, sizeof store, "%p", store_);
    std::string uri = "x-coredata://";
    uri += store;
    uri += "/";
    uri += entity_ ? entity_->name() : "?";
    uri += pk_ < 0 ? "/t" : "/p";
    // The letter carries the sign: -7 is written t7, and 7 is written p7.
    uri += std::to_string(pk_ < 0 ? -pk_ : pk_);
    return uri;
}

std::string NSManagedObjectID::description() const {
    std::string text = "<";
    text += URIRepresentation();
    text += ">";
    return text;
}

bool NSManagedObjectID::isEqual(const NSObject* other) const {
    auto o = dynamic_cast<const NSManagedObjectID*>(other);
    if (!o) return false;
    if (o == this) return true;
    if (o->pk_ != pk_ || o->store_ != store_) return false;
    if (!entity_ || !o->entity_) return entity_ == o->entity_;
    return entity_->rootEntity() == o->entity_->rootEntity();
}

size_t NSManagedObjectID::hash() const {
    size_t h = std::hash<long long>()(pk_);
    h ^= std::hash<const void*>()(store_) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    if (entity_) h ^= std::hash<const void*>()(entity_->rootEntity()) + (h << 6);
    return h;
}
