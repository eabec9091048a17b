#include "NSManagedObject+FirstLetter.h"

#include <mutex>

#include "NSManagedObject.h"

namespace NSManagedObjectFirstLetter {

std::optional<std::string> uppercaseFirstLetter(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    return NSString::firstCodePoint(NSString::uppercaseString(*name));
}

std::optional<std::string> uppercaseFirstLetterOfName(NSManagedObject& object) {
    object.willAccessValueForKey("uppercaseFirstLetterOfName");
    id name;
    try {
        name = object.valueForKey("appName");
    } catch (const NSException&) {
        name = object.valueForKey("fileName");
    }
    object.didAccessValueForKey("uppercaseFirstLetterOfName");
    auto text = cast<NSString>(name);
    return uppercaseFirstLetter(text ? std::optional<std::string>(text->string()) : std::nullopt);
}

void load() {
    static std::once_flag once;
    std::call_once(once, [] {
        NSObject::addMethod(NSManagedObject::managedObjectMethodTable(), "uppercaseFirstLetterOfName", [](NSObject* receiver, id) -> id {
            auto object = dynamic_cast<NSManagedObject*>(receiver);
            if (!object) return nullptr;
            auto letter = uppercaseFirstLetterOfName(*object);
            return letter ? id(NSStr(*letter)) : id();
        });
    });
}

}  // namespace NSManagedObjectFirstLetter
