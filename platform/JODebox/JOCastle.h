#pragma once
// JODebox's importer library, JOCastle (/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib
// on the device). The executable carries this interface; the class "JOCastle" is known by name
// only once the library has been loaded (JOCastleLoader).
#include <memory>

#include "ClassRegistry.h"
#include "NSDictionary.h"

class JOCastleClass : public Class {
public:
    using Class::Class;
    ~JOCastleClass() override;
    // Hands an import dictionary ("key", "mediaKind", "metadata", "path") to JODebox; whether
    // JODebox took the import.
    virtual bool JOImportFileWithDictionary(const std::shared_ptr<NSDictionary>& dictionary) = 0;
};
