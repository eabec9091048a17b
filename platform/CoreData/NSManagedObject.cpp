/*
 * Gives key-value access to one record, whose values sit in an array indexed by each property's
 * slot and are read in when a fault fires. setValueForKey wraps an attribute write in
 * willChangeValueForKey and didChangeValueForKey, which tell the context's state about it.
 * Relationships go through that state: a to-one slot holds a reference to be resolved, and a
 * to-many is collected by the context. A detached record, or one whose context is gone, still
 * takes attribute values, but its relationships read as empty.
 */
#include "NSManagedObject.h"

#include "NSArray.h"
#include "NSData.h"
#include "NSDate.h"
#include "NSManagedObjectContextState.h"
#include "ManagedObjectReference.h"
#include "NSManagedObjectID.h"
#include "NSNull.h"

const std::shared_ptr<ManagedObjectReference>& NSManagedObject::reference() {
    if (!reference_) reference_ = std::make_shared<ManagedObjectReference>(entity_, pk_);
    return reference_;
}

// Created on first need. Readers test extra_ for null instead of calling this, so merely looking
// at a record allocates nothing.
NSManagedObject::Extra& NSManagedObject::extra() {
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
}

NSManagedObject::NSManagedObject() = default;

// The registry holds plain pointers, so a dying record must take its own out. The entry is erased
// only if it points at this object, because another object may be registered under the same key by
// then.
NSManagedObject::~NSManagedObject() {
    if (!(flags_ & kRegistered) || (flags_ & kDetached)) return;
    if (auto context = context_.lock()) {
        auto& registry = context->state().registry;
        auto it = registry.find(NSManagedObjectContext::State::keyOf(*this));
        if (it != registry.end() && it->second == this) registry.erase(it);
    }
}

NSManagedObject::MethodTable& NSManagedObject::managedObjectMethodTable() {
    // A local static is built on the first call, so the table can be filled from static
    // initialisers in other source files whatever their order.
    static MethodTable table;
    return table;
}

std::shared_ptr<NSManagedObjectID> NSManagedObject::objectID() const {
    return std::make_shared<NSManagedObjectID>(entity_, storeKey_, pk_);
}

std::shared_ptr<NSManagedObjectContext> NSManagedObject::managedObjectContext() const {
    if (flags_ & kDetached) return nullptr;
    return context_.lock();
}

std::string NSManagedObject::className() const { return entity_ ? entity_->managedObjectClassName() : "NSManagedObject"; }

std::string NSManagedObject::description() const {
    std::string text = std::string("<") + className() + ": " + (entity_ ? entity_->name() : "?") + " ";
    // A temporary number -3 prints as t3 and a stored number 12 as p12.
    text += pk_ < 0 ? "t" : "p";
    text += std::to_string(pk_ < 0 ? -pk_ : pk_);
    if (flags_ & kFault) text += " fault";
    return text + ">";
}

// Raises for an unknown key, so callers can use the reference without a check.
const NSEntityDescription::Property& NSManagedObject::property(const std::string& key) const {
    const NSEntityDescription::Property* p = entity_ ? entity_->propertyNamed(key) : nullptr;
    if (!p)
        NSException::raise(NSUndefinedKeyException, "[<" + className() + "> valueForUndefinedKey:]: the entity " +
                                                        (entity_ ? entity_->name() : std::string("?")) +
                                                        " is not key value coding-compliant for the key \"" + key + "\".");
    return *p;
}

void NSManagedObject::fireFault() {
    if (!(flags_ & kFault)) return;
    auto context = context_.lock();
    if (!context || (flags_ & kDetached)) {
        // Nothing can be read any more: the record stays without values.
        flags_ &= static_cast<uint32_t>(~kFault);
        // Gives each property an empty slot, so later reads find nil. With the fault flag cleared,
        // this is not tried again.
        if (!values_ && entity_) values_.reset(new id[entity_->properties().size()]);
        return;
    }
    context->state().fire(*this);
}

void NSManagedObject::willAccessValueForKey(const std::string&) { fireFault(); }
void NSManagedObject::didAccessValueForKey(const std::string&) {}

void NSManagedObject::willChangeValueForKey(const std::string&) {
    // The values are read in first, so that prepareChange is handed a complete record.
    fireFault();
    if (auto context = context_.lock(); context && !(flags_ & kDetached)) context->state().prepareChange(*this);
}

void NSManagedObject::didChangeValueForKey(const std::string&) {
    if (auto context = context_.lock(); context && !(flags_ & kDetached)) context->state().markUpdated(*this);
}

// The key is looked up before the fault fires, so an unknown key raises without reading the store.
id NSManagedObject::primitiveValueForKey(const std::string& key) {
    const auto& p = property(key);
    fireFault();
    if (!values_) return nullptr;
    if (p.isToMany()) {
        auto context = context_.lock();
        std::vector<id> items;
        if (context && !(flags_ & kDetached))
            for (auto& m : context->state().members(*this, p)) items.push_back(m);
        return NSArray::make(std::move(items));
    }
    if (p.isToOne()) {
        auto context = context_.lock();
        if (!context || (flags_ & kDetached) || !values_[p.slot]) return nullptr;
        return context->state().resolve(values_[p.slot]);
    }
    return values_[p.slot];
}

namespace {
bool acceptable(NSAttributeType type, const id& value) {
    // Nil suits each attribute type, which is how an attribute is cleared.
    if (!value) return true;
    switch (type) {
    case NSAttributeType::Integer16:
    case NSAttributeType::Integer32:
    case NSAttributeType::Integer64:
    case NSAttributeType::Double:
    case NSAttributeType::Float:
    case NSAttributeType::Boolean: return cast<NSNumber>(value) != nullptr;
    case NSAttributeType::String: return cast<NSString>(value) != nullptr;
    case NSAttributeType::Date: return cast<NSDate>(value) != nullptr;
    case NSAttributeType::Binary: return cast<NSData>(value) != nullptr;
    }
    return false;
}
const char* typeText(NSAttributeType type) {
    switch (type) {
    case NSAttributeType::String: return "NSString";
    case NSAttributeType::Date: return "NSDate";
    case NSAttributeType::Binary: return "NSData";
    // Covers the six number types, booleans included, that acceptable also treats as one kind.
    default: return "NSNumber";
    }
}
}  // namespace

void NSManagedObject::setPrimitiveValueForKey(id value, const std::string& key) {
    const auto& p = property(key);
    fireFault();
    auto context = context_.lock();
    bool attached = context && !(flags_ & kDetached);
    if (p.attribute) {
        // Checked before prepareChange, so a refused value leaves the slot and the change tracking
        // as they were.
        if (!acceptable(p.attribute->attributeType(), value))
            NSException::raise(NSInvalidArgumentException, "Unacceptable type of value for attribute: property = \"" + key +
                                                               "\"; desired type = " + typeText(p.attribute->attributeType()) +
                                                               "; given type = " + (value ? value->className() : "nil") + ".");
        // Must come before the slot is overwritten. Through setValueForKey this is the second call
        // for the same change, after the one in willChangeValueForKey, so prepareChange has to
        // accept repeats.
        if (attached) context->state().prepareChange(*this);
        if (!values_) values_.reset(new id[entity_->properties().size()]);
        values_[p.slot] = std::move(value);
        return;
    }
    // Relationships are kept through the context, so without one the value is ignored.
    if (!attached) return;
    if (p.isToOne()) {
        auto destination = cast<NSManagedObject>(value);
        if (value && !destination)
            NSException::raise(NSInvalidArgumentException, "The relationship " + key + " takes a record, not " + value->className());
        context->state().setToOne(*this, p, destination, false);
        return;
    }
    // Nil, or a value that is not an array, leaves the list empty and so clears the relationship.
    // Items that are not records are skipped.
    auto list = cast<NSArray>(value);
    std::vector<std::shared_ptr<NSManagedObject>> objects;
    if (list)
        for (auto& item : *list)
            if (auto o = cast<NSManagedObject>(item)) objects.push_back(o);
    setObjectsForToManyKey(objects, key);
}

id NSManagedObject::valueForKey(const std::string& key) {
    const NSEntityDescription::Property* p = entity_ ? entity_->propertyNamed(key) : nullptr;
    if (!p) {
        // A key that is no property may still name a method, which is how derived keys get their
        // value.
        if (respondsToSelector(key)) return performSelector(key);
        property(key);   // raises
        return nullptr;
    }
    willAccessValueForKey(key);
    id value = primitiveValueForKey(key);
    didAccessValueForKey(key);
    return value;
}

// Chooses by kind of property. A to-one is handed to the context's setToOne, a to-many is applied
// as differences by setObjectsForToManyKey, and only an attribute is written between the will and
// did calls.
void NSManagedObject::setValueForKey(id value, const std::string& key) {
    const auto& p = property(key);
    if (p.isToOne()) {
        auto destination = cast<NSManagedObject>(value);
        if (value && !destination)
            NSException::raise(NSInvalidArgumentException, "The relationship " + key + " takes a record, not " + value->className());
        fireFault();
        auto context = context_.lock();
        if (!context || (flags_ & kDetached)) return;
        context->state().setToOne(*this, p, destination, true);
        return;
    }
    if (p.isToMany()) {
        setPrimitiveValueForKey(std::move(value), key);
        return;
    }
    willChangeValueForKey(key);
    setPrimitiveValueForKey(std::move(value), key);
    didChangeValueForKey(key);
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObject::objectsForToManyKey(const std::string& key) {
    const auto& p = property(key);
    if (!p.isToMany()) NSException::raise(NSInvalidArgumentException, key + " is not a to-many relationship");
    willAccessValueForKey(key);
    auto context = context_.lock();
    if (!context || (flags_ & kDetached)) return {};
    return context->state().members(*this, p);
}

// Asks the context for the number alone, without building the list of records.
size_t NSManagedObject::countForToManyKey(const std::string& key) {
    const auto& p = property(key);
    if (!p.isToMany()) NSException::raise(NSInvalidArgumentException, key + " is not a to-many relationship");
    fireFault();
    auto context = context_.lock();
    if (!context || (flags_ & kDetached)) return 0;
    return context->state().memberCount(*this, p);
}

// A to-many is changed from its other side, by pointing the added record's inverse to-one here.
// Adding a book to an author's books sets the book's author, which also takes it from an earlier
// author. The model must therefore declare an inverse, and it must be a to-one.
void NSManagedObject::addObjectForToManyKey(const std::shared_ptr<NSManagedObject>& object, const std::string& key) {
    const auto& p = property(key);
    if (!p.isToMany()) NSException::raise(NSInvalidArgumentException, key + " is not a to-many relationship");
    if (!object) return;
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    object->setValueForKey(shared_from_this(), inverse->name());
}

void NSManagedObject::removeObjectForToManyKey(const std::shared_ptr<NSManagedObject>& object, const std::string& key) {
    const auto& p = property(key);
    if (!p.isToMany()) NSException::raise(NSInvalidArgumentException, key + " is not a to-many relationship");
    if (!object) return;
    NSRelationshipDescription* inverse = p.relationship->inverseRelationship();
    auto current = cast<NSManagedObject>(object->valueForKey(inverse->name()));
    // Cleared only while the record still points here; otherwise removing it would cut its link to
    // another owner.
    if (current.get() == this) object->setValueForKey(nullptr, inverse->name());
}

// Applies only the differences, so records that stay are not marked as changed. With current
// members a and b and new objects b and c, a is removed, c is added and b is left alone. The loops
// use a copy of the members, which the edits do not disturb.
void NSManagedObject::setObjectsForToManyKey(const std::vector<std::shared_ptr<NSManagedObject>>& objects, const std::string& key) {
    auto current = objectsForToManyKey(key);
    for (auto& c : current) {
        bool kept = false;
        for (auto& o : objects) kept = kept || o == c;
        if (!kept) removeObjectForToManyKey(c, key);
    }
    for (auto& o : objects) {
        bool had = false;
        for (auto& c : current) had = had || o == c;
        if (!had) addObjectForToManyKey(o, key);
    }
}

namespace {
// A slot's value as the platform shows it: a reference to another record as that record's id.
id shown(const id& value, const void* store) {
    // For nil the cast gives null, and the value passes through unchanged.
    if (auto ref = dynamic_cast<const ManagedObjectReference*>(value.get()))
        return std::make_shared<NSManagedObjectID>(ref->entity, store, ref->pk);
    return value;
}
}  // namespace

std::shared_ptr<NSDictionary> NSManagedObject::committedValuesForKeys() const {
    auto out = NSDictionary::make();
    if (!entity_ || !values_) return out;
    // A committed copy exists only once a change has been prepared; without it the current values
    // are the committed ones. No fault is fired, so a record not yet read gives an empty
    // dictionary.
    const id* source = (extra_ && extra_->committed) ? extra_->committed.get() : values_.get();
    for (const auto& p : entity_->properties())
        if (!p.isToMany()) out->setObject(shown(source[p.slot], storeKey_), p.name);
    return out;
}

// An inserted record reports every value that is set; others report what differs from the
// committed copy. A title changed from A to B gives B, one cleared to nil gives NSNull, and one
// changed to B and back to A is left out.
std::shared_ptr<NSDictionary> NSManagedObject::changedValues() const {
    auto out = NSDictionary::make();
    if (!entity_ || !values_) return out;
    bool inserted = flags_ & kInserted;
    for (const auto& p : entity_->properties()) {
        if (p.isToMany()) continue;
        const id& now = values_[p.slot];
        if (inserted) {
            if (now) out->setObject(shown(now, storeKey_), p.name);
            continue;
        }
        if (!extra_ || !extra_->committed) continue;
        const id& then = extra_->committed[p.slot];
        bool same = now == then || (now && then && now->isEqual(then.get()));
        if (!same) out->setObject(now ? shown(now, storeKey_) : id(NSNull::null()), p.name);
    }
    return out;
}

// ---- helpers of the generated accessors ----

std::optional<std::string> NSManagedObject::textForKey(const std::string& key) {
    // A value that is nil or not text gives nullopt, which keeps a missing text distinct from an
    // empty one.
    auto text = cast<NSString>(valueForKey(key));
    if (!text) return std::nullopt;
    return text->string();
}

void NSManagedObject::setTextForKey(const std::optional<std::string>& text, const std::string& key) {
    setValueForKey(text ? id(NSStr(*text)) : id(), key);
}

std::shared_ptr<NSNumber> NSManagedObject::numberForKey(const std::string& key) { return cast<NSNumber>(valueForKey(key)); }

void NSManagedObject::setNumberForKey(const std::shared_ptr<NSNumber>& number, const std::string& key) {
    setValueForKey(number, key);
}

std::shared_ptr<NSManagedObject> NSManagedObject::objectForKey(const std::string& key) {
    // Gives null when the value is nil or not a record, as for a to-many key, whose value is an
    // array.
    return cast<NSManagedObject>(valueForKey(key));
}
