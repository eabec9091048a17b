#include "JODebox.h"

#include "JODeboxKey.h"

const std::string& JODebox::accessKey() {
    static const std::string key = kJODeboxAccessKey;
    return key;
}
