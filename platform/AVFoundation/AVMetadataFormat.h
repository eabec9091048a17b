/*
 * Names the formats, key spaces and keys by which metadata items are labelled and searched. A key
 * has meaning only together with its key space, since each space spells the same idea in its own
 * way: an album is "albumName", "\xC2\xA9" "alb" or "TALB". AVMetadataItem's search compares the
 * whole text, so case and every byte count. Each constant is an inline pointer, one object shared
 * by all sources that include it.
 */
#pragma once
// Metadata formats, key spaces and keys. iTunes keys are the atom names of an MP4 file's item
// list (0xA9 read as the copyright sign, in UTF-8), ID3 keys the frame identifiers, common keys
// the names the framework gives the values that several formats share.

// Formats.
inline const char* const AVMetadataFormatiTunesMetadata = "com.apple.itunes";
// The same text as AVMetadataKeySpaceID3, so this value alone does not tell a format from a key
// space.
inline const char* const AVMetadataFormatID3Metadata = "org.id3";

// Key spaces.
inline const char* const AVMetadataKeySpaceCommon = "comn";
// Differs from the iTunes format's name, so the two cannot stand in for each other in a search.
inline const char* const AVMetadataKeySpaceiTunes = "itsk";
inline const char* const AVMetadataKeySpaceID3 = "org.id3";

// Common keys.
inline const char* const AVMetadataCommonKeyTitle = "title";
// Common keys are compared with an item's common key, and only when the search names the "comn"
// key space.
inline const char* const AVMetadataCommonKeyCreator = "creator";
inline const char* const AVMetadataCommonKeySubject = "subject";
inline const char* const AVMetadataCommonKeyDescription = "description";
inline const char* const AVMetadataCommonKeyPublisher = "publisher";
inline const char* const AVMetadataCommonKeyCreationDate = "creationDate";
inline const char* const AVMetadataCommonKeyType = "type";
inline const char* const AVMetadataCommonKeyLanguage = "language";
inline const char* const AVMetadataCommonKeyCopyrights = "copyrights";
inline const char* const AVMetadataCommonKeyAlbumName = "albumName";
inline const char* const AVMetadataCommonKeyArtist = "artist";
inline const char* const AVMetadataCommonKeyArtwork = "artwork";
inline const char* const AVMetadataCommonKeySoftware = "software";

// iTunes keys.
inline const char* const AVMetadataiTunesMetadataKeyAlbum = "\xC2\xA9" "alb";
// The literal is split because a hex escape takes every hex digit after it: in "\xA9ART" the A
// would join the escape. The sign takes two bytes in UTF-8, so this key has five bytes for a
// four-byte atom name.
inline const char* const AVMetadataiTunesMetadataKeyArtist = "\xC2\xA9" "ART";
inline const char* const AVMetadataiTunesMetadataKeyUserComment = "\xC2\xA9" "cmt";
// Atom names without the sign are plain four-letter texts.
inline const char* const AVMetadataiTunesMetadataKeyCoverArt = "covr";
inline const char* const AVMetadataiTunesMetadataKeyCopyright = "cprt";
inline const char* const AVMetadataiTunesMetadataKeyReleaseDate = "\xC2\xA9" "day";
inline const char* const AVMetadataiTunesMetadataKeyEncodedBy = "\xC2\xA9" "enc";
// A file may carry its genre as a predefined number here or as free text under the next key; a
// search for one does not find the other.
inline const char* const AVMetadataiTunesMetadataKeyPredefinedGenre = "gnre";
inline const char* const AVMetadataiTunesMetadataKeyUserGenre = "\xC2\xA9" "gen";
inline const char* const AVMetadataiTunesMetadataKeySongName = "\xC2\xA9" "nam";
inline const char* const AVMetadataiTunesMetadataKeyTrackSubTitle = "\xC2\xA9" "st3";
inline const char* const AVMetadataiTunesMetadataKeyEncodingTool = "\xC2\xA9" "too";
inline const char* const AVMetadataiTunesMetadataKeyComposer = "\xC2\xA9" "wrt";
inline const char* const AVMetadataiTunesMetadataKeyAlbumArtist = "aART";
// Track and disc atoms hold binary numbers, while ID3's TRCK and TPOS hold text such as "3/12".
inline const char* const AVMetadataiTunesMetadataKeyTrackNumber = "trkn";
inline const char* const AVMetadataiTunesMetadataKeyDiscNumber = "disk";
inline const char* const AVMetadataiTunesMetadataKeyBeatsPerMin = "tmpo";
inline const char* const AVMetadataiTunesMetadataKeyLyrics = "\xC2\xA9" "lyr";
inline const char* const AVMetadataiTunesMetadataKeyDescription = "desc";

// ID3 keys.
inline const char* const AVMetadataID3MetadataKeyAlbumTitle = "TALB";
inline const char* const AVMetadataID3MetadataKeyLeadPerformer = "TPE1";
inline const char* const AVMetadataID3MetadataKeyBand = "TPE2";
inline const char* const AVMetadataID3MetadataKeyContentType = "TCON";
inline const char* const AVMetadataID3MetadataKeyTitleDescription = "TIT2";
inline const char* const AVMetadataID3MetadataKeySubTitle = "TIT3";
inline const char* const AVMetadataID3MetadataKeyComposer = "TCOM";
inline const char* const AVMetadataID3MetadataKeyLyricist = "TEXT";
inline const char* const AVMetadataID3MetadataKeyCopyright = "TCOP";
inline const char* const AVMetadataID3MetadataKeyTrackNumber = "TRCK";
inline const char* const AVMetadataID3MetadataKeyPartOfASet = "TPOS";
inline const char* const AVMetadataID3MetadataKeyAttachedPicture = "APIC";
inline const char* const AVMetadataID3MetadataKeyComments = "COMM";
// The year frame of ID3v2.3; v2.4 uses TDRC instead, so a reader of both versions has to look for
// both keys.
inline const char* const AVMetadataID3MetadataKeyYear = "TYER";
inline const char* const AVMetadataID3MetadataKeyRecordingTime = "TDRC";
inline const char* const AVMetadataID3MetadataKeyRecordingDates = "TRDA";
inline const char* const AVMetadataID3MetadataKeyPublisher = "TPUB";
inline const char* const AVMetadataID3MetadataKeyLanguage = "TLAN";
inline const char* const AVMetadataID3MetadataKeyEncodedWith = "TSSE";
inline const char* const AVMetadataID3MetadataKeyEncodedBy = "TENC";
inline const char* const AVMetadataID3MetadataKeyBeatsPerMinute = "TBPM";
inline const char* const AVMetadataID3MetadataKeyInitialKey = "TKEY";
inline const char* const AVMetadataID3MetadataKeyInternationalStandardRecordingCode = "TSRC";
