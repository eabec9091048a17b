#pragma once
// An entity of a model: its name, the class its records are made of, its parent entity (whose
// properties it inherits) and its own attributes and relationships. Records of an entity and
// of all its sub-entities live in one table of the store.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "NSAttributeDescription.h"
#include "NSRelationshipDescription.h"

class NSManagedObject;
class NSManagedObjectContext;

class NSEntityDescription : public NSObject {
public:
    using Factory = std::function<std::shared_ptr<NSManagedObject>()>;

    // One property as records of this entity hold it: a slot of every record, and a column of
    // the entity's table (a to-many relationship has no column of its own but a count column).
    struct Property {
        std::string name;
        size_t slot = 0;
        NSAttributeDescription* attribute = nullptr;
        NSRelationshipDescription* relationship = nullptr;
        std::string column;
        bool isToOne() const { return relationship && !relationship->isToMany(); }
        bool isToMany() const { return relationship && relationship->isToMany(); }
    };

    NSEntityDescription(std::string name, std::string className, Factory factory, std::string superentityName = "",
                        bool abstract = false)
        : name_(std::move(name)), className_(std::move(className)), factory_(std::move(factory)),
          superName_(std::move(superentityName)), abstract_(abstract) {}
    static std::shared_ptr<NSEntityDescription> make(std::string name, std::string className, Factory factory,
                                                     std::string superentityName = "", bool abstract = false) {
        return std::make_shared<NSEntityDescription>(std::move(name), std::move(className), std::move(factory),
                                                     std::move(superentityName), abstract);
    }
    // The entity of that name in the context's model (entityForName:inManagedObjectContext:);
    // nil when there is none.
    static std::shared_ptr<NSEntityDescription> entityForNameInManagedObjectContext(const std::string& name,
                                                                                 const std::shared_ptr<NSManagedObjectContext>& context);
    // insertNewObjectForEntityForName:inManagedObjectContext:
    static std::shared_ptr<NSManagedObject> insertNewObjectForEntityForNameInManagedObjectContext(
        const std::string& name, const std::shared_ptr<NSManagedObjectContext>& context);

    void addAttribute(std::shared_ptr<NSAttributeDescription> attribute) { attributes_.push_back(std::move(attribute)); }
    void addRelationship(std::shared_ptr<NSRelationshipDescription> relationship) {
        relationships_.push_back(std::move(relationship));
    }

    const std::string& name() const { return name_; }
    const std::string& managedObjectClassName() const { return className_; }
    const Factory& factory() const { return factory_; }
    const std::string& superentityName() const { return superName_; }
    bool isAbstract() const { return abstract_; }
    // This entity's own attributes and relationships (not the inherited ones).
    const std::vector<std::shared_ptr<NSAttributeDescription>>& attributes() const { return attributes_; }
    const std::vector<std::shared_ptr<NSRelationshipDescription>>& relationships() const { return relationships_; }

    // Known once the model is finished.
    NSEntityDescription* superentity() const { return super_; }
    NSEntityDescription* rootEntity() const { return root_; }
    const std::vector<NSEntityDescription*>& subentities() const { return subentities_; }
    // This entity and every entity below it.
    const std::vector<NSEntityDescription*>& selfAndSubentities() const { return family_; }
    bool isKindOfEntity(const NSEntityDescription* other) const;
    // Every property, inherited ones first, in slot order.
    const std::vector<Property>& properties() const { return properties_; }
    const Property* propertyNamed(const std::string& name) const;
    // The entity's number in the store (Z_ENT) and its table (the root entity's).
    int entityCode() const { return code_; }
    const std::string& tableName() const { return root_->table_; }
    size_t tableIndex() const { return root_->tableIndex_; }

    std::string className() const override { return "NSEntityDescription"; }
    std::string description() const override { return name_; }

private:
    friend class NSManagedObjectModel;
    std::string name_, className_;
    Factory factory_;
    std::string superName_;
    bool abstract_;
    std::vector<std::shared_ptr<NSAttributeDescription>> attributes_;
    std::vector<std::shared_ptr<NSRelationshipDescription>> relationships_;

    NSEntityDescription* super_ = nullptr;
    NSEntityDescription* root_ = this;
    std::vector<NSEntityDescription*> subentities_;
    std::vector<NSEntityDescription*> family_;
    std::vector<Property> properties_;
    std::unordered_map<std::string, size_t> propertyIndex_;
    int code_ = 0;
    std::string table_;
    size_t tableIndex_ = 0;
};
