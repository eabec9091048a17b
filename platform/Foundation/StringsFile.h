#pragma once
// Reads a .strings table: "key" = "value"; pairs with C comments, or a plist dictionary.
#include <map>
#include <string>

class StringsFile {
public:
    static std::map<std::string, std::string> parse(const std::string& text);
};
