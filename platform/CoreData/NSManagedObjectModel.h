#pragma once
// A model: the entities of a store. Models are built in code and registered by name; a model
// resource ("NAME.momd" in a bundle) names the model it holds in its VersionInfo.plist
// (NSManagedObjectModel_CurrentVersionName), or by its own name when it has none.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "NSEntityDescription.h"

class NSURL;

class NSManagedObjectModel : public NSObject {
public:
    using Builder = std::function<std::shared_ptr<NSManagedObjectModel>()>;

    NSManagedObjectModel() = default;
    static std::shared_ptr<NSManagedObjectModel> make() { return std::make_shared<NSManagedObjectModel>(); }
    // Registers a model built in code under its name (done once, before the model is loaded).
    static void registerModel(const std::string& name, Builder builder);
    // initWithContentsOfURL: the model a resource names; nil when the URL is not a model
    // resource of the device or names no registered model.
    static std::shared_ptr<NSManagedObjectModel> modelWithContentsOfURL(const std::shared_ptr<NSURL>& url);

    // Finishes the model: links parents, destinations and inverses, lays out slots, tables and
    // columns. Raises NSInvalidArgumentException naming what does not fit.
    void setEntities(std::vector<std::shared_ptr<NSEntityDescription>> entities);
    const std::vector<std::shared_ptr<NSEntityDescription>>& entities() const { return entities_; }
    std::shared_ptr<NSEntityDescription> entityForName(const std::string& name) const;
    // The entities that own a table (no parent), in model order.
    const std::vector<NSEntityDescription*>& rootEntities() const { return roots_; }

    // A text that changes whenever the stored layout changes (entities, properties, types).
    const std::string& versionHash() const { return versionHash_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    std::string className() const override { return "NSManagedObjectModel"; }

private:
    std::vector<std::shared_ptr<NSEntityDescription>> entities_;
    std::unordered_map<std::string, std::shared_ptr<NSEntityDescription>> byName_;
    std::vector<NSEntityDescription*> roots_;
    std::string versionHash_;
    std::string name_;
};
