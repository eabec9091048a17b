#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "NSObject.h"

// A dictionary with text keys (plists, user info, user defaults). Keys iterate in the order
// they were first added, which is the "dictionary's own order" the code walks.
class NSDictionary : public NSObject {
public:
    NSDictionary() = default;
    static std::shared_ptr<NSDictionary> make() { return std::make_shared<NSDictionary>(); }
    static std::shared_ptr<NSDictionary> make(std::initializer_list<std::pair<std::string, id>> entries);
    // Reads a plist file of the device whose root is a dictionary; nil when it cannot be read.
    static std::shared_ptr<NSDictionary> dictionaryWithContentsOfFile(const std::string& devicePath);

    size_t count() const { return keys_.size(); }
    id objectForKey(const std::string& key) const;
    void setObject(id object, const std::string& key);   // nil removes the key
    void removeObjectForKey(const std::string& key);
    void addEntriesFromDictionary(const NSDictionary& other);
    const std::vector<std::string>& allKeys() const { return keys_; }
    std::vector<id> allValues() const;

    // Typed readers: nil when the key is absent or holds another kind of object.
    std::string stringForKey(const std::string& key) const;   // "" when absent

    id valueForKey(const std::string& key) override { return objectForKey(key); }
    void setValueForKey(id value, const std::string& key) override { setObject(std::move(value), key); }
    std::string className() const override { return "NSDictionary"; }
    std::string description() const override;
    bool isEqual(const NSObject* other) const override;

private:
    std::vector<std::string> keys_;
    std::unordered_map<std::string, id> values_;
};
