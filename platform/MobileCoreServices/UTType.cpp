/*
 * Translates between file name extensions, type identifiers and MIME types, with the extension as
 * the link between the other two. An identifier is first turned back into an extension, by the
 * table or by stripping the dynamic prefix, and the extension is then put to the MIME database.
 * Conformance rests on the same path: after a few direct comparisons it is judged by the part of
 * the MIME type before the slash.
 */
#include "UTType.h"

#include <gio/gio.h>

#include <map>
#include <memory>

#include "NSString.h"

namespace {
// Makes an unlisted extension reversible: "xyz" becomes "dyn.filename-extension.xyz", and
// extensionOf cuts the prefix off again.
constexpr const char* kDynamicPrefix = "dyn.filename-extension.";

// The platform's identifiers of the extensions the app meets; the first extension of an
// identifier is its preferred one.
const std::vector<std::pair<std::string, std::string>>& publicIdentifiers() {
    // A list rather than a map because order counts when searching by identifier:
    // "public.aac-audio" gives "aac", not "adts", and "public.jpeg" gives "jpg". Both columns must
    // be in lower case, since lookups lower their input and compare exactly.
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"mp3", "public.mp3"},
        {"mp4", "public.mpeg-4"},
        {"m4v", "com.apple.m4v-video"},
        {"m4a", "com.apple.m4a-audio"},
        {"m4b", "com.apple.protected-mpeg-4-audio"},
        {"wav", "com.microsoft.waveform-audio"},
        {"aac", "public.aac-audio"},
        {"adts", "public.aac-audio"},
        {"aif", "public.aiff-audio"},
        {"aiff", "public.aiff-audio"},
        {"aifc", "public.aifc-audio"},
        {"caf", "com.apple.coreaudio-format"},
        {"ac3", "public.ac3-audio"},
        {"au", "public.ulaw-audio"},
        {"snd", "public.ulaw-audio"},
        {"mov", "com.apple.quicktime-movie"},
        {"3gp", "public.3gpp"},
        {"3g2", "public.3gpp2"},
        {"zip", kUTTypeZipArchive},
        {"txt", kUTTypePlainText},
        {"text", kUTTypePlainText},
        {"html", "public.html"},
        {"htm", "public.html"},
        {"jpg", "public.jpeg"},
        {"jpeg", "public.jpeg"},
        {"png", "public.png"},
        {"gif", "com.compuserve.gif"},
        {"tif", "public.tiff"},
        {"tiff", "public.tiff"},
        {"pdf", "com.adobe.pdf"},
    };
    return table;
}

// The extension an identifier stands for, "" when it is not one of ours.
std::string extensionOf(const std::string& identifier) {
    std::string lower = NSString::lowercaseString(identifier);
    // The bare prefix leaves "", which callers treat like an unknown identifier.
    if (NSString::hasPrefix(lower, kDynamicPrefix)) return lower.substr(std::string(kDynamicPrefix).size());
    for (const auto& [extension, id] : publicIdentifiers())
        if (id == lower) return extension;
    return "";
}

// The shared MIME database's type of a name with that extension. The name is "x." and the
// extension, so that patterns of whole names ("Makefile", "README") never apply;
// "application/octet-stream", the database's "don't know", is none.
std::optional<std::string> mimeTypeOfExtension(const std::string& extension) {
    if (extension.empty()) return std::nullopt;
    std::string name = "x." + extension;
    gboolean uncertain = FALSE;
    // Only the name is given, with no data, so no file is read. GIO hands over ownership of both
    // strings, hence g_free as their deleter.
    std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain), g_free);
    if (!type) return std::nullopt;
    std::unique_ptr<gchar, decltype(&g_free)> mime(g_content_type_get_mime_type(type.get()), g_free);
    std::string text = mime ? mime.get() : type.get();
    if (text.empty() || text == "application/octet-stream") return std::nullopt;
    return text;
}
}  // namespace

std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(const std::string& tagClass, const std::string& tag,
                                                                 const std::optional<std::string>&) {
    // The tag is lowered before the search, so "MP3" and "mp3" give the same identifier; an
    // unlisted "XYZ" also ends up in lower case.
    if (tagClass != kUTTagClassFilenameExtension || tag.empty()) return std::nullopt;
    std::string extension = NSString::lowercaseString(tag);
    for (const auto& [known, id] : publicIdentifiers())
        if (known == extension) return id;
    return kDynamicPrefix + extension;
}

// Both tag classes go through the extension, so an unlisted type such as a dynamic one still gets
// a MIME type if the database knows its extension.
std::optional<std::string> UTTypeCopyPreferredTagWithClass(const std::string& identifier, const std::string& tagClass) {
    std::string extension = extensionOf(identifier);
    if (extension.empty()) return std::nullopt;
    if (tagClass == kUTTagClassFilenameExtension) return extension;
    if (tagClass == kUTTagClassMIMEType) return mimeTypeOfExtension(extension);
    return std::nullopt;
}

// Cheap answers come first, then the MIME type decides. "public.mp3" leads to "mp3", which the
// database normally calls "audio/mpeg", so it conforms to public.audio, public.audiovisual-content
// and public.content, but not to public.movie.
bool UTTypeConformsTo(const std::string& identifier, const std::string& conformsTo) {
    std::string self = NSString::lowercaseString(identifier);
    std::string other = NSString::lowercaseString(conformsTo);
    if (self.empty() || other.empty()) return false;
    if (self == other || other == kUTTypeItem || other == kUTTypeData) return true;
    // Has to be settled before the media test, because a zip's MIME type falls under
    // "application", which none of the branches below accepts.
    if (self == kUTTypeZipArchive && other == kUTTypeArchive) return true;
    auto mime = UTTypeCopyPreferredTagWithClass(self, kUTTagClassMIMEType);
    // Without a MIME type nothing more can be derived, so such an identifier conforms only to what
    // was matched above.
    if (!mime) return false;
    auto media = mime->substr(0, mime->find('/'));
    if (media == "audio") return other == kUTTypeAudio || other == kUTTypeAudiovisualContent || other == kUTTypeContent;
    if (media == "video") return other == kUTTypeMovie || other == kUTTypeAudiovisualContent || other == kUTTypeContent;
    if (media == "image") return other == kUTTypeImage || other == kUTTypeContent;
    // Plain text needs the exact type: HTML, as "text/html", conforms to public.text but not to
    // public.plain-text.
    if (media == "text") return other == kUTTypeText || other == kUTTypeContent || (other == kUTTypePlainText && *mime == "text/plain");
    return false;
}
