#include "NSDictionary.h"

#include <algorithm>

#include "NSString.h"
#include "PropertyList.h"

std::shared_ptr<NSDictionary> NSDictionary::make(std::initializer_list<std::pair<std::string, id>> entries) {
    auto d = make();
    for (const auto& [key, value] : entries) d->setObject(value, key);
    return d;
}

std::shared_ptr<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const std::string& devicePath) {
    try {
        return cast<NSDictionary>(PropertyList::readFile(devicePath));
    } catch (const NSException&) {
        return nullptr;
    }
}

id NSDictionary::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : it->second;
}

void NSDictionary::setObject(id object, const std::string& key) {
    if (!object) {
        removeObjectForKey(key);
        return;
    }
    auto [it, inserted] = values_.try_emplace(key, object);
    if (inserted) keys_.push_back(key);
    else it->second = std::move(object);
}

void NSDictionary::removeObjectForKey(const std::string& key) {
    if (values_.erase(key)) keys_.erase(std::find(keys_.begin(), keys_.end(), key));
}

void NSDictionary::addEntriesFromDictionary(const NSDictionary& other) {
    for (const auto& key : other.keys_) setObject(other.objectForKey(key), key);
}

std::vector<id> NSDictionary::allValues() const {
    std::vector<id> out;
    out.reserve(keys_.size());
    for (const auto& key : keys_) out.push_back(values_.at(key));
    return out;
}

std::string NSDictionary::stringForKey(const std::string& key) const {
    auto s = cast<NSString>(objectForKey(key));
    return s ? s->string() : "";
}

std::string NSDictionary::description() const {
    std::string out = "{";
    for (size_t i = 0; i < keys_.size(); ++i)
        out += (i ? "; " : " ") + keys_[i] + " = " + NSString::textOf(values_.at(keys_[i]));
    return out + (keys_.empty() ? "}" : "; }");
}

bool NSDictionary::isEqual(const NSObject* other) const {
    auto d = dynamic_cast<const NSDictionary*>(other);
    if (!d || d->count() != count()) return false;
    for (const auto& [key, value] : values_) {
        id theirs = d->objectForKey(key);
        if (!theirs || !value->isEqual(theirs.get())) return false;
    }
    return true;
}
