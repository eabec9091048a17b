#pragma once
// The root of the object model: reference-counted objects (std::shared_ptr), messages by
// selector name where the code asks "responds to", and the platform's exception type.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

class NSObject;
using id = std::shared_ptr<NSObject>;

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    // A method that can be sent by name: receives the receiver and one (possibly nil) argument.
    using Method = std::function<id(NSObject*, id)>;
    struct MethodTable {
        const MethodTable* super = nullptr;
        std::unordered_map<std::string, Method> methods;
        const Method* find(const std::string& selector) const;
    };

    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    virtual std::string className() const { return "NSObject"; }
    virtual std::string description() const;
    virtual bool isEqual(const NSObject* other) const { return this == other; }
    virtual size_t hash() const { return std::hash<const void*>()(this); }

    // Key-value coding: a key the object does not have raises NSUndefinedKeyException.
    virtual id valueForKey(const std::string& key);
    virtual void setValueForKey(id value, const std::string& key);
    id valueForKeyPath(const std::string& keyPath);

    // Messages by name. Classes publish the selectors they answer in their method table;
    // categories add to a class's table with addMethod.
    bool respondsToSelector(const std::string& selector) const;
    id performSelector(const std::string& selector, id argument = nullptr);
    static void addMethod(MethodTable& table, const std::string& selector, Method method);

    // Run loop conveniences (the receiver is retained until the perform runs or is cancelled).
    void performSelectorAfterDelay(const std::string& selector, id argument, double delay);
    static void cancelPreviousPerformRequests(NSObject* target, const std::string& selector, id argument);
    static void cancelPreviousPerformRequests(NSObject* target);

    template <class T> std::shared_ptr<T> self() { return std::static_pointer_cast<T>(shared_from_this()); }

protected:
    virtual const MethodTable* methodTable() const { return nullptr; }
};

// Casting helper: nil stays nil, a wrong class gives nil.
template <class T, class U> std::shared_ptr<T> cast(const std::shared_ptr<U>& object) {
    return std::dynamic_pointer_cast<T>(object);
}

class NSException : public std::runtime_error {
public:
    NSException(std::string name, std::string reason)
        : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}
    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }
    std::string description() const { return reason_; }
    static void raise(const std::string& name, const std::string& reason) { throw NSException(name, reason); }

private:
    std::string name_;
    std::string reason_;
};

inline const char* const NSUndefinedKeyException = "NSUnknownKeyException";
inline const char* const NSInvalidArgumentException = "NSInvalidArgumentException";
inline const char* const NSRangeException = "NSRangeException";
inline const char* const NSGenericException = "NSGenericException";
inline const char* const NSInternalInconsistencyException = "NSInternalInconsistencyException";
