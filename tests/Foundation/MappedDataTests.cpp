/*
 * Checks reading files into NSData, mapped or copied, the errors for paths that cannot be read,
 * and percent-encoding of paths for use in URLs. The mapping test shortens the file while it is
 * mapped, because touching pages past the new end would kill the process with SIGBUS. The encoding
 * test takes texts through escaping and back, then through NSURL, and expects the same bytes at
 * the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "NSCharacterSet.h"
#include "NSData.h"
#include "NSError.h"
#include "NSString.h"
#include "NSURL.h"
#include "TestDevice.h"

TEST(MappedData, AMappedReadHoldsTheFileAndReportsAFileThatShrank) {
    TestDevice device;
    // Large enough to span many pages, with a different last byte so that the comparison also
    // proves the end was read.
    std::string contents(300000, 'x');
    contents[299999] = 'y';
    device.write("/var/mobile/big.bin", contents);
    std::shared_ptr<NSError> error;
    auto data = NSData::dataWithContentsOfFileOptionsError("/var/mobile/big.bin", NSDataReadingMappedIfSafe, &error);
    ASSERT_TRUE(data);
    EXPECT_FALSE(error);
    EXPECT_TRUE(data->isMapped());
    ASSERT_EQ(data->length(), contents.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->bytesPointer()), data->length()), contents);
    EXPECT_TRUE(data->canReadUpTo(data->length()));
    EXPECT_FALSE(data->canReadUpTo(data->length() + 1));

    // The file shrinks under the mapping: its end can no longer be read, and the copy of the
    // bytes never touches the lost pages.
    ASSERT_EQ(::truncate(device.host("/private/var/mobile/big.bin").c_str(), 1000), 0);
    EXPECT_TRUE(data->canReadUpTo(1000));
    // The limit follows the file's present size to the byte, not the page: 1000 passes and 1001
    // does not, although length() was 300000 when the data was mapped.
    EXPECT_FALSE(data->canReadUpTo(1001));
    // Writing would need all the bytes, so it has to fail without reading them.
    EXPECT_FALSE(data->writeToFile("/var/mobile/copy.bin", true));
    EXPECT_TRUE(data->bytes().empty());

    // Without the mapping option the file is read into memory; an empty file reads as empty.
    device.write("/var/mobile/empty.bin", "");
    // mmap refuses a length of zero, so an empty file cannot simply be mapped, yet it must give an
    // object of length 0 and not null.
    auto empty = NSData::dataWithContentsOfFileOptionsError("/var/mobile/empty.bin", NSDataReadingMappedIfSafe, &error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0u);
    auto plain = NSData::dataWithContentsOfFileOptionsError("/var/mobile/big.bin", 0, &error);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isMapped());
    EXPECT_EQ(plain->length(), 1000u);
}

TEST(MappedData, AFileThatCannotBeReadGivesNilAndADescribedError) {
    TestDevice device;
    device.mkdirs("/var/mobile/Folder.mp3");
    struct Case {
        const char* path;
        const char* description;
    };
    // The text holds only the last path component, in curly quotes. The second entry is a folder
    // despite its .mp3 name, so the reason comes from the file system and not the extension.
    const Case cases[] = {
        {"/var/mobile/gone.mp3", "The file \u201cgone.mp3\u201d couldn\u2019t be opened because there is no such file."},
        {"/var/mobile/Folder.mp3", "The file \u201cFolder.mp3\u201d couldn\u2019t be opened because it is a folder."},
    };
    for (const auto& c : cases) {
        std::shared_ptr<NSError> error;
        EXPECT_FALSE(NSData::dataWithContentsOfFileOptionsError(c.path, NSDataReadingMappedIfSafe, &error)) << c.path;
        ASSERT_TRUE(error) << c.path;
        EXPECT_EQ(error->localizedDescription(), c.description);
    }
}

TEST(MappedData, PercentEncodingWithTheURLPathSetDecodesToTheSameBytes) {
    const auto& path = *NSCharacterSet::URLPathAllowedCharacterSet();
    struct Case {
        const char* text;
        const char* escaped;
    };
    // The percent sign is escaped too, as %25; left alone, decoding could misread it. Other
    // characters are escaped per UTF-8 byte, so the two bytes C3 89 become %C3%89.
    const Case cases[] = {
        {"/var/mobile/a b.mp3", "/var/mobile/a%20b.mp3"},
        {"/var/Track #1?;%.mp3", "/var/Track%20%231%3F%3B%25.mp3"},
        {"/var/\"quoted\" 'single'.mp3", "/var/%22quoted%22%20%27single%27.mp3"},
        {"/var/\xC3\x89t\xC3\xA9.m4a", "/var/%C3%89t%C3%A9.m4a"},
        {"/a/b:c@d=e&f+g,h(i)!$*~_-.", "/a/b:c@d=e&f+g,h(i)!$*~_-."},
    };
    for (const auto& c : cases) {
        std::string escaped = NSString::stringByAddingPercentEncodingWithAllowedCharacters(c.text, path);
        EXPECT_EQ(escaped, c.escaped);
        EXPECT_EQ(NSString::stringByRemovingPercentEncoding(escaped), c.text);
    }
    // Joined to a scheme prefix, the URL's path is the file's path exactly.
    const char* names[] = {"/var/mobile/Track #1.mp3", "/var/mobile/e\xCC\x81t\xC3\xA9 \xE2\x80\x8F\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB.m4a",
                           "/var/mobile/100% \"good\"; ok?.wav"};
    // One name mixes an e followed by a combining accent with a precomposed accented letter, so
    // normalizing the text would change its bytes and fail the comparison.
    for (const char* name : names) {
        // The path begins with a slash, so the URL has three in a row: the host part is empty and
        // the whole file path is the URL's path. Unescaped, a "#" or "?" in a name would end that
        // path early.
        auto url = NSURL::URLWithString("filza://" + NSString::stringByAddingPercentEncodingWithAllowedCharacters(name, path));
        ASSERT_TRUE(url) << name;
        EXPECT_EQ(url->scheme(), "filza");
        EXPECT_EQ(url->path(), name);
    }
}
