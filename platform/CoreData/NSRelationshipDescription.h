#pragma once
// One relationship of an entity: to one record or to an unordered set of records of the
// destination entity (sub-entities included), with the relationship on the other side that
// the context keeps in step (the inverse) and what deleting the source does to the destination.
#include <string>

#include "NSObject.h"

class NSEntityDescription;

enum class NSDeleteRule {
    NoAction,   // nothing; the destination keeps pointing at the deleted record
    Nullify,    // the destination's inverse loses the deleted record
    Cascade,    // the destination records are deleted too
};

class NSRelationshipDescription : public NSObject {
public:
    NSRelationshipDescription(std::string name, std::string destinationEntityName, std::string inverseName, bool toMany,
                              NSDeleteRule deleteRule)
        : name_(std::move(name)), destinationName_(std::move(destinationEntityName)), inverseName_(std::move(inverseName)),
          toMany_(toMany), deleteRule_(deleteRule) {}
    static std::shared_ptr<NSRelationshipDescription> make(std::string name, std::string destinationEntityName,
                                                           std::string inverseName, bool toMany, NSDeleteRule deleteRule) {
        return std::make_shared<NSRelationshipDescription>(std::move(name), std::move(destinationEntityName),
                                                           std::move(inverseName), toMany, deleteRule);
    }

    const std::string& name() const { return name_; }
    const std::string& destinationEntityName() const { return destinationName_; }
    const std::string& inverseName() const { return inverseName_; }
    bool isToMany() const { return toMany_; }
    NSDeleteRule deleteRule() const { return deleteRule_; }

    // Set when the model is finished (NSManagedObjectModel::setEntities).
    NSEntityDescription* destinationEntity() const { return destination_; }
    NSRelationshipDescription* inverseRelationship() const { return inverse_; }
    NSEntityDescription* entity() const { return entity_; }

    std::string className() const override { return "NSRelationshipDescription"; }

private:
    friend class NSManagedObjectModel;
    std::string name_, destinationName_, inverseName_;
    bool toMany_;
    NSDeleteRule deleteRule_;
    NSEntityDescription* destination_ = nullptr;
    NSRelationshipDescription* inverse_ = nullptr;
    NSEntityDescription* entity_ = nullptr;
};
