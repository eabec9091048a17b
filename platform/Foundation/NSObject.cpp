#include "NSObject.h"

#include <cstdio>

#include "NSRunLoop.h"
#include "NSString.h"

const NSObject::Method* NSObject::MethodTable::find(const std::string& selector) const {
    for (const MethodTable* table = this; table; table = table->super) {
        auto it = table->methods.find(selector);
        if (it != table->methods.end()) return &it->second;
    }
    return nullptr;
}

std::string NSObject::description() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%p", static_cast<const void*>(this));
    std::string text = "<";
    text += className();
    text += ": ";
    text += buffer;
    text += ">";
    return text;
}

id NSObject::valueForKey(const std::string& key) {
    NSException::raise(NSUndefinedKeyException,
                       "[<" + className() + "> valueForUndefinedKey:]: this class is not key value coding-compliant for the key " + key + ".");
    return nullptr;
}

void NSObject::setValueForKey(id, const std::string& key) {
    NSException::raise(NSUndefinedKeyException,
                       "[<" + className() + "> setValue:forUndefinedKey:]: this class is not key value coding-compliant for the key " + key + ".");
}

id NSObject::valueForKeyPath(const std::string& keyPath) {
    id current = shared_from_this();
    size_t start = 0;
    while (current) {
        size_t dot = keyPath.find('.', start);
        current = current->valueForKey(keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return current;
        start = dot + 1;
    }
    return nullptr;
}

bool NSObject::respondsToSelector(const std::string& selector) const {
    const MethodTable* table = methodTable();
    return table && table->find(selector);
}

id NSObject::performSelector(const std::string& selector, id argument) {
    const MethodTable* table = methodTable();
    const Method* method = table ? table->find(selector) : nullptr;
    if (!method)
        NSException::raise(NSInvalidArgumentException,
                           "-[" + className() + " " + selector + "]: unrecognized selector sent to instance");
    return (*method)(this, std::move(argument));
}

void NSObject::addMethod(MethodTable& table, const std::string& selector, Method method) {
    table.methods[selector] = std::move(method);
}

void NSObject::performSelectorAfterDelay(const std::string& selector, id argument, double delay) {
    NSRunLoop::current()->performAfterDelay(shared_from_this(), selector, std::move(argument), delay);
}

void NSObject::cancelPreviousPerformRequests(NSObject* target, const std::string& selector, id argument) {
    NSRunLoop::current()->cancelPerforms(target, &selector, argument.get(), true);
}

void NSObject::cancelPreviousPerformRequests(NSObject* target) {
    NSRunLoop::current()->cancelPerforms(target, nullptr, nullptr, false);
}
