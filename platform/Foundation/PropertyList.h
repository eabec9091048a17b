#pragma once
// Property lists (XML and binary) through libplist, as trees of NSDictionary, NSArray,
// NSString, NSNumber, NSData and NSDate.
#include <string>

#include "NSObject.h"

class PropertyList {
public:
    // Reads a device file. Throws NSException naming the file when it is missing or does not parse.
    static id readFile(const std::string& devicePath);
    static id parse(const std::string& bytes, const std::string& nameForErrors);
    // Writes a device file (atomically). Returns false when it cannot be written.
    static bool writeFile(const id& root, const std::string& devicePath, bool binary = false);
    static std::string serialize(const id& root, bool binary = false);
};
