/*
 * Turns outside text into one path component: escape replaces the characters that would split or
 * end a name, and fitted shortens an over-long one.
 */
#include "FileNameComponent.h"

#include "TextDigest.h"

std::string FileNameComponent::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%') out += "%25";
        else if (c == '/') out += "%2F";
        else if (c == '\0') out += "%00";
        else out += c;
    }
    return out;
}

std::string FileNameComponent::fitted(const std::string& name) {
    if (name.size() <= kMaxBytes) return name;
    std::string extension;
    size_t dot = name.rfind('.');
    // The 8 bytes include the dot: ".torrent" has 8 and is kept, ".markdown" has 9 and is dropped.
    if (dot != std::string::npos && name.size() - dot <= 8) extension = name.substr(dot);
    std::string digest = "~" + TextDigest::hex(name);
    size_t keep = kMaxBytes - digest.size() - extension.size();
    // Back to the start of a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + digest + extension;
}
