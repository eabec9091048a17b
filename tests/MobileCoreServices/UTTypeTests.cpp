/*
 * Checks the lookups from a filename extension to a type identifier, from an identifier to a MIME
 * type or an extension, and the conformance of one identifier to another. The first two form a
 * chain, since the identifier found for an extension is the input for its MIME type. Either step
 * can come back empty, and the tests keep the two cases apart: an unknown extension still gets an
 * identifier, while an empty one gets none. The expectations sit in tables, and each failure names
 * its row.
 */
#include <gtest/gtest.h>

#include "UTType.h"

namespace {
struct ExtensionCase {
    const char* extension;
    const char* identifier;
    const char* mime;   // nullptr: none
};

// The two fallback texts show which step came back empty: "(no identifier)" for the first lookup,
// "(none)" for the second. A test that expects "(none)" therefore also requires that an identifier
// was made.
std::string mimeOf(const std::string& extension) {
    auto uti = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, extension);
    if (!uti) return "(no identifier)";
    return UTTypeCopyPreferredTagWithClass(*uti, kUTTagClassMIMEType).value_or("(none)");
}
}  // namespace

TEST(UTType, ExtensionsGiveThePlatformsIdentifiersAndTheDatabasesMimeTypes) {
    const ExtensionCase cases[] = {
        {"mp3", "public.mp3", "audio/mpeg"},
        {"MP3", "public.mp3", "audio/mpeg"},
        {"m4a", "com.apple.m4a-audio", "audio/mp4"},
        {"wav", "com.microsoft.waveform-audio", nullptr},
        {"aiff", "public.aiff-audio", "audio/x-aiff"},
        {"mp4", "public.mpeg-4", "video/mp4"},
        {"zip", "public.zip-archive", "application/zip"},
        {"txt", "public.plain-text", "text/plain"},
        {"jpg", "public.jpeg", "image/jpeg"},
        {"png", "public.png", "image/png"},
        // An extension of no known type keeps itself in a dynamic identifier and has no MIME type.
        {"velmoraunknown", "dyn.filename-extension.velmoraunknown", nullptr},
    };
    // The "mp3" and "MP3" rows expect the same result, so the case of an extension must not
    // matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        auto uti = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, c.extension);
        ASSERT_TRUE(uti);
        EXPECT_EQ(*uti, c.identifier);
        auto mime = UTTypeCopyPreferredTagWithClass(*uti, kUTTagClassMIMEType);
        // A null MIME type in the table means that none may be found, except for "wav", where the
        // exact name is left open and only its kind is checked.
        if (c.mime) {
            ASSERT_TRUE(mime);
            EXPECT_EQ(*mime, c.mime);
        } else if (std::string(c.extension) != "wav") {
            EXPECT_FALSE(mime) << *mime;
        } else {
            // The database names WAV audio in more than one way; it is audio all the same.
            ASSERT_TRUE(mime);
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the text begins with "audio/".
            EXPECT_EQ(mime->rfind("audio/", 0), 0u) << *mime;
        }
    }
}

TEST(UTType, NamesOfWholeFilesNeverApplyAndOtherTagClassesGiveNothing) {
    // "Makefile" and "README" are whole-name patterns of the database: as extensions they mean
    // nothing.
    EXPECT_EQ(mimeOf("Makefile"), "(none)");
    EXPECT_EQ(mimeOf("README"), "(none)");
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension, ""));
    // "audio/mpeg" is a known MIME type, yet it gives nothing here, because identifiers are made
    // from filename extensions only.
    EXPECT_FALSE(UTTypeCreatePreferredIdentifierForTag(kUTTagClassMIMEType, "audio/mpeg"));
    EXPECT_FALSE(UTTypeCopyPreferredTagWithClass("com.example.not-ours", kUTTagClassMIMEType));
    // The lookup also runs the other way, from an identifier back to its preferred extension.
    EXPECT_EQ(UTTypeCopyPreferredTagWithClass("public.mp3", kUTTagClassFilenameExtension).value_or(""), "mp3");
}

TEST(UTType, ConformanceByMediaTypeArchiveAndTheRoots) {
    struct Case {
        const char* identifier;
        const char* to;
        bool conforms;
    };
    // The rows climb from a type to its kind and on to the roots: public.mp3 reaches public.audio,
    // public.data and public.item, but not a sibling kind such as public.movie. A type conforms to
    // itself, letter case is ignored, and a dynamic identifier reaches public.data but no media
    // kind.
    const Case cases[] = {
        {"public.mp3", "public.audio", true},
        {"public.mp3", "public.data", true},
        {"public.mp3", "public.item", true},
        {"public.mp3", "public.movie", false},
        {"PUBLIC.MP3", "public.audio", true},
        {"public.mpeg-4", "public.movie", true},
        {"public.mpeg-4", "public.audio", false},
        {"public.jpeg", "public.image", true},
        {"public.plain-text", "public.text", true},
        {"public.plain-text", "public.plain-text", true},
        {"public.mp3", "public.plain-text", false},
        {"public.zip-archive", "public.archive", true},
        {"public.zip-archive", "public.audio", false},
        {"dyn.filename-extension.velmoraunknown", "public.data", true},
        {"dyn.filename-extension.velmoraunknown", "public.audio", false},
        {"public.mp3", "com.example.editor-document", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTTypeConformsTo(c.identifier, c.to), c.conforms) << c.identifier << " -> " << c.to;
}
