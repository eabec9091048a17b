#pragma once
// What the stand-ins record of the app's dealings with the world (apps launched, mails
// written, playback), for readers of the screen. A stand-in, or whoever wires it up, names a
// provider that answers its record as a JSON text; "opened" (the URLs the app asked to open)
// comes from the shared application itself.
#include <functional>
#include <map>
#include <string>

class ScreenRecords {
public:
    using Provider = std::function<std::string()>;
    // Names used by the screen's JSON: "launched", "mails", "playback" (and any other).
    static void setProvider(const std::string& name, Provider provider);
    static void removeProvider(const std::string& name);
    // Every record by name: the providers' JSON texts (a text that is not JSON is kept as a
    // string).
    static std::map<std::string, std::string> snapshot();
};
