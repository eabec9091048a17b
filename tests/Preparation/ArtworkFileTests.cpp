// Artwork files of queued files and picked photos: which source is taken at each quality, what
// is reused and what made anew, the names (escaped outside texts), and the photo library's
// failures and bounded wait.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <filesystem>

#include "DCIMPhotos.h"
#include "ID3TagParser.h"
#include "PreparationFixture.h"
#include "QueueEditTableViewController.h"
#include "UIImage.h"

namespace {

// Adds to the shared fixture the sources artwork can come from: installed apps with icons or an
// iTunesArtwork file, and photos in the DCIM folder.
class ArtworkTest : public PreparationFixture {
protected:
    // The call runs inside onQueue and its result comes out through the captured variable. A
    // returned path does not prove that a file was written, so the tests check for the file
    // separately.
    std::optional<std::string> artwork(const std::shared_ptr<QueuedAudioFile>& file, bool high) {
        std::optional<std::string> path;
        onQueue([&] { path = QueueTableViewController::saveArtworkForFileWithHighQualityAndReloading(file, high); });
        return path;
    }
    // A user app with an icon at 60 (or only at 29) and, where asked, an iTunesArtwork file
    // beside its .app (or inside it).
    std::string installApp(const std::string& uuid, const std::string& identifier, const std::string& artworkPlace,
                           bool largeIcon = true) {
        std::string icon = largeIcon ? "Icon-60" : "Icon-29";
        std::string bundle = apps.userApp(uuid, "App" + uuid, identifier,
                                          "<key>CFBundleIconFiles</key><array><string>" + icon + ".png</string></array>");
        apps.png(bundle + "/" + icon + ".png");
        // The text names the app it belongs to, so a test can tell whose file was copied. It is no
        // real image, so it can arrive unchanged only if the file is copied and not decoded.
        if (artworkPlace == "beside") device.write(DeviceApps::stored(NSString::stringByDeletingLastPathComponent(bundle) + "/iTunesArtwork"), "artwork of " + identifier);
        if (artworkPlace == "inside") device.write(DeviceApps::stored(bundle + "/iTunesArtwork@2x.png"), "inner artwork of " + identifier);
        return bundle;
    }
    // Fills the whole picture with one shade, so two photos of the same size but different shades
    // give different files. The size is computed as size_t to keep large pictures out of int
    // range: 3000 by 2000 takes 18000000 bytes.
    void writePhoto(const std::string& below, int w, int h, uint8_t shade) {
        device.mkdirs(NSString::stringByDeletingLastPathComponent("/var/mobile/Media/DCIM/" + below));
        std::vector<uint8_t> pixels(size_t(w) * h * 3, shade);
        stbi_write_jpg(device.host("/var/mobile/Media/DCIM/" + below).c_str(), w, h, 3, pixels.data(), 95);
    }
    std::shared_ptr<NSURL> photoURL(const std::string& below) {
        return NSURL::URLWithString(DCIMPhotos::assetURLText("/var/mobile/Media/DCIM/" + below));
    }
    // Only the header is read, not the pixels. Both sizes are set to 0 first, so an unreadable
    // file shows as 0 by 0.
    static void imageSize(const std::string& host, int* w, int* h) {
        int n = 0;
        *w = *h = 0;
        stbi_info(host.c_str(), w, h, &n);
    }
};

}  // namespace

TEST_F(ArtworkTest, EmbeddedArtworkIsWrittenOnceAtLowQualityAndAnewAtHigh) {
    device.mkdirs("/var/mobile/Music");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Music/intro.mp3");
    auto file = queued("/var/mobile/Music", "intro.mp3", 0, "", Tag{.album = std::string("Live")});
    // The name is the album, the file name and ".jpg" joined without a separator: "Live" and
    // "intro.mp3" give "Liveintro.mp3.jpg".
    std::string expected = images() + "Liveintro.mp3.jpg";

    EXPECT_EQ(artwork(file, false), expected);
    ASSERT_TRUE(exists(expected));
    std::string low = bytes(expected);
    // A reference made by the parser directly at quality 1.0. It has to differ from the
    // low-quality file, or the byte comparisons below could not tell which of the two is on disk.
    ASSERT_TRUE(ID3TagParser::saveArtworksForFileAtPathToPathWithQuality("/var/mobile/Music/intro.mp3", "/tmp/high.jpg", 1.0));
    std::string high = bytes("/tmp/high.jpg");
    EXPECT_NE(low, high);

    // The low-quality call reuses the file without reading the audio file.
    std::filesystem::rename(device.host("/var/mobile/Music/intro.mp3"), device.host("/var/mobile/Music/away.mp3"));
    // With the audio file moved away there is nothing to extract from, so the same path and bytes
    // can only come from the file written before.
    EXPECT_EQ(artwork(file, false), expected);
    EXPECT_EQ(bytes(expected), low);
    std::filesystem::rename(device.host("/var/mobile/Music/away.mp3"), device.host("/var/mobile/Music/intro.mp3"));

    // High quality makes it anew at 1.0; low quality then keeps that one.
    EXPECT_EQ(artwork(file, true), expected);
    EXPECT_EQ(bytes(expected), high);
    // Reuse at low quality asks only whether the file exists, not how it was made, so the better
    // picture is not replaced by a poorer one.
    EXPECT_EQ(artwork(file, false), expected);
    EXPECT_EQ(bytes(expected), high);
}

TEST_F(ArtworkTest, AnAppsITunesArtworkIsCopiedForEachOfItsFilesWithoutArtwork) {
    apps.installAppList();
    installApp("A1", "com.example.beside", "beside");
    installApp("A2", "com.example.inside", "inside");
    device.mkdirs("/var/mobile/Music");
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Music/a.wav");
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Music/b.wav");
    auto first = queued("/var/mobile/Music", "a.wav", 0, "com.example.beside");
    auto second = queued("/var/mobile/Music", "b.wav", 0, "com.example.beside");
    // The same audio file as the first, but with another app. The result must follow the bundle
    // identifier and not the file's name.
    auto inner = queued("/var/mobile/Music", "a.wav", 0, "com.example.inside");

    // The copy is named after the app alone, so both of its audio files share it.
    std::string copy = images() + "com.example.beside.png";
    EXPECT_EQ(artwork(first, false), copy);
    EXPECT_EQ(artwork(second, false), copy);
    EXPECT_EQ(bytes(copy), "artwork of com.example.beside");
    EXPECT_EQ(artwork(inner, false), images() + "com.example.inside.png");
    EXPECT_EQ(bytes(images() + "com.example.inside.png"), "inner artwork of com.example.inside");

    // A low-quality call keeps the copy; a high-quality one copies again.
    std::string original = "/var/containers/Bundle/Application/A1/iTunesArtwork";
    // Changing the source makes reuse and a fresh copy distinguishable: the old text means the
    // file was kept, the new one that it was copied again.
    device.write(DeviceApps::stored(original), "new artwork");
    EXPECT_EQ(artwork(first, false), copy);
    EXPECT_EQ(bytes(copy), "artwork of com.example.beside");
    EXPECT_EQ(artwork(first, true), copy);
    EXPECT_EQ(bytes(copy), "new artwork");
}

TEST_F(ArtworkTest, WithoutITunesArtworkTheAppIconIsWrittenAndReusedAtLowQuality) {
    apps.installAppList();
    installApp("B1", "com.example.plain", "none");
    // This app has only the smaller icon, so the search for an icon must fall back to it.
    installApp("B2", "com.example.small", "none", false);
    std::string system = apps.systemApp("Clock", "com.apple.mobiletimer",
                                        "<key>CFBundleIconFiles</key><array><string>Icon-60.png</string></array>");
    apps.png(system + "/Icon-60.png");
    // The file lies in the system app's bundle but must not be used; the check for a missing .png
    // after the loop depends on it.
    device.write(system + "/iTunesArtwork", "a system app's own file");
    device.mkdirs("/var/mobile/Music");
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Music/a.wav");

    for (const char* identifier : {"com.example.plain", "com.example.small", "com.apple.mobiletimer"}) {
        SCOPED_TRACE(identifier);
        auto file = queued("/var/mobile/Music", "a.wav", 0, identifier);
        std::string icon = images() + identifier + ".jpg";
        EXPECT_EQ(artwork(file, false), icon);
        ASSERT_TRUE(exists(icon));
        // Loading the file shows that a real image was written, not just a file with the right
        // name.
        auto image = UIImage::imageWithContentsOfFile(icon);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size().width, 1);
    }
    // The extension tells the source: .jpg for an icon that was encoded, .png for a copied
    // iTunesArtwork file.
    EXPECT_FALSE(exists(images() + "com.apple.mobiletimer.png"));

    // The icon file is taken at low quality before an iTunesArtwork file is looked for.
    auto file = queued("/var/mobile/Music", "a.wav", 0, "com.example.plain");
    device.write(DeviceApps::stored("/var/containers/Bundle/Application/B1/iTunesArtwork"), "late artwork");
    EXPECT_EQ(artwork(file, false), images() + "com.example.plain.jpg");
    EXPECT_EQ(artwork(file, true), images() + "com.example.plain.png");
}

TEST_F(ArtworkTest, WithoutASourceThePathNamesNoFile) {
    device.mkdirs("/var/mobile/Music");
    device.copyIn(TestDevice::fixture("tone.wav"), "/var/mobile/Music/a.wav");
    // The app list is not installed in this test, so the app exists on disk but no icon can be had
    // for it.
    installApp("C1", "com.example.nolist", "none");
    struct Case {
        const char* what;
        std::string bundleID;
        std::optional<std::string> expected;
    };
    // No app (a file of the folder browser); an app without the app list (no icon, J stays
    // empty); a queued file whose app has no bundle identifier.
    for (const Case& c : {Case{"no app", "", images() + "a.wav.jpg"}, Case{"no app list", "com.example.nolist", images() + "com.example.nolist.jpg"}}) {
        SCOPED_TRACE(c.what);
        auto file = queued("/var/mobile/Music", "a.wav", 0, c.bundleID);
        EXPECT_EQ(artwork(file, false), c.expected);
        EXPECT_FALSE(exists(*c.expected));
        EXPECT_EQ(artwork(file, true), c.expected);
        EXPECT_FALSE(exists(*c.expected));
    }
    std::optional<std::string> none;
    // No queued file means no path at all, unlike the cases above, which give a path without a
    // file behind it.
    onQueue([&] { none = QueueTableViewController::saveArtworkForFileWithHighQualityAndReloading(nullptr, true); });
    EXPECT_FALSE(none);
    std::optional<std::string> path;
    // Without a bundle identifier there is no app folder to build on, so the lookup must answer
    // with nothing.
    auto noApp = queued("/var/mobile/Music", "a.wav", 0);
    onQueue([&] { path = QueueTableViewController::getiTunesArtworkPathFromTrovixFile(noApp); });
    EXPECT_FALSE(path);   // never "/iTunesArtwork" at the root
}

TEST_F(ArtworkTest, FilesWithTheSameAlbumAndNameShareTheTagArtwork) {
    device.mkdirs("/var/mobile/One");
    device.mkdirs("/var/mobile/Two");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/One/song.mp3");
    // An m4a file stored under an mp3 name, so that both files agree in album and name while their
    // contents differ.
    device.copyIn(TestDevice::fixture("itunes-two-artworks.m4a"), "/var/mobile/Two/song.mp3");
    auto one = queued("/var/mobile/One", "song.mp3", 0, "", Tag{.album = std::string("Same")});
    auto two = queued("/var/mobile/Two", "song.mp3", 0, "", Tag{.album = std::string("Same")});
    EXPECT_EQ(artwork(one, false), images() + "Samesong.mp3.jpg");
    std::string first = bytes(images() + "Samesong.mp3.jpg");
    // The second file maps to the same name, finds the first one's artwork there and takes it
    // over; the bytes stay those of the first.
    EXPECT_EQ(artwork(two, false), images() + "Samesong.mp3.jpg");
    EXPECT_EQ(bytes(images() + "Samesong.mp3.jpg"), first);
}

TEST_F(ArtworkTest, OutsideTextsNameOneFileInsideTheImagesFolder) {
    device.mkdirs("/var/mobile/Music");
    device.copyIn(TestDevice::fixture("id3-tags.mp3"), "/var/mobile/Music/intro.mp3");
    std::string longAlbum;
    for (int i = 0; i < 120; ++i) longAlbum += "é";   // 240 bytes
    struct Case {
        std::string album, expectedName;
    };
    // A slash becomes %2F and a zero byte %00. The percent sign itself becomes %25, so a text that
    // already contains "%2F" cannot end up with the same name as one with a slash. Dots stay as
    // they are, since without slashes they cannot leave the folder. The explicit length of 5 keeps
    // the zero byte in "Nul\0l".
    for (const Case& c : {Case{"../../../../var/mobile/Library/Preferences/x", "..%2F..%2F..%2F..%2Fvar%2Fmobile%2FLibrary%2FPreferences%2Fxintro.mp3.jpg"},
                          Case{"AC/DC", "AC%2FDCintro.mp3.jpg"}, Case{"100% Hits", "100%25 Hitsintro.mp3.jpg"},
                          Case{std::string("Nul\0l", 5), "Nul%00lintro.mp3.jpg"}, Case{"", "intro.mp3.jpg"}}) {
        SCOPED_TRACE(c.expectedName);
        auto file = queued("/var/mobile/Music", "intro.mp3", 0, "", Tag{.album = c.album});
        EXPECT_EQ(artwork(file, false), images() + c.expectedName);
        EXPECT_TRUE(exists(images() + c.expectedName));
    }
    EXPECT_FALSE(exists("/var/mobile/Library/Preferences/xintro.mp3.jpg"));

    // An album that was never set gives the same name as an empty one.
    auto unset = queued("/var/mobile/Music", "intro.mp3", 0);
    EXPECT_EQ(artwork(unset, false), images() + "intro.mp3.jpg");

    // Over 255 bytes: cut on a character boundary, with a digest, still ".jpg".
    auto longer = queued("/var/mobile/Music", "intro.mp3", 0, "", Tag{.album = longAlbum + longAlbum});
    auto path = artwork(longer, false);
    ASSERT_TRUE(path);
    // The album alone has 480 bytes, and "intro.mp3.jpg" adds 13, so the uncut name would have
    // 493.
    std::string name = NSString::lastPathComponent(*path);
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(NSString::hasSuffix(name, ".jpg"));
    EXPECT_EQ(NSString::stringByDeletingLastPathComponent(*path) + "/", images());
    EXPECT_TRUE(exists(*path));
    // The extra letter comes after 480 bytes, in the part that is cut off. Only the digest keeps
    // the two names apart.
    auto other = queued("/var/mobile/Music", "intro.mp3", 0, "", Tag{.album = longAlbum + longAlbum + "x"});
    EXPECT_NE(artwork(other, false), path);

    // Bundle identifiers name the app files the same way.
    apps.installAppList();
    installApp("D1", "com.evil/../../../x", "beside");
    // The audio file has no picture of its own, so the search goes on to the app, whose identifier
    // contains the slashes.
    device.write(DeviceApps::stored("/var/mobile/Music/plain.mp3"), "no artwork in here");
    auto evil = queued("/var/mobile/Music", "plain.mp3", 0, "com.evil/../../../x");
    EXPECT_EQ(artwork(evil, false), images() + "com.evil%2F..%2F..%2F..%2Fx.png");
}

TEST_F(ArtworkTest, PickedPhotosAreWrittenOnceAtLowQualityAndReloadedAtHigh) {
    writePhoto("100APPLE/IMG_0001.JPG", 3000, 2000, 90);   // larger than the screen
    auto url = photoURL("100APPLE/IMG_0001.JPG");
    std::optional<std::string> path = QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(url, false);
    ASSERT_TRUE(path);
    // The file's name is the URL's query without "&" and "=": a query "id=X&ext=JPG" gives
    // "idXextJPG".
    std::string name = url->query();
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '&' || c == '='; }), name.end());
    EXPECT_EQ(*path, images() + name + ".jpg");
    std::string low = bytes(*path);
    int w = 0, h = 0;
    imageSize(device.host(*path), &w, &h);
    // The long side is brought down to 1136 and the other follows in proportion: 2000 * 1136 /
    // 3000 is 757.3, kept as 757.
    EXPECT_EQ(w, 1136);
    EXPECT_EQ(h, 757);

    // The same photo path now holds a lighter picture. Low quality must still return the old
    // bytes; only the high-quality call goes back to the library.
    writePhoto("100APPLE/IMG_0001.JPG", 3000, 2000, 200);
    EXPECT_EQ(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(url, false), path);
    EXPECT_EQ(bytes(*path), low);
    EXPECT_EQ(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(url, true), path);
    // The file is the encoder's output at 1.0 of the photo as the library gives it.
    auto image = QueueEditTableViewController::imageFromAssetUrl(url);
    ASSERT_TRUE(image);
    auto expected = UIImageJPEGRepresentation(image, 1.0);
    ASSERT_TRUE(expected);
    EXPECT_EQ(bytes(*path), std::string(expected->bytes().begin(), expected->bytes().end()));
}

TEST_F(ArtworkTest, PhotosThatCannotBeHadWriteNothing) {
    writePhoto("100APPLE/IMG_0001.JPG", 10, 10, 90);
    auto url = photoURL("100APPLE/IMG_0001.JPG");
    // The name is worked out from the URL alone, so it can still be compared once the photo is
    // gone.
    std::string name = url->query();
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '&' || c == '='; }), name.end());
    name = images() + name + ".jpg";

    // Deleted from the library.
    std::filesystem::remove(device.host("/var/mobile/Media/DCIM/100APPLE/IMG_0001.JPG"));
    // The path is returned even though nothing could be written, so a caller has to check that the
    // file exists.
    EXPECT_EQ(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(url, true), name);
    EXPECT_FALSE(exists(name));

    // Access denied: logged.
    writePhoto("100APPLE/IMG_0001.JPG", 10, 10, 90);
    // The setting belongs to the class and not to one library object, so it is switched back
    // below; otherwise the requests that follow would be denied too.
    ALAssetsLibrary::setDeniesAccess(true);
    EXPECT_EQ(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(url, false), name);
    EXPECT_FALSE(exists(name));
    EXPECT_EQ(log.count("Can't get image - User denied access"), 1u);
    ALAssetsLibrary::setDeniesAccess(false);

    // A URL without a query names no file; a query with "/" stays in the folder.
    EXPECT_FALSE(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(
        NSURL::URLWithString("assets-library://asset/asset.JPG"), true));
    // Taking out "&" and "=" leaves "id../../../../xextJPG", and the slashes are then escaped, so
    // the dots remain part of a single file name.
    auto sly = NSURL::URLWithString("assets-library://asset/asset.JPG?id=../../../../x&ext=JPG");
    EXPECT_EQ(QueueEditTableViewController::saveImageFromAssetUrlWithHighQualityAndReloading(sly, true),
              images() + "id..%2F..%2F..%2F..%2FxextJPG.jpg");
}

TEST_F(ArtworkTest, AHeldLibraryGivesNoImageAfterTheBoundAlsoOnTheMainThread) {
    writePhoto("100APPLE/IMG_0001.JPG", 10, 10, 90);
    auto url = photoURL("100APPLE/IMG_0001.JPG");
    // From here on requests get no answer, so each call can end only through its own time limit.
    ALAssetsLibrary::setHoldsAnswers(true);
    double start = Clock::shared().now();
    EXPECT_FALSE(QueueEditTableViewController::imageFromAssetUrl(url));   // main thread
    // The wait is measured on the shared clock and must last at least the full limit, so the call
    // may not give up early.
    EXPECT_GE(Clock::shared().now() - start, QueueEditTableViewController::kPhotoLibraryWaitLimit);
    std::shared_ptr<UIImage> fromQueue = UIImage::imageWithContentsOfFile("/none");
    // The second call waits on the queue instead of the main thread and must end in the same way,
    // with no image.
    onQueue([&] { fromQueue = QueueEditTableViewController::imageFromAssetUrl(url); });
    EXPECT_FALSE(fromQueue);
    // One line for each of the two calls, so neither of them gave up silently.
    EXPECT_EQ(log.count("No answer from the photo library"), 2u);
    // The late answers find nobody waiting; the next request is answered.
    ALAssetsLibrary::setHoldsAnswers(false);
    // Holding has been switched off, so this request shows that the two abandoned ones do not
    // block the library.
    EXPECT_TRUE(QueueEditTableViewController::imageFromAssetUrl(url));
}
