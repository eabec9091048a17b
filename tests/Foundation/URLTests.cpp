#include <gtest/gtest.h>

#include "NSURL.h"
#include "TestDevice.h"

TEST(URL, FileURLWithHostLocalhostGivesItsPathBack) {
    auto url = NSURL::URLWithSchemeHostPath("file", "localhost", "/var/mobile/Library/Caches/com.velmora.plus");
    EXPECT_EQ(url->scheme(), "file");
    EXPECT_EQ(url->host(), "localhost");
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->path(), "/var/mobile/Library/Caches/com.velmora.plus");
    EXPECT_EQ(url->absoluteString(), "file://localhost/var/mobile/Library/Caches/com.velmora.plus");
    EXPECT_EQ(url->lastPathComponent(), "com.velmora.plus");
    EXPECT_EQ(url->pathExtension(), "plus");
}

TEST(URL, PathsArePercentEscapedAndComeBackUnchanged) {
    struct Case {
        const char* path;
        const char* escaped;
    };
    const Case cases[] = {
        {"/var/mobile/My Song.mp3", "/var/mobile/My%20Song.mp3"},
        {"/var/mobile/#1 hit?.m4a", "/var/mobile/%231%20hit%3F.m4a"},
        {"/var/mobile/100%.wav", "/var/mobile/100%25.wav"},
        {"/var/mobile/Café/été.aiff", "/var/mobile/Caf%C3%A9/%C3%A9t%C3%A9.aiff"},
        {"/var/mobile/a;b&c=d+e'(f)@g.caf", "/var/mobile/a%3Bb&c=d+e'(f)@g.caf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto url = NSURL::URLWithSchemeHostPath("file", "localhost", c.path);
        EXPECT_EQ(url->absoluteString(), std::string("file://localhost") + c.escaped);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_TRUE(url->query().empty());
        // Read back from its text, it is the same URL.
        auto parsed = NSURL::URLWithString(url->absoluteString());
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->path(), c.path);
        EXPECT_TRUE(parsed->isEqual(url.get()));
    }
}

TEST(URL, FileURLOfAPathMarksFolders) {
    TestDevice device;
    device.write("/var/mobile/song.mp3", "x");
    auto file = NSURL::fileURLWithPath("/var/mobile/song.mp3");
    EXPECT_EQ(file->absoluteString(), "file:///var/mobile/song.mp3");
    EXPECT_EQ(file->host(), "");
    auto folder = NSURL::fileURLWithPath("/var/mobile");
    EXPECT_EQ(folder->absoluteString(), "file:///var/mobile/");
    EXPECT_EQ(folder->path(), "/var/mobile");
    EXPECT_TRUE(NSURL::fileURLWithPath("/var/mobile/song.mp3")->isEqual(file.get()));
    EXPECT_FALSE(NSURL::fileURLWithPath("/var/mobile/other.mp3")->isEqual(file.get()));

    // Told whether the path is a folder, the URL is the one the device would give, unasked.
    EXPECT_TRUE(NSURL::fileURLWithPathIsDirectory("/var/mobile/song.mp3", false)->isEqual(file.get()));
    EXPECT_TRUE(NSURL::fileURLWithPathIsDirectory("/var/mobile", true)->isEqual(folder.get()));
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory("/var/mobile/", true)->absoluteString(), "file:///var/mobile/");
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory("/var/mobile", false)->absoluteString(), "file:///var/mobile");
    EXPECT_EQ(NSURL::fileURLWithPathIsDirectory("/var/gone", true)->absoluteString(), "file:///var/gone/");
}

TEST(URL, ParsesSchemeHostPathQueryAndFragment) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"assets-library://asset/asset.JPG?id=1000000001&ext=JPG", "assets-library", "asset", "/asset.JPG", "id=1000000001&ext=JPG"},
        {"cydia://package/com.velmora.plus", "cydia", "package", "/com.velmora.plus", ""},
        {"filza:///var/mobile/My%20Song.mp3", "filza", "", "/var/mobile/My Song.mp3", ""},
        {"https://example.com/a/b?x=1#top", "https", "example.com", "/a/b", "x=1"},
        {"mailto:someone@example.com", "mailto", "", "someone@example.com", ""},
        {"/var/mobile/x", "", "", "/var/mobile/x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = NSURL::URLWithString(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->absoluteString(), c.text);
    }
    EXPECT_EQ(NSURL::URLWithString("https://example.com/a#top")->fragment(), "top");
    for (const char* bad : {"", "file:///with space", "file:///tab\there", "file:///é"}) EXPECT_FALSE(NSURL::URLWithString(bad)) << bad;
}

TEST(URL, RelativeTextLandsInsideOrBesideTheBaseFolderByItsTrailingSlash) {
    auto withoutSlash = NSURL::URLWithSchemeHostPath("file", "localhost", "/var/mobile/Library/Caches/com.velmora.plus");
    auto withSlash = NSURL::URLWithSchemeHostPath("file", "localhost", "/var/mobile/Library/Caches/com.velmora.plus/");
    struct Case {
        std::shared_ptr<NSURL> base;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {withoutSlash, ".Velmora+searchCompleted", "file://localhost/var/mobile/Library/Caches/.Velmora+searchCompleted"},
        {withSlash, ".Velmora+searchCompleted", "file://localhost/var/mobile/Library/Caches/com.velmora.plus/.Velmora+searchCompleted"},
        {withSlash, "../x.plist", "file://localhost/var/mobile/Library/Caches/x.plist"},
        {withSlash, "./a/./b/../c", "file://localhost/var/mobile/Library/Caches/com.velmora.plus/a/c"},
        {withSlash, "/etc/hosts", "file://localhost/etc/hosts"},
        {withSlash, "?q=1", "file://localhost/var/mobile/Library/Caches/com.velmora.plus/?q=1"},
        {withSlash, "My Song.mp3", "file://localhost/var/mobile/Library/Caches/com.velmora.plus/My%20Song.mp3"},
        {withSlash, "cydia://package/x", "cydia://package/x"},
        {nullptr, "cydia://package/x", "cydia://package/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = NSURL::URLWithStringRelativeToURL(c.text, c.base);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->absoluteString(), c.expected);
    }
    // The same text against the same base gives the same URL each time.
    EXPECT_TRUE(NSURL::URLWithStringRelativeToURL(".Velmora+searchCompleted", withoutSlash)
                    ->isEqual(NSURL::URLWithStringRelativeToURL(".Velmora+searchCompleted", withoutSlash).get()));
}

TEST(URL, AppendingAComponentPutsOneSlashBetween) {
    TestDevice device;
    for (const char* folder : {"/var/mobile/Library/Caches/com.velmora.plus", "/var/mobile/Library/Caches/com.velmora.plus/"}) {
        SCOPED_TRACE(folder);
        auto base = NSURL::URLWithSchemeHostPath("file", "localhost", folder);
        auto store = base->URLByAppendingPathComponent("Velmora.sqldata");
        EXPECT_EQ(store->absoluteString(), "file://localhost/var/mobile/Library/Caches/com.velmora.plus/Velmora.sqldata");
        EXPECT_EQ(store->path(), "/var/mobile/Library/Caches/com.velmora.plus/Velmora.sqldata");
    }
    EXPECT_EQ(NSURL::fileURLWithPath("/var")->URLByAppendingPathComponent("mobile")->absoluteString(), "file:///var/mobile/");
    EXPECT_EQ(NSURL::fileURLWithPath("/var")->URLByAppendingPathComponent("a b.mp3")->absoluteString(), "file:///var/a%20b.mp3");
}
