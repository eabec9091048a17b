/*
 * Holds a process-wide table of model builders, finds the one a model resource names, and links a
 * model's entities into the layout the store uses. The linking runs in passes that build on one
 * another: parents, then roots and tables, families, properties with their slots, inverses, and
 * last the version hash. Entities are owned by the model's list, and the links between them are
 * raw pointers into it. A model that does not fit raises NSInvalidArgumentException.
 */
#include "NSManagedObjectModel.h"

#include <map>
#include <mutex>

#include "NSBundle.h"
#include "NSDictionary.h"
#include "NSFileManager.h"
#include "NSString.h"
#include "NSURL.h"

namespace {
// The mutex and the table are function-local statics, made on first use, so a model can be
// registered from another file's static initialiser whatever order those run in.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, NSManagedObjectModel::Builder>& registry() {
    static std::map<std::string, NSManagedObjectModel::Builder> builders;
    return builders;
}


// "Z" ENTITY "_" PROPERTY, upper-cased: unique in the table, as properties are per entity.
std::string columnName(const std::string& entity, const std::string& property) {
    std::string out;
    out.reserve(entity.size() + property.size() + 2);
    out.push_back('Z');
    // Just the letters a to z are raised, whatever the locale; other bytes pass unchanged. Entity
    // Note with property title gives ZNOTE_TITLE.
    for (char c : entity) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    out.push_back('_');
    for (char c : property) out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return out;
}

// These words go into the text that the version hash is taken from, so rewording one changes the
// hash of models that use that type.
const char* typeName(NSAttributeType type) {
    switch (type) {
    case NSAttributeType::Integer16: return "int16";
    case NSAttributeType::Integer32: return "int32";
    case NSAttributeType::Integer64: return "int64";
    case NSAttributeType::Double: return "double";
    case NSAttributeType::Float: return "float";
    case NSAttributeType::Boolean: return "bool";
    case NSAttributeType::String: return "string";
    case NSAttributeType::Date: return "date";
    case NSAttributeType::Binary: return "binary";
    }
    return "?";
}

// FNV-1a, printed in hexadecimal: stable from run to run and build to build.
std::string hashText(const std::string& text) {
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    // Sixteen hexadecimal digits and the closing zero fill the buffer exactly.
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", h);
    return buffer;
}
}  // namespace

void NSManagedObjectModel::registerModel(const std::string& name, Builder builder) {
    std::lock_guard<std::mutex> lock(registryMutex());
    // Registering a name again replaces the earlier builder.
    registry()[name] = std::move(builder);
}

std::shared_ptr<NSManagedObjectModel> NSManagedObjectModel::modelWithContentsOfURL(const std::shared_ptr<NSURL>& url) {
    if (!url || !url->isFileURL()) return nullptr;
    std::string path = url->path();
    bool isDirectory = false;
    if (!NSFileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) || !isDirectory) return nullptr;
    // Notes.momd looks up the model Notes, unless its VersionInfo.plist gives a current version
    // name that is not empty.
    std::string name = NSString::stringByDeletingPathExtension(NSString::lastPathComponent(path));
    auto info = NSDictionary::dictionaryWithContentsOfFile(NSString::stringByAppendingPathComponent(path, "VersionInfo.plist"));
    if (info) {
        std::string current = info->stringForKey("NSManagedObjectModel_CurrentVersionName");
        if (!current.empty()) name = current;
    }
    // The builder is copied out and run after the lock is released, because the mutex is not
    // recursive: a builder that registers a model itself would otherwise deadlock.
    Builder builder;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        auto it = registry().find(name);
        if (it == registry().end()) return nullptr;
        builder = it->second;
    }
    auto model = builder();
    // A name the builder has set is kept, even when it differs from the one looked up.
    if (model && model->name().empty()) model->setName(name);
    return model;
}

std::shared_ptr<NSEntityDescription> NSManagedObjectModel::entityForName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void NSManagedObjectModel::setEntities(std::vector<std::shared_ptr<NSEntityDescription>> entities) {
    entities_ = std::move(entities);
    // Starting from empty tables lets the same model be given a new list of entities.
    byName_.clear();
    roots_.clear();
    for (auto& e : entities_) {
        if (!byName_.emplace(e->name(), e).second)
            NSException::raise(NSInvalidArgumentException, "model: two entities named " + e->name());
    }
    // Parents: every parent comes before its children in the list.
    for (size_t i = 0; i < entities_.size(); ++i) {
        auto& e = entities_[i];
        e->super_ = nullptr;
        e->subentities_.clear();
        e->family_.clear();
        e->properties_.clear();
        e->propertyIndex_.clear();
        // The code is the position in the list counted from 1, so an entity put in the middle
        // shifts the codes of those after it.
        e->code_ = static_cast<int>(i + 1);
        if (!e->superName_.empty()) {
            auto parent = entityForName(e->superName_);
            if (!parent) NSException::raise(NSInvalidArgumentException, "model: entity " + e->name() + " has an unknown parent " + e->superName_);
            bool before = false;
            // Only entities ahead of this one count, so one that names itself as its parent is
            // refused too. Parent chains therefore have no cycles, which the climb to the root
            // below needs in order to end.
            for (size_t j = 0; j < i; ++j) before = before || entities_[j] == parent;
            if (!before) NSException::raise(NSInvalidArgumentException, "model: the parent of " + e->name() + " must come before it");
            e->super_ = parent.get();
            // The parent's list was cleared at its own earlier turn, so what is added here is not
            // wiped later in the pass.
            parent->subentities_.push_back(e.get());
        }
    }
    for (auto& e : entities_) {
        e->root_ = e.get();
        while (e->root_->super_) e->root_ = e->root_->super_;
        if (e->root_ == e.get()) {
            // An empty property name leaves a trailing underscore, dropped on the next line: Note
            // gives ZNOTE_ and then ZNOTE.
            e->table_ = columnName(e->name(), "");
            e->table_.pop_back();
            // Counts roots only. The context's registry keys carry this index from bit 56 up,
            // above the record number.
            e->tableIndex_ = roots_.size();
            roots_.push_back(e.get());
        }
    }
    // Families (self and below), depth first in model order.
    for (auto& e : entities_)
        for (NSEntityDescription* up = e.get(); up; up = up->super_) up->family_.push_back(e.get());
    // Properties: inherited first; columns are named after the declaring entity, so siblings
    // may declare properties of the same name.
    for (auto& e : entities_) {
        // Parents come first, so their list is complete here. The copy keeps slots and columns: if
        // the parent has 3 properties, they stay in slots 0 to 2 and the child's own start at 3.
        if (e->super_) e->properties_ = e->super_->properties_;
        auto add = [&](const std::string& name, NSAttributeDescription* a, NSRelationshipDescription* r) {
            // The list already holds the inherited properties, so redeclaring a parent's property
            // is refused as well.
            for (auto& p : e->properties_)
                if (p.name == name)
                    NSException::raise(NSInvalidArgumentException, "model: " + e->name() + " declares " + name + " twice");
            NSEntityDescription::Property p;
            p.name = name;
            p.slot = e->properties_.size();
            p.attribute = a;
            p.relationship = r;
            p.column = columnName(e->name(), name);
            e->properties_.push_back(p);
        };
        for (auto& a : e->attributes_) add(a->name(), a.get(), nullptr);
        for (auto& r : e->relationships_) {
            r->entity_ = e.get();
            auto destination = entityForName(r->destinationEntityName());
            if (!destination)
                NSException::raise(NSInvalidArgumentException,
                                   "model: " + e->name() + "." + r->name() + " leads to an unknown entity " + r->destinationEntityName());
            r->destination_ = destination.get();
            add(r->name(), nullptr, r.get());
        }
        // Inherited properties count towards the limit.
        if (e->properties_.size() > 64)
            NSException::raise(NSInvalidArgumentException, "model: " + e->name() + " has more than 64 properties");
        for (size_t i = 0; i < e->properties_.size(); ++i) e->propertyIndex_[e->properties_[i].name] = i;
    }
    // Inverses.
    for (auto& e : entities_)
        for (auto& r : e->relationships_) {
            // Needs a pass of its own: the inverse is looked up in the destination's properties,
            // and the destination may come later in the list than this entity.
            r->inverse_ = nullptr;
            if (r->inverseName().empty()) {
                if (r->isToMany())
                    NSException::raise(NSInvalidArgumentException, "model: the to-many " + e->name() + "." + r->name() + " needs an inverse");
                continue;
            }
            // The inverse may be one the destination inherits. It must be a relationship that
            // leads back to this entity or to one this entity is a kind of.
            const NSEntityDescription::Property* p = r->destination_->propertyNamed(r->inverseName());
            if (!p || !p->relationship || p->relationship->destination_ == nullptr ||
                !e->isKindOfEntity(p->relationship->destination_))
                NSException::raise(NSInvalidArgumentException,
                                   "model: " + e->name() + "." + r->name() + " has no inverse " + r->inverseName());
            r->inverse_ = p->relationship;
            // At least one side has to be to-one.
            if (r->isToMany() && p->relationship->isToMany())
                NSException::raise(NSInvalidArgumentException, "model: many-to-many " + e->name() + "." + r->name() + " is not supported");
        }
    // Version hash: the stored layout.
    std::string layout;
    // An entity Note with an indexed string title and a to-many tags to Tag, inverse note, reads
    // Note<>{title:string+i;tags->>Tag/note;}. Entities and properties are written in declared
    // order, so reordering them also changes the hash.
    for (auto& e : entities_) {
        layout += e->name() + "<" + e->superName_ + ">" + (e->abstract_ ? "a" : "") + "{";
        for (auto& a : e->attributes_) layout += a->name() + ":" + typeName(a->attributeType()) + (a->isIndexed() ? "+i" : "") + ";";
        for (auto& r : e->relationships_)
            layout += r->name() + (r->isToMany() ? "->>" : "->") + r->destinationEntityName() + "/" + r->inverseName() + ";";
        layout += "}";
    }
    versionHash_ = hashText(layout);
}
