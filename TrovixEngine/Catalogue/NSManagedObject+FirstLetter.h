#pragma once
// The category FirstLetter of NSManagedObject: the derived key "uppercaseFirstLetterOfName",
// the section key of the apps list. The name is appName, or fileName for a record without an
// appName key; the first character of the upper-cased name (a whole code point, so a sharp s
// gives "S" and an emoji stays whole); "" for an empty name; nothing without a name.
#include <optional>
#include <string>

class NSManagedObject;

namespace NSManagedObjectFirstLetter {
// Adds the key to every managed object (done when the model is loaded; once is enough).
void load();
std::optional<std::string> uppercaseFirstLetterOfName(NSManagedObject& object);
// The same rule on a name.
std::optional<std::string> uppercaseFirstLetter(const std::optional<std::string>& name);
}
