/*
 * Turns the tags of a file into AVMetadataItem objects, by one of two paths that the container
 * kind selects. For MP4, TagLib only locates the item list; the atoms in it are read as raw bytes
 * and parsed here, so that each value keeps its type code and stored bytes. For MPEG audio, TagLib
 * parses the ID3v2 frames and their values are taken from its frame classes. Both paths add the
 * format's name to the result before any item, and both look up the common key in a fixed table.
 */
#include "MetadataReader.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4atom.h>
#include <taglib/mpegfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/unsynchronizedlyricsframe.h>

#include <map>
#include <mutex>

#include "AVMetadataFormat.h"
#include "AVMetadataItem.h"
#include "Device.h"
#include "MediaContainer.h"
#include "NSNumber.h"

namespace {

class QuietDebugListener : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

// TagLib keeps just the pointer to the listener, hence the static object. The call has to come
// before any parsing, since TagLib's own listener prints to stderr.
void silenceTagLib() {
    static QuietDebugListener listener;
    static std::once_flag once;
    std::call_once(once, [] { TagLib::setDebugListener(&listener); });
}

// A file that TagLib walks for its atoms only.
class AtomFile : public TagLib::File {
public:
    // TagLib's atom parser needs a File, which is abstract, so the members below are stubs. The
    // stream stays the caller's and must outlive this object.
    explicit AtomFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

// Looked up with the atom name as latin1ToUTF8 spells it, so the keys here have to be in UTF-8
// too.
const std::map<std::string, std::string>& iTunesCommonKeys() {
    static const std::map<std::string, std::string> keys = {
        {AVMetadataiTunesMetadataKeySongName, AVMetadataCommonKeyTitle},
        {AVMetadataiTunesMetadataKeyArtist, AVMetadataCommonKeyArtist},
        {AVMetadataiTunesMetadataKeyAlbum, AVMetadataCommonKeyAlbumName},
        {AVMetadataiTunesMetadataKeyComposer, AVMetadataCommonKeyCreator},
        {AVMetadataiTunesMetadataKeyReleaseDate, AVMetadataCommonKeyCreationDate},
        {AVMetadataiTunesMetadataKeyCopyright, AVMetadataCommonKeyCopyrights},
        {AVMetadataiTunesMetadataKeyCoverArt, AVMetadataCommonKeyArtwork},
        {AVMetadataiTunesMetadataKeyUserGenre, AVMetadataCommonKeyType},
        {AVMetadataiTunesMetadataKeyDescription, AVMetadataCommonKeyDescription},
        {AVMetadataiTunesMetadataKeyEncodingTool, AVMetadataCommonKeySoftware},
    };
    return keys;
}

// Recording time and year share a common key, so a tag with both frames gives two items for the
// creation date.
const std::map<std::string, std::string>& id3CommonKeys() {
    static const std::map<std::string, std::string> keys = {
        {AVMetadataID3MetadataKeyTitleDescription, AVMetadataCommonKeyTitle},
        {AVMetadataID3MetadataKeyLeadPerformer, AVMetadataCommonKeyArtist},
        {AVMetadataID3MetadataKeyAlbumTitle, AVMetadataCommonKeyAlbumName},
        {AVMetadataID3MetadataKeyComposer, AVMetadataCommonKeyCreator},
        {AVMetadataID3MetadataKeyContentType, AVMetadataCommonKeyType},
        {AVMetadataID3MetadataKeyCopyright, AVMetadataCommonKeyCopyrights},
        {AVMetadataID3MetadataKeyAttachedPicture, AVMetadataCommonKeyArtwork},
        {AVMetadataID3MetadataKeyPublisher, AVMetadataCommonKeyPublisher},
        {AVMetadataID3MetadataKeyLanguage, AVMetadataCommonKeyLanguage},
        {AVMetadataID3MetadataKeyRecordingTime, AVMetadataCommonKeyCreationDate},
        {AVMetadataID3MetadataKeyYear, AVMetadataCommonKeyCreationDate},
        {AVMetadataID3MetadataKeyEncodedWith, AVMetadataCommonKeySoftware},
    };
    return keys;
}

// A key without a common counterpart gives an empty string; its item is still listed under its own
// key.
std::string commonKeyOf(const std::map<std::string, std::string>& keys, const std::string& key) {
    auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

// Atom names are bytes; 0xA9 and the other high bytes read as Latin-1.
std::string latin1ToUTF8(const TagLib::ByteVector& name) {
    std::string out;
    for (char c : name) {
        // char may be signed, in which case 0xA9 would be negative and pass the test for ASCII
        // below.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else {
            // Two bytes are enough for any Latin-1 character: 0xA9 becomes 0xC0 | 2 and 0x80 |
            // 0x29, that is C2 A9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// The casts come before the shifts because a byte of 0x80 or more, promoted to int, would be
// shifted into the sign bit.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Picks the object by the type code of the data atom: 1 is UTF-8 text, 2 is UTF-16 big-endian text
// and 21 a signed big-endian integer. Anything else stays as bytes.
id iTunesValue(uint32_t type, const std::vector<uint8_t>& bytes) {
    TagLib::ByteVector vector(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
    switch (type) {
    case 1: return NSStr(TagLib::String(vector, TagLib::String::UTF8).to8Bit(true));
    case 2: return NSStr(TagLib::String(vector, TagLib::String::UTF16BE).to8Bit(true));
    case 21:
        if (bytes.size() == 1 || bytes.size() == 2 || bytes.size() == 3 || bytes.size() == 4 || bytes.size() == 8) {
            // Only the first byte carries the sign. FF FE starts as -1 and becomes -1 * 256 + 254
            // = -2; 01 00 becomes 256.
            int64_t v = static_cast<int8_t>(bytes[0]);
            for (size_t i = 1; i < bytes.size(); ++i) v = v * 256 + bytes[i];
            return NSNumber::make(static_cast<long long>(v));
        }
        // An integer of an unusual size, an empty one included, is handed over as its bytes.
        return NSData::make(bytes);
    default: return NSData::make(bytes);
    }
}

// The items of one atom of the item list: one per "data" atom inside it.
void readItemAtom(const std::string& key, const std::vector<uint8_t>& atom, size_t headerSize,
                  std::vector<std::shared_ptr<AVMetadataItem>>& items) {
    std::string commonKey = commonKeyOf(iTunesCommonKeys(), key);
    size_t offset = headerSize;
    // A data atom starts with 16 bytes: length, name, type and locale, four each. With fewer left
    // there is no further one to read.
    while (offset + 16 <= atom.size()) {
        uint32_t length = be32(&atom[offset]);
        // A length under 16 would put the payload's start behind its end, and a zero would never
        // advance the loop. The subtraction cannot wrap, as the loop condition keeps offset below
        // the size.
        if (length < 16 || length > atom.size() - offset) break;
        if (std::equal(atom.begin() + offset + 4, atom.begin() + offset + 8, "data")) {
            // The type code is in the low 24 bits; the top byte is dropped.
            uint32_t type = be32(&atom[offset + 8]) & 0xFFFFFF;
            std::vector<uint8_t> payload(atom.begin() + offset + 16, atom.begin() + offset + length);
            auto attributes = NSDictionary::make({{"dataType", NSNumber::make(static_cast<long long>(type))},
                                                  {"dataTypeNamespace", NSStr("com.apple.itunes")}});
            // The value has to be made before the payload is moved into the item's data in the
            // next statement.
            id value = iTunesValue(type, payload);
            items.push_back(std::make_shared<AVMetadataItem>(key, AVMetadataKeySpaceiTunes, commonKey, value, attributes,
                                                             NSData::make(std::move(payload))));
        }
        offset += length;
    }
}

// A file that does not open or has no item list leaves the result untouched. The stream is
// declared before the file that reads through it, so it is destroyed after it.
void readItemList(const std::string& hostPath, MetadataReader::Result& result) {
    TagLib::FileStream stream(hostPath.c_str(), true);
    if (!stream.isOpen()) return;
    AtomFile file(&stream);
    TagLib::MP4::Atoms atoms(&file);
    TagLib::MP4::Atom* list = atoms.find("moov", "udta", "meta", "ilst");
    if (!list) return;
    result.formats.push_back(AVMetadataFormatiTunesMetadata);
    for (TagLib::MP4::Atom* child : list->children) {
        // The "----" atoms name their key in further atoms inside them, which readItemAtom does
        // not look at. An atom under 8 bytes has no complete header.
        if (child->name == "----" || child->length < 8 || child->offset < 0) continue;
        // TagLib has checked that the atom lies inside the file.
        file.seek(child->offset);
        TagLib::ByteVector block = file.readBlock(static_cast<size_t>(child->length));
        // Past this check the atom has at least its 8 header bytes, which the read of its length
        // below relies on.
        if (block.size() != static_cast<unsigned>(child->length)) continue;
        std::vector<uint8_t> atom(block.begin(), block.end());
        // A 32-bit length of 1 means that the real length follows the name as 64 bits, which makes
        // the header 16 bytes long.
        size_t header = be32(atom.data()) == 1 ? 16 : 8;
        readItemAtom(latin1ToUTF8(child->name), atom, header, result.iTunes);
    }
}

id pictureValue(const TagLib::ID3v2::AttachedPictureFrame* frame) {
    auto picture = frame->picture();
    auto data = NSData::make(picture.data(), picture.size());
    // Before iOS 8 the framework gave a picture as a dictionary with its data and MIME type.
    if (Device::shared().systemVersionFloat() < 8.0f)
        return NSDictionary::make({{"data", data},
                                   {"MIME", NSStr(frame->mimeType().to8Bit(true))},
                                   {"picturetype", NSNumber::make(static_cast<int>(frame->type()))},
                                   {"description", NSStr(frame->description().to8Bit(true))}});
    return data;
}

void readID3(const std::string& hostPath, MetadataReader::Result& result) {
    TagLib::FileStream stream(hostPath.c_str(), true);
    if (!stream.isOpen()) return;
    // The last argument turns off reading the audio properties, as only the tag is needed.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return;
    result.formats.push_back(AVMetadataFormatID3Metadata);
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList()) {
        // The frame ID is built with its size because a ByteVector's data is not a terminated
        // string.
        std::string key(frame->frameID().data(), frame->frameID().size());
        id value;
        // Pictures need their bytes and not a text form. Comments and lyrics also carry a language
        // and a description, so text() picks the text alone; other frames give whatever toString
        // makes of them.
        if (auto picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
            value = pictureValue(picture);
        else if (auto comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame))
            value = NSStr(comment->text().to8Bit(true));
        else if (auto lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame))
            value = NSStr(lyrics->text().to8Bit(true));
        else
            value = NSStr(frame->toString().to8Bit(true));
        // Unlike the iTunes items, these come without attributes and without the stored bytes.
        result.id3.push_back(std::make_shared<AVMetadataItem>(key, AVMetadataKeySpaceID3, commonKeyOf(id3CommonKeys(), key),
                                                              value, nullptr, nullptr));
    }
}

}  // namespace

// The kind is taken from the caller and not checked against the file. Kinds other than these two
// give an empty result without the file being opened.
MetadataReader::Result MetadataReader::read(const std::string& hostPath, MediaContainer::Kind kind) {
    silenceTagLib();
    Result result;
    switch (kind) {
    case MediaContainer::Kind::MP4: readItemList(hostPath, result); break;
    case MediaContainer::Kind::MPEGAudio: readID3(hostPath, result); break;
    default: break;
    }
    return result;
}
