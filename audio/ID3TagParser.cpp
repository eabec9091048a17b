/*
 * Turns an audio file into a filled tag record, a duration or a JPEG of its artwork. The record is
 * inserted into the helper's context and filled from the first source that has items: iTunes
 * metadata, then ID3, then the common metadata, and otherwise the info dictionary of the audio
 * file. A missing duration is then taken from the asset. The helper has to be set before a file is
 * parsed, while the duration and artwork functions are static and need none. The parser keeps the
 * genre table and the outcome of the helper wait between files.
 */
#include "ID3TagParser.h"

#include <climits>
#include <limits>
#include <cmath>
#include <algorithm>
#include <vector>

#include "AVFoundation.h"
#include "AudioToolbox.h"
#include "Clock.h"
#include "CoreDataHelper.h"
#include "ID3Tag.h"
#include "NSDictionary.h"
#include "NSLog.h"
#include "NSNumberFormatter.h"
#include "NSThread.h"
#include "UIImage.h"

namespace {

// The order is the data: genreFromHexString finds a name by its position, so an entry may not be
// moved or removed. "Fusion" stands here twice, so a name does not always lead back to one
// position.
const char* const kGenres[] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal", "New Age", "Oldies",
    "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
    "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical",
    "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "Alternative Rock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial",
    "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes",
    "Trailer", "Lo-Fi", "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk/Rock", "National Folk", "Swing", "Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock", "Big Band",
    "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A Cappella", "Euro-House",
    "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk",
    "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian",
    "Christian Rock", "Merengue", "Salsa", "Thrash Metal", "Anime", "Jpop", "Synthpop",
};
// A dropped comma would join two neighbouring names and shift all later ones without a compile
// error; the count catches that.
static_assert(sizeof kGenres / sizeof kGenres[0] == 148);

// Compares characters directly, so the result depends neither on the locale nor on the sign of
// char, as it would with std::isspace.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text scanners' integer readers: leading blanks, then the number; nullopt when there is
// none (the caller's value stays). Numbers past the range give the range's end.
std::optional<long long> scanInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    // One sign is accepted and a digit must follow it directly, so "-" and "+ 5" both give
    // nullopt.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    long long value = 0;
    // The cap after each digit keeps a long run of digits from overflowing, yet lies above the int
    // range so that the clamp below still sees the excess: "99999999999" stops at 4294967296 and
    // ends as INT_MAX.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 32);
    value = negative ? -value : value;
    return std::clamp<long long>(value, INT_MIN, INT_MAX);
}

// Works like scanInt but takes no sign, skips an optional "0x" and caps at UINT_MAX. It stops at
// the first character that is not a hexadecimal digit, so "12g" gives 18.
std::optional<unsigned long long> scanHexInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // The prefix is skipped even when nothing follows it; a bare "0x" then fails the digit test
    // below and gives nullopt.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (i >= text.size() || digit(text[i]) < 0) return std::nullopt;
    unsigned long long value = 0;
    for (; i < text.size() && digit(text[i]) >= 0; ++i) value = std::min<unsigned long long>(value * 16 + digit(text[i]), UINT_MAX);
    return value;
}

// Nil becomes nullopt, so the record keeps "no value" apart from an empty text.
std::optional<std::string> optionalText(const std::shared_ptr<NSString>& text) {
    return text ? std::optional<std::string>(text->string()) : std::nullopt;
}
// Values that are not text are turned into text by textOf. The dictionary itself must not be null;
// fillFromInfoDictionary has checked it before the first call.
std::optional<std::string> optionalText(const std::shared_ptr<NSDictionary>& dictionary, const char* key) {
    auto value = dictionary->objectForKey(key);
    return value ? std::optional<std::string>(NSString::textOf(value)) : std::nullopt;
}

// Seconds as a single-precision number; values beyond its range become infinite.
float toFloat(double seconds) {
    // Casting a double outside the float range is undefined in C++, so both ends are handled
    // before the cast. NaN fails both comparisons and passes through as NaN.
    if (seconds > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (seconds < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(seconds);
}

// The asset's duration in seconds (single precision); not a number when it has none.
double durationOf(const std::shared_ptr<AVURLAsset>& asset) {
    // The invalid time converts to NaN seconds, so a null asset needs no separate return.
    CMTime duration = asset ? asset->duration() : kCMTimeInvalid;
    return toFloat(CMTimeGetSeconds(duration));
}
// Narrows before boxing, so a stored duration has the same precision as the one
// getAudiofileDuration returns.
std::shared_ptr<NSNumber> singlePrecision(double seconds) { return NSNumber::make(toFloat(seconds)); }

// An ID3 or info-dictionary track text: the part before the first "/".
std::string beforeSlash(const std::string& text) { return text.substr(0, text.find('/')); }

}  // namespace

// Clearing the flag gives a new helper its own full wait, even if the parser gave up on the one
// before.
void ID3TagParser::setCoreDataHelper(std::shared_ptr<CoreDataHelper> helper) {
    coreDataHelper_ = std::move(helper);
    helperWaitGaveUp_ = false;
}

// Replaces whatever table is set, including one handed in through setGenreArray.
void ID3TagParser::initGenreArray() {
    auto genres = NSArray::make();
    for (const char* genre : kGenres) genres->addObject(NSStr(genre));
    genreArray_ = genres;
}

// A table given through setGenreArray is used as it is; setting it to null makes the next call
// build the standard one again.
std::shared_ptr<NSArray> ID3TagParser::genreArray() {
    if (!genreArray_) initGenreArray();
    return genreArray_;
}

// The number counts from 1 and the table from 0: "0012" is 18, which reads position 17, "Rock". A
// text without hexadecimal digits counts as 0 and gives nil.
std::shared_ptr<NSString> ID3TagParser::genreFromHexString(const std::shared_ptr<NSString>& hexString) {
    if (!hexString) return nullptr;
    unsigned long long v = scanHexInt(hexString->string()).value_or(0);
    auto genres = genreArray();
    // Zero has to be refused before the subtraction, because v is unsigned and v - 1 would wrap
    // round. The upper bound is the current table's count, so it also fits a replaced table.
    if (v == 0 || v > genres->count()) return nullptr;
    return cast<NSString>(genres->objectAtIndex(v - 1));
}

// Tries the matching items in their order and returns the first value that is not empty. The
// callers get plain text for names and hexadecimal text for binary values, such as the iTunes
// track and genre numbers.
std::shared_ptr<NSString> ID3TagParser::getMetadataValueFromAssetArrayFromKeyInKeySpace(const std::shared_ptr<NSArray>& items,
                                                                                      const std::string& key,
                                                                                      const std::string& keySpace) {
    auto matching = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, key, keySpace);
    std::shared_ptr<NSString> value;
    for (const id& object : *matching) {
        auto item = cast<AVMetadataItem>(object);
        const std::string& space = item->keySpace();
        if (space != AVMetadataKeySpaceID3 && space != AVMetadataKeySpaceiTunes && space != AVMetadataKeySpaceCommon) continue;
        auto attributes = item->extraAttributes();
        auto dataType = attributes ? attributes->objectForKey("dataType") : nullptr;
        // An item without a data type is read as text, the same as type 1. Any other type goes out
        // as hexadecimal digits, the form scanHexInt reads.
        if (!dataType || Numbers::integerValue(dataType) == 1) {
            value = item->stringValue();
        } else {
            auto data = item->dataValue();
            value = data ? NSStr(data->hexadecimalString()) : nullptr;
        }
        if (value && !value->string().empty()) return value;
    }
    // Reached when no item gave a text with characters in it; the result is that of the last item
    // read, so it can be empty as well as null.
    return value;
}

// Blocks the calling thread, looking about once a second, until the helper has its fetched results
// controller or the time limit has passed. It returns at once without a helper or after an earlier
// wait ran out.
void ID3TagParser::waitForFetchedResultsController() {
    if (helperWaitGaveUp_ || !coreDataHelper_) return;
    Clock& clock = Clock::shared();
    double deadline = clock.now() + kHelperWaitLimit;
    while (!coreDataHelper_->fetchedResultsController()) {
        if (clock.now() >= deadline) {
            // A helper without a list (no entity name, no store) would keep the reader here for
            // good; the tags need only its context.
            NSLog("ID3TagParser: no fetched results controller after %i s, reading tags without it",
                  static_cast<int>(kHelperWaitLimit));
            // Remembered so that the following files do not each wait again; otherwise a hundred
            // files would add about 500 seconds. setCoreDataHelper clears it.
            helperWaitGaveUp_ = true;
            return;
        }
        NSThread::sleepForTimeInterval(1.0);
    }
}

// The last source, used when the asset offers no metadata items. Each return before the first
// setter leaves the record untouched, and parseAudioFileForID3Tag then still adds the duration.
void ID3TagParser::fillFromInfoDictionary(const std::shared_ptr<NSURL>& url, ID3Tag& tag) {
    AudioFileID file = nullptr;
    if (AudioFileOpenURL(url, kAudioFileReadPermission, 0, &file) != noErr) return;
    // Closes the file on each way out from here on, so the early returns below need no cleanup of
    // their own.
    struct Closer {
        AudioFileID file;
        ~Closer() { AudioFileClose(file); }
    } closer{file};

    UInt32 size = 0;
    // The info dictionary is read only for a file that carries an ID3 tag; a missing or empty tag
    // ends the attempt here.
    if (AudioFileGetPropertyInfo(file, kAudioFilePropertyID3Tag, &size, nullptr) != noErr || size == 0) return;
    std::vector<uint8_t> bytes(size);
    if (AudioFileGetProperty(file, kAudioFilePropertyID3Tag, &size, bytes.data()) != noErr) return;
    UInt32 tagSize = 0, tagSizeSize = sizeof tagSize;
    // Only the status counts: bytes for which no tag size can be worked out end the attempt.
    if (AudioFormatGetProperty(kAudioFormatProperty_ID3TagSize, size, bytes.data(), &tagSizeSize, &tagSize) != noErr) return;
    std::shared_ptr<NSDictionary> info;
    UInt32 infoSize = sizeof info;
    if (AudioFileGetProperty(file, kAudioFilePropertyInfoDictionary, &infoSize, &info) != noErr || !info) return;

    // parseAudioFileForID3Tag has already waited before it calls this method, so normally this
    // passes straight through.
    waitForFetchedResultsController();
    tag.setAlbum(optionalText(info, kAFInfoDictionary_Album));
    if (auto seconds = info->objectForKey(kAFInfoDictionary_ApproximateDurationInSeconds)) {
        NSNumberFormatter formatter;
        formatter.setNumberStyle(NSNumberFormatter::Style::Decimal);
        auto number = formatter.numberFromString(NSString::textOf(seconds));
        // A text the formatter cannot read leaves the duration nil, which makes
        // parseAudioFileForID3Tag take it from the asset.
        tag.setApproxDuration(number ? singlePrecision(number->doubleValue()) : nullptr);
    } else {
        tag.setApproxDuration(nullptr);
    }
    tag.setArtist(optionalText(info, kAFInfoDictionary_Artist));
    tag.setGenre(optionalText(info, kAFInfoDictionary_Genre));
    tag.setTitle(optionalText(info, kAFInfoDictionary_Title));
    tag.setYear(optionalText(info, kAFInfoDictionary_Year));
    tag.setComposer(optionalText(info, kAFInfoDictionary_Composer));
    tag.setRecordedDate(optionalText(info, kAFInfoDictionary_RecordedDate));
    tag.setCopyright(optionalText(info, kAFInfoDictionary_Copyright));

    std::string track = NSString::textOf(info->objectForKey(kAFInfoDictionary_TrackNumber));
    int number = NSString::intValue(beforeSlash(track));
    // Zero, negative or unreadable numbers leave the track number without a value.
    if (number > 0) tag.setTrackNumber(NSNumber::make(number));
    size_t slash = track.find('/');
    // The second test asks for text after the slash: in "3/12" the slash is at 1, and 2 is below
    // the length 4, so the total is read from "12".
    bool totalFollows = slash != std::string::npos && slash + 1 < track.size();
    tag.setTotalTracks(NSNumber::make(NSString::intValue(totalFollows ? track.substr(slash + 1) : track)));
}

// Inserts the record first and fills it afterwards, so a file without any tags still yields a
// record, with at least its duration set. The checks before the insertion keep a call without a
// URL, helper or context from leaving anything behind.
std::shared_ptr<ID3Tag> ID3TagParser::parseAudioFileForID3Tag(const std::shared_ptr<NSURL>& url) {
    if (!url || !coreDataHelper_) return nullptr;
    auto context = coreDataHelper_->managedObjectContext();
    if (!context) return nullptr;
    auto tag = context->insertNewObject<ID3Tag>("ID3Tag");
    if (!tag) return nullptr;

    // One asset serves the metadata and, when the tags give none, the duration; its items go
    // when this block ends.
    auto asset = AVURLAsset::URLAssetWithURLOptions(url, nullptr);
    {
        waitForFetchedResultsController();
        // Without any metadata format, both format lists stay null and the choice below goes on to
        // the common metadata.
        bool named = asset->availableMetadataFormats()->count() > 0;
        std::shared_ptr<NSArray> iTunes = named ? asset->metadataForFormat(AVMetadataFormatiTunesMetadata) : nullptr;
        // The ID3 items are fetched only when there are no iTunes items, so one file never mixes
        // the two. Testing named first also protects the use of iTunes, which is null otherwise.
        std::shared_ptr<NSArray> id3 = named && iTunes->count() == 0 ? asset->metadataForFormat(AVMetadataFormatID3Metadata) : nullptr;
        std::shared_ptr<NSArray> common;

        auto value = [this](const std::shared_ptr<NSArray>& items, const char* key, const char* space) {
            return getMetadataValueFromAssetArrayFromKeyInKeySpace(items, key, space);
        };
        if (iTunes && iTunes->count() > 0) {
            const char* space = AVMetadataKeySpaceiTunes;
            auto track = value(iTunes, AVMetadataiTunesMetadataKeyTrackNumber, space);
            // The track value is binary and arrives as hexadecimal text; its number is in the
            // third and fourth byte, characters 4 to 7. "0000000C000F0000" gives "000C", track 12.
            // Shorter texts do not hold these bytes and are skipped.
            if (track && track->string().size() >= 8) {
                unsigned long long number = scanHexInt(track->string().substr(4, 4)).value_or(1);
                // Zero leaves the track number without a value, while digits that cannot be read
                // have already become 1.
                if (number != 0) tag->setTrackNumber(NSNumber::make(number));
            }
            tag->setAlbum(optionalText(value(iTunes, AVMetadataiTunesMetadataKeyAlbum, space)));
            tag->setArtist(optionalText(value(iTunes, AVMetadataiTunesMetadataKeyArtist, space)));
            // The genre is stored as a number here, unlike in the other sources, and so goes
            // through the genre table.
            tag->setGenre(optionalText(genreFromHexString(value(iTunes, AVMetadataiTunesMetadataKeyPredefinedGenre, space))));
            tag->setTitle(optionalText(value(iTunes, AVMetadataiTunesMetadataKeySongName, space)));
            tag->setComposer(optionalText(value(iTunes, AVMetadataiTunesMetadataKeyComposer, space)));
            tag->setRecordedDate(optionalText(value(iTunes, AVMetadataiTunesMetadataKeyReleaseDate, space)));
            tag->setCopyright(optionalText(value(iTunes, AVMetadataiTunesMetadataKeyCopyright, space)));
        } else if (id3 && id3->count() > 0) {
            const char* space = AVMetadataKeySpaceID3;
            if (auto track = value(id3, AVMetadataID3MetadataKeyTrackNumber, space)) {
                // "7/12" gives 7, and a text without a leading number counts as track 1. Zero
                // again sets nothing.
                long long number = scanInt(beforeSlash(track->string())).value_or(1);
                if (number != 0) tag->setTrackNumber(NSNumber::make(number));
            }
            tag->setAlbum(optionalText(value(id3, AVMetadataID3MetadataKeyAlbumTitle, space)));
            tag->setArtist(optionalText(value(id3, AVMetadataID3MetadataKeyLeadPerformer, space)));
            tag->setGenre(optionalText(value(id3, AVMetadataID3MetadataKeyContentType, space)));
            tag->setTitle(optionalText(value(id3, AVMetadataID3MetadataKeyTitleDescription, space)));
            tag->setComposer(optionalText(value(id3, AVMetadataID3MetadataKeyComposer, space)));
            tag->setCopyright(optionalText(value(id3, AVMetadataID3MetadataKeyCopyright, space)));
        } else if ((common = asset->commonMetadata())->count() > 0) {
            // The common list was assigned within the condition above, so it is fetched only when
            // both format lists have no items.
            const char* space = AVMetadataKeySpaceCommon;
            tag->setAlbum(optionalText(value(common, AVMetadataCommonKeyAlbumName, space)));
            tag->setArtist(optionalText(value(common, AVMetadataCommonKeyArtist, space)));
            tag->setGenre(optionalText(value(common, AVMetadataCommonKeyType, space)));
            tag->setTitle(optionalText(value(common, AVMetadataCommonKeyTitle, space)));
            // The common keys have no separate composer, so the creator fills that field.
            tag->setComposer(optionalText(value(common, AVMetadataCommonKeyCreator, space)));
            tag->setRecordedDate(optionalText(value(common, AVMetadataCommonKeyCreationDate, space)));
            tag->setCopyright(optionalText(value(common, AVMetadataCommonKeyCopyrights, space)));
        } else {
            fillFromInfoDictionary(url, *tag);
        }
    }

    auto duration = tag->approxDuration();
    // Of the four sources only the info dictionary sets a duration, so for the others it comes
    // from the asset here. A stored 0 counts as missing; an asset without a duration stores NaN.
    if (!duration || duration->doubleValue() == 0) tag->setApproxDuration(singlePrecision(durationOf(asset)));
    return tag;
}

// Makes a new asset on each call and keeps nothing, so a caller that asks repeatedly has the file
// opened up again each time.
double ID3TagParser::getAudiofileDuration(const std::shared_ptr<NSURL>& url) {
    return durationOf(AVURLAsset::URLAssetWithURLOptions(url, nullptr));
}

std::string ID3TagParser::convertAudiofileDurationToString(const std::shared_ptr<NSNumber>& seconds) {
    // Nil is treated as 0 and comes out as "0:00" through the normal path.
    float v = seconds ? seconds->floatValue() : 0.0f;
    // Not a number, infinite, or beyond any duration: nothing to convert to minutes.
    if (!std::isfinite(v) || std::fabs(v) >= 1e15f) return "0:00";
    long long t = static_cast<long long>(v);
    long long m = t / 60;
    // Minutes are cut off but seconds are rounded: 125.7 gives t 125, m 2 and a rest of 5.7, so
    // "2:06".
    long long s = std::llround(v - 60.0f * static_cast<float>(m));
    // A value that is not zero but rounds to zero seconds, such as 0.3, shows as one second, so a
    // very short sound does not look empty.
    if (t >= -59 && t <= 59 && s == 0 && v != 0) return "0:01";
    // Rounding can fill the minute: 119.6 gives m 1 and a rest of 59.6, which rounds to 60.
    // Carrying it over gives "2:00" instead of "1:60".
    if (s == 60) return NSString::stringWithFormat("%i:%02i", m + 1, 0);
    return NSString::stringWithFormat("%i:%02i", m, s);
}

bool ID3TagParser::saveArtworksForFileAtPathToPathWithQuality(const std::string& sourcePath, const std::string& destinationPath,
                                                             double quality) {
    auto asset = AVURLAsset::URLAssetWithURLOptions(NSURL::fileURLWithPath(sourcePath), nullptr);
    if (!asset) return false;
    auto items = AVMetadataItem::metadataItemsFromArrayWithKeyKeySpace(asset->commonMetadata(), AVMetadataCommonKeyArtwork,
                                                                      AVMetadataKeySpaceCommon);
    if (items->count() == 0) return false;
    std::shared_ptr<NSData> jpeg;
    // The loop does not stop at the first picture; each ID3 or iTunes item with a value replaces
    // the result of the one before, and items of other key spaces leave it alone.
    for (const id& object : *items) {
        auto item = cast<AVMetadataItem>(object);
        if (item->keySpace() == AVMetadataKeySpaceID3) {
            id value = item->value();
            // An ID3 picture may come as a dictionary with the image bytes under "data", or as the
            // bytes themselves; both end up in value.
            if (auto dictionary = cast<NSDictionary>(value)) value = dictionary->objectForKey("data");
            if (value) jpeg = UIImageJPEGRepresentation(UIImage::imageWithData(cast<NSData>(value)), quality);
        } else if (item->keySpace() == AVMetadataKeySpaceiTunes) {
            jpeg = UIImageJPEGRepresentation(UIImage::imageWithData(cast<NSData>(item->value())), quality);
        }
    }
    // The null test comes first, so nothing is written at the destination when no picture could be
    // encoded.
    return jpeg && jpeg->writeToFile(destinationPath, true);
}
