#pragma once
// The run time's class registry: classes are known by name once their code is loaded, so a
// class of a library that was never loaded is nil (NSClassFromString).
#include <functional>
#include <string>

#include "NSObject.h"

// A class object: makes instances and answers the class's own messages (subclasses add those).
class Class : public NSObject {
public:
    Class(std::string name, std::function<id()> factory) : name_(std::move(name)), factory_(std::move(factory)) {}
    const std::string& name() const { return name_; }
    id newInstance() const { return factory_ ? factory_() : nullptr; }
    std::string className() const override { return name_; }
    std::string description() const override { return name_; }

private:
    std::string name_;
    std::function<id()> factory_;
};

class ClassRegistry {
public:
    static void registerClass(const std::shared_ptr<Class>& cls);
    static void unregisterClass(const std::string& name);
    static std::shared_ptr<Class> lookup(const std::string& name);
};

inline std::shared_ptr<Class> NSClassFromString(const std::string& name) { return ClassRegistry::lookup(name); }
