#pragma once
// What JODebox's parts share: the centre they talk through, its message names, the key of the
// import dictionaries (a setting of the build, never logged) and the replies.
#include <string>

namespace JODebox {
inline constexpr const char* kCenterName = "com.brenthal.jodebox.center";
inline constexpr const char* kMessageName = "com.brenthal.jodebox.message";
// The message JOCastle sends for the imports handed to it.
inline constexpr const char* kCastleMessageName = "com.brenthal.jodebox.castle";
inline constexpr const char* kImporterKey = "com.brenthal.jodebox.importer";
inline constexpr const char* kLibraryPath = "/Library/MobileSubstrate/DynamicLibraries/JOCastle.dylib";
// The reply: {"status": "imported"} or {"status": "refused"}.
inline constexpr const char* kStatusKey = "status";
inline constexpr const char* kImported = "imported";
inline constexpr const char* kRefused = "refused";

// The access string of the import dictionaries.
const std::string& accessKey();
}  // namespace JODebox
