#pragma once
// Loads JOCastle.dylib at start-up when the device has it. The library is loaded only when it
// and its folder are owned by root (or, on a device folder, by the owner of the device root)
// and writable by nobody else; the checks and the load are made on one open descriptor, so
// the file cannot be swapped between them. A refusal is logged with the path and the reason.
#include <string>

class JOCastleLoader {
public:
    // True when the library is loaded now (or was before).
    static bool loadIfPresent();
    // Forgets the class again (the library itself stays open): for tests, which load it on
    // devices of their own.
    static void unload();
    // Why an open library and its folder would be refused ("" when it would be loaded).
    static std::string refusalReason(int fileDescriptor, int folderDescriptor);
};
