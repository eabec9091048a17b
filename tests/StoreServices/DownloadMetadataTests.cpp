#include <gtest/gtest.h>

#include "NSString.h"
#include "SSDownloadMetadata.h"

TEST(DownloadMetadata, IsKnownByNameAndStartsFromItsDictionary) {
    auto initial = NSDictionary::make({{"is-in-queue", NSNumber::make(0)}});
    auto first = SSDownloadMetadata::metadataWithDictionary(initial);
    auto second = SSDownloadMetadata::metadataWithDictionary(initial);
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    auto flag = cast<NSNumber>(first->valueForKey("is-in-queue"));
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->intValue(), 0);

    // Each record has its own values: filling one changes neither the other nor the dictionary.
    first->setTitle("Song");
    EXPECT_EQ(first->title(), "Song");
    EXPECT_EQ(second->title(), std::nullopt);
    EXPECT_EQ(initial->count(), 1u);
}

TEST(DownloadMetadata, FieldsReadBackAsSetAndUnsetOnesStayUnset) {
    auto record = SSDownloadMetadata::metadataWithDictionary(nullptr);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->kind(), std::nullopt);
    EXPECT_FALSE(record->primaryAssetURL());
    EXPECT_FALSE(record->durationInMilliseconds());

    record->setKind("podcast");
    record->setSortTitle("Title");
    record->setArtistName("");
    record->setCollectionName("Album");
    record->setGenre("Talk");
    record->setComposerName("Composer");
    record->setCopyright("(c)");
    record->setPodcastEpisodeGUID("GUID");
    record->setIndexInCollection(NSNumber::make(3));
    record->setReleaseYear(NSNumber::make(1999));
    record->setDurationInMilliseconds(NSNumber::make(183500.0f));
    record->setReleaseDateString(NSString::make("2001-02-03"));
    record->setPurchaseDate(NSDate::dateWithTimeIntervalSince1970(10));
    record->setPrimaryAssetURL(NSURL::fileURLWithPath("/tmp/a.mp3"));
    record->setThumbnailImageURL(NSURL::fileURLWithPath("/tmp/t.jpg"));
    record->setFullSizeImageURL(NSURL::fileURLWithPath("/tmp/f.jpg"));

    EXPECT_EQ(record->kind(), "podcast");
    EXPECT_EQ(record->sortTitle(), "Title");
    EXPECT_EQ(record->artistName(), "");   // an empty text is a value, not unset
    EXPECT_EQ(record->collectionName(), "Album");
    EXPECT_EQ(record->genre(), "Talk");
    EXPECT_EQ(record->composerName(), "Composer");
    EXPECT_EQ(record->copyright(), "(c)");
    EXPECT_EQ(record->podcastEpisodeGUID(), "GUID");
    EXPECT_EQ(record->indexInCollection()->intValue(), 3);
    EXPECT_EQ(record->releaseYear()->intValue(), 1999);
    EXPECT_FLOAT_EQ(record->durationInMilliseconds()->floatValue(), 183500.0f);
    EXPECT_EQ(NSString::textOf(record->releaseDateString()), "2001-02-03");
    EXPECT_TRUE(record->purchaseDate());
    EXPECT_EQ(record->primaryAssetURL()->path(), "/tmp/a.mp3");
    EXPECT_EQ(record->thumbnailImageURL()->path(), "/tmp/t.jpg");
    EXPECT_EQ(record->fullSizeImageURL()->path(), "/tmp/f.jpg");

    // A date object is as good a release date as a text.
    record->setReleaseDateString(NSDate::dateWithTimeIntervalSince1970(20));
    EXPECT_TRUE(cast<NSDate>(record->releaseDateString()));

    // Setting nil (or nullopt) unsets again.
    record->setKind(std::nullopt);
    record->setPrimaryAssetURL(nullptr);
    EXPECT_EQ(record->kind(), std::nullopt);
    EXPECT_FALSE(record->primaryAssetURL());
    EXPECT_FALSE(record->dictionary()->objectForKey("kind"));
}
