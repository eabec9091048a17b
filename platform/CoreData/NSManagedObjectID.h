#pragma once
// The identity of a record: its entity, the store it lives in and its number there. An id is
// immutable and is what crosses threads; a record inserted and not yet saved has a temporary
// id, replaced by a permanent one when it is saved.
#include <string>

#include "NSObject.h"

class NSEntityDescription;

class NSManagedObjectID : public NSObject {
public:
    // storeKey identifies the store (a coordinator's open store); pk > 0 is permanent, a
    // negative number temporary.
    NSManagedObjectID(NSEntityDescription* entity, const void* storeKey, long long pk)
        : entity_(entity), store_(storeKey), pk_(pk) {}

    NSEntityDescription* entity() const { return entity_; }
    const void* storeKey() const { return store_; }
    long long primaryKey() const { return pk_; }
    bool isTemporaryID() const { return pk_ < 0; }
    // "x-coredata://<store>/<Entity>/p<n>" (temporary: "t<n>").
    std::string URIRepresentation() const;

    std::string className() const override { return "NSManagedObjectID"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;
    size_t hash() const override;

private:
    NSEntityDescription* entity_;
    const void* store_;
    long long pk_;
};
