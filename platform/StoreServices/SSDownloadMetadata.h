#pragma once
// The store services' download metadata: the description of one file handed to the download
// queue (its kind, tags, dates, duration and the URLs of its audio and artwork). The class is
// known by name ("SSDownloadMetadata") from the start of the process; an instance is made from
// its class object and initialised with initWithDictionary. Every field is optional: texts are
// std::optional<std::string> (nullopt: unset), the others nil when unset.
#include <memory>
#include <optional>
#include <string>

#include "ClassRegistry.h"
#include "NSDate.h"
#include "NSDictionary.h"
#include "NSNumber.h"
#include "NSURL.h"

class SSDownloadMetadata : public NSObject {
public:
    // Takes the entries of the dictionary (nil: none) as the record's initial values.
    void initWithDictionary(const std::shared_ptr<NSDictionary>& dictionary);
    // The class looked up by name, an instance made and initialised; nil without the class.
    static std::shared_ptr<SSDownloadMetadata> metadataWithDictionary(const std::shared_ptr<NSDictionary>& dictionary);

#define VELMORA_METADATA_TEXT(getter, setter, key)                                    \
    std::optional<std::string> getter() const { return textForKey(key); }           \
    void setter(const std::optional<std::string>& value) { setTextForKey(value, key); }
#define VELMORA_METADATA_OBJECT(type, getter, setter, key)                            \
    std::shared_ptr<type> getter() const { return cast<type>(values_->objectForKey(key)); } \
    void setter(const std::shared_ptr<type>& value) { values_->setObject(value, key); }

    VELMORA_METADATA_TEXT(kind, setKind, "kind")
    VELMORA_METADATA_TEXT(title, setTitle, "title")
    VELMORA_METADATA_TEXT(sortTitle, setSortTitle, "sort-title")
    VELMORA_METADATA_TEXT(artistName, setArtistName, "artist-name")
    VELMORA_METADATA_TEXT(collectionName, setCollectionName, "collection-name")
    VELMORA_METADATA_TEXT(genre, setGenre, "genre")
    VELMORA_METADATA_TEXT(composerName, setComposerName, "composer-name")
    VELMORA_METADATA_TEXT(copyright, setCopyright, "copyright")
    VELMORA_METADATA_TEXT(podcastEpisodeGUID, setPodcastEpisodeGUID, "podcast-episode-guid")
    VELMORA_METADATA_OBJECT(NSNumber, indexInCollection, setIndexInCollection, "index-in-collection")
    VELMORA_METADATA_OBJECT(NSNumber, releaseYear, setReleaseYear, "release-year")
    VELMORA_METADATA_OBJECT(NSNumber, durationInMilliseconds, setDurationInMilliseconds, "duration-in-milliseconds")
    VELMORA_METADATA_OBJECT(NSDate, purchaseDate, setPurchaseDate, "purchase-date")
    // The release date as given: a text (a tag's recorded date) or a date object.
    VELMORA_METADATA_OBJECT(NSObject, releaseDateString, setReleaseDateString, "release-date")
    VELMORA_METADATA_OBJECT(NSURL, primaryAssetURL, setPrimaryAssetURL, "primary-asset-url")
    VELMORA_METADATA_OBJECT(NSURL, thumbnailImageURL, setThumbnailImageURL, "thumbnail-url")
    VELMORA_METADATA_OBJECT(NSURL, fullSizeImageURL, setFullSizeImageURL, "artwork-url")
#undef VELMORA_METADATA_TEXT
#undef VELMORA_METADATA_OBJECT

    // Every value the record holds, under its key (a copy).
    std::shared_ptr<NSDictionary> dictionary() const;

    id valueForKey(const std::string& key) override { return values_->objectForKey(key); }
    std::string className() const override { return "SSDownloadMetadata"; }
    std::string description() const override;

private:
    std::optional<std::string> textForKey(const std::string& key) const;
    void setTextForKey(const std::optional<std::string>& value, const std::string& key);

    std::shared_ptr<NSDictionary> values_ = NSDictionary::make();
};
