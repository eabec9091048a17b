#pragma once
// Reads what the catalogue keeps about an audio file: its tags into a new "ID3Tag" record of
// the helper's context (not saved; the caller saves), its duration and the minutes-and-seconds
// text of a duration, and its embedded artwork as a JPEG file.
#include <memory>
#include <string>

#include "NSArray.h"
#include "NSNumber.h"
#include "NSString.h"
#include "NSURL.h"

class CoreDataHelper;
class ID3Tag;

class ID3TagParser : public NSObject {
public:
    ID3TagParser() = default;
    static std::shared_ptr<ID3TagParser> make() { return std::make_shared<ID3TagParser>(); }

    // A new, filled record in the helper's context; nil for a nil URL or without a context.
    std::shared_ptr<ID3Tag> parseAudioFileForID3Tag(const std::shared_ptr<NSURL>& url);
    // The value of the first item of that key and key space with a value: its text, or the
    // hexadecimal text of its data when its data type is not text. Nil when no item qualifies.
    std::shared_ptr<NSString> getMetadataValueFromAssetArrayFromKeyInKeySpace(const std::shared_ptr<NSArray>& items,
                                                                             const std::string& key,
                                                                             const std::string& keySpace);
    // The genre of an iTunes genre number written in hexadecimal (counted from 1); nil for a
    // nil text, 0, or a number past the table.
    std::shared_ptr<NSString> genreFromHexString(const std::shared_ptr<NSString>& hexString);

    // The 148 genres of ID3v1 and its Winamp extensions; made by initGenreArray on first use.
    std::shared_ptr<NSArray> genreArray();
    void initGenreArray();
    void setGenreArray(std::shared_ptr<NSArray> genres) { genreArray_ = std::move(genres); }

    const std::shared_ptr<CoreDataHelper>& coreDataHelper() const { return coreDataHelper_; }
    void setCoreDataHelper(std::shared_ptr<CoreDataHelper> helper);

    // Seconds of the file's asset, rounded to single precision; not a number when no asset
    // can be made.
    static double getAudiofileDuration(const std::shared_ptr<NSURL>& url);
    // "m:ss" (no hours); "0:00" for nil, a value that is not a number, or an infinite one.
    static std::string convertAudiofileDurationToString(const std::shared_ptr<NSNumber>& seconds);
    // Writes the JPEG of the file's last artwork item at the quality (0 to 1) to the destination,
    // atomically; NO when there is no artwork, the last item cannot be decoded or the write fails.
    static bool saveArtworksForFileAtPathToPathWithQuality(const std::string& sourcePath, const std::string& destinationPath,
                                                           double quality);

    // How long the tag reading waits for the helper's fetched results controller, in seconds
    // of the clock, before it goes on without it.
    static constexpr double kHelperWaitLimit = 5.0;

    std::string className() const override { return "ID3TagParser"; }

private:
    void waitForFetchedResultsController();
    void fillFromInfoDictionary(const std::shared_ptr<NSURL>& url, ID3Tag& tag);

    std::shared_ptr<CoreDataHelper> coreDataHelper_;
    std::shared_ptr<NSArray> genreArray_;
    bool helperWaitGaveUp_ = false;
};
