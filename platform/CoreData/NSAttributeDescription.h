#pragma once
// One attribute of an entity: its name, stored type, whether it may be absent, the value a
// new record starts with (nil: none), and whether the store keeps an index of it.
#include <string>

#include "NSObject.h"

enum class NSAttributeType { Integer16, Integer32, Integer64, Double, Float, Boolean, String, Date, Binary };

class NSAttributeDescription : public NSObject {
public:
    NSAttributeDescription(std::string name, NSAttributeType type, id defaultValue = nullptr, bool optional = true)
        : name_(std::move(name)), type_(type), defaultValue_(std::move(defaultValue)), optional_(optional) {}
    static std::shared_ptr<NSAttributeDescription> make(std::string name, NSAttributeType type, id defaultValue = nullptr,
                                                        bool optional = true) {
        return std::make_shared<NSAttributeDescription>(std::move(name), type, std::move(defaultValue), optional);
    }

    const std::string& name() const { return name_; }
    NSAttributeType attributeType() const { return type_; }
    const id& defaultValue() const { return defaultValue_; }
    bool isOptional() const { return optional_; }
    bool isIndexed() const { return indexed_; }
    void setIndexed(bool indexed) { indexed_ = indexed; }
    bool isInteger() const {
        return type_ == NSAttributeType::Integer16 || type_ == NSAttributeType::Integer32 || type_ == NSAttributeType::Integer64 ||
               type_ == NSAttributeType::Boolean;
    }

    std::string className() const override { return "NSAttributeDescription"; }

private:
    std::string name_;
    NSAttributeType type_;
    id defaultValue_;
    bool optional_;
    bool indexed_ = false;
};
