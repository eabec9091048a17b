#pragma once
// Uniform type identifiers: the identifier of a file name extension, the preferred MIME type of
// an identifier, and conformance. MIME types come from the shared MIME database (through GIO);
// the identifiers of the extensions the app meets are the platform's public ones, any other
// extension gets a dynamic identifier that keeps it.
#include <optional>
#include <string>

inline const char* const kUTTagClassFilenameExtension = "public.filename-extension";
inline const char* const kUTTagClassMIMEType = "public.mime-type";

inline const char* const kUTTypeItem = "public.item";
inline const char* const kUTTypeData = "public.data";
inline const char* const kUTTypeContent = "public.content";
inline const char* const kUTTypeAudiovisualContent = "public.audiovisual-content";
inline const char* const kUTTypeAudio = "public.audio";
inline const char* const kUTTypeMovie = "public.movie";
inline const char* const kUTTypeImage = "public.image";
inline const char* const kUTTypeText = "public.text";
inline const char* const kUTTypePlainText = "public.plain-text";
inline const char* const kUTTypeArchive = "public.archive";
inline const char* const kUTTypeZipArchive = "public.zip-archive";

// The identifier for a tag of a class; only the file name extension class is known (nullopt
// for another class or an empty tag). conformingTo is not used.
std::optional<std::string> UTTypeCreatePreferredIdentifierForTag(const std::string& tagClass, const std::string& tag,
                                                                 const std::optional<std::string>& conformingTo = std::nullopt);
// The preferred tag of an identifier: its MIME type (kUTTagClassMIMEType) or its extension
// (kUTTagClassFilenameExtension); nullopt when it has none.
std::optional<std::string> UTTypeCopyPreferredTagWithClass(const std::string& identifier, const std::string& tagClass);
// Whether the identifier is the other one or conforms to it: every identifier conforms to
// public.item and public.data; by its MIME media type to public.audio, public.movie,
// public.image or public.text (audio and movies also to public.audiovisual-content); a zip
// archive to public.archive. Identifiers compare without regard to case.
bool UTTypeConformsTo(const std::string& identifier, const std::string& conformsTo);
