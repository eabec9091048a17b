// The photo library on DCIM: which files are photos and in what order, their asset URLs, the
// answers of assetForURL (queue, once, none, denied, held) and the full-screen image's size.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <regex>
#include <set>
#include <vector>

#include "ALAssetsLibrary.h"
#include "DCIMPhotos.h"
#include "DispatchSemaphore.h"
#include "NSThread.h"
#include "TestDevice.h"
#include "UIImage.h"
#include "UIScreen.h"

namespace {

// The flag alone picks the format; the extension in the path plays no part. The folder must exist
// already, as stb creates none. Width times height is computed as size_t, so large sizes do not
// overflow an int.
void writeImage(const TestDevice& device, const std::string& devicePath, int w, int h, bool png = false) {
    std::vector<uint8_t> pixels(size_t(w) * h * 3);
    // The values wrap at 256: byte 36 is 252 and byte 37 is 3. That gives a picture with detail,
    // the same at each run.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    std::string host = device.host(devicePath);
    // The PNG writer takes the bytes per row as its last argument, where the JPEG writer takes the
    // quality.
    if (png) stbi_write_png(host.c_str(), w, h, 3, pixels.data(), w * 3);
    else stbi_write_jpg(host.c_str(), w, h, 3, pixels.data(), 90);
}

// Counters instead of flags, so that a second answer would show. onMain starts as true, so an
// answer that never came fails the check for another thread.
struct Answer {
    int results = 0, failures = 0;
    std::shared_ptr<ALAsset> asset;
    std::shared_ptr<NSError> error;
    bool onMain = true;
};

class PhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only 100APPLE and 101APPLE count as camera folders; 99APPLE has one digit too few.
        for (const char* folder : {"100APPLE", "101APPLE", "Other", "99APPLE"}) device_.mkdirs(std::string(kDCIM) + folder);
        // Written before IMG_0001, so the expected order has to come from sorting and not from the
        // order of creation.
        writeImage(device_, p("100APPLE/IMG_0002.JPG"), 40, 30);
        writeImage(device_, p("100APPLE/IMG_0001.jpg"), 40, 30);
        writeImage(device_, p("100APPLE/IMG_0003.jpeg"), 40, 30);
        writeImage(device_, p("100APPLE/IMG_0004.PNG"), 40, 30, true);
        writeImage(device_, p("101APPLE/IMG_0100.JPG"), 2400, 1200);
        writeImage(device_, p("Other/IMG_9.JPG"), 10, 10);
        writeImage(device_, p("99APPLE/IMG_8.JPG"), 10, 10);
        device_.write(p("100APPLE/notes.txt"), "text");
        device_.write(p("100APPLE/IMG_0005.JPG.txt"), "text");
        // Named like a photo but without a picture in it: it is listed and has an asset, yet gives
        // no image.
        device_.write(p("101APPLE/IMG_0101.JPG"), "no picture in here");
        UIScreen::mainScreen()->setBounds(CGRectMake(0, 0, 320, 568));
        UIScreen::mainScreen()->setScale(2);
    }
    // The two switches and the screen are shared by the whole process, so a test that changed them
    // would otherwise affect the next one, even after failing half-way.
    void TearDown() override {
        ALAssetsLibrary::setDeniesAccess(false);
        ALAssetsLibrary::setHoldsAnswers(false);
        UIScreen::mainScreen()->setScale(2);
    }
    static std::string p(const std::string& below) { return std::string(kDCIM) + below; }

    // Asks a new library and, unless told not to, waits for its answer.
    std::shared_ptr<Answer> ask(const std::shared_ptr<NSURL>& url, bool wait = true) {
        // Shared with both blocks, because a held answer comes after this function has returned.
        auto answer = std::make_shared<Answer>();
        auto done = dispatch_semaphore_create(0);
        // Kept for the test that does not wait here and has to do so later.
        done_ = done;
        auto library = std::make_shared<ALAssetsLibrary>();
        library->assetForURLResultBlockFailureBlock(
            url,
            [answer, done](const std::shared_ptr<ALAsset>& asset) {
                answer->results++;
                answer->asset = asset;
                answer->onMain = NSThread::isMainThread();
                // Signalled last: the caller reads the fields after its wait, so they need no
                // lock.
                done->signal();
            },
            [answer, done](const std::shared_ptr<NSError>& error) {
                answer->failures++;
                answer->error = error;
                answer->onMain = NSThread::isMainThread();
                done->signal();
            });
        if (wait) {
            EXPECT_EQ(done->wait(DISPATCH_TIME_FOREVER), 0);
        }
        return answer;
    }
    std::shared_ptr<NSURL> urlOf(const std::string& below) { return NSURL::URLWithString(DCIMPhotos::assetURLText(p(below))); }

    static constexpr const char* kDCIM = "/var/mobile/Media/DCIM/";
    TestDevice device_;
    dispatch_semaphore_t done_;
};

}  // namespace

TEST_F(PhotoLibraryTest, PhotosAreTheImageFilesOfTheCameraFoldersFoldersThenFilesByName) {
    // The extension counts in any case, and only the last one, so IMG_0005.JPG.txt is left out.
    // The content is not looked at, so IMG_0101.JPG is in.
    std::vector<std::string> expected;
    for (const char* below : {"100APPLE/IMG_0001.jpg", "100APPLE/IMG_0002.JPG", "100APPLE/IMG_0003.jpeg", "100APPLE/IMG_0004.PNG",
                              "101APPLE/IMG_0100.JPG", "101APPLE/IMG_0101.JPG"})
        expected.push_back(p(below));
    EXPECT_EQ(DCIMPhotos::photoPaths(), expected);
}

TEST_F(PhotoLibraryTest, AssetURLsNameThePhotoByAStableIdentifierAndItsExtensionInCapitals) {
    // The 5 that opens the third group and the 8, 9, A or B that opens the fourth mark a UUID made
    // from a name, which is why the same photo gets the same identifier each time.
    std::regex form("assets-library://asset/asset\\.([A-Z]+)\\?id=[0-9A-F]{8}-[0-9A-F]{4}-5[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}&ext=([A-Z]+)");
    std::set<std::string> seen;
    for (const auto& path : DCIMPhotos::photoPaths()) {
        std::string text = DCIMPhotos::assetURLText(path);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, form)) << text;
        EXPECT_EQ(m[1], m[2]);
        EXPECT_EQ(DCIMPhotos::assetURLText(path), text);
        EXPECT_TRUE(seen.insert(text).second) << text;
        // The URL has to lead back to the very path it was made from.
        EXPECT_EQ(DCIMPhotos::photoPathForURL(NSURL::URLWithString(text)), path);
    }
    EXPECT_NE(DCIMPhotos::assetURLText(p("100APPLE/IMG_0004.PNG")).find("asset.PNG?"), std::string::npos);
    // The extension is only put in capitals: jpeg becomes JPEG and is not shortened to JPG.
    EXPECT_NE(DCIMPhotos::assetURLText(p("100APPLE/IMG_0003.jpeg")).find("&ext=JPEG"), std::string::npos);
}

TEST_F(PhotoLibraryTest, TheLibraryAnswersOnceOffTheMainThreadWithTheAssetOrNone) {
    auto found = ask(urlOf("100APPLE/IMG_0002.JPG"));
    EXPECT_EQ(found->results, 1);
    EXPECT_EQ(found->failures, 0);
    EXPECT_FALSE(found->onMain);
    ASSERT_TRUE(found->asset);
    auto image = found->asset->defaultRepresentation()->fullScreenImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 40);
    EXPECT_EQ(image->height(), 30);

    // Taken while the file is still there, like a stored URL that outlives its photo.
    std::string gone = DCIMPhotos::assetURLText(p("100APPLE/IMG_0001.jpg"));
    std::remove(device_.host(p("100APPLE/IMG_0001.jpg")).c_str());
    std::string otherId = "assets-library://asset/asset.JPG?id=00000000-0000-5000-8000-000000000000&ext=JPG";
    std::string otherExt = DCIMPhotos::assetURLText(p("100APPLE/IMG_0002.JPG"));
    // rfind meets the ext parameter, the last JPG in the text. The identifier stays right and only
    // the extension contradicts it, which is enough for no asset.
    otherExt.replace(otherExt.rfind("JPG"), 3, "PNG");
    for (const std::string& text : {gone, otherId, otherExt, std::string("assets-library://asset/asset.JPG")}) {
        SCOPED_TRACE(text);
        auto none = ask(NSURL::URLWithString(text));
        // A photo that is not found is no failure: the result block is called, once, with a null
        // asset.
        EXPECT_EQ(none->results, 1);
        EXPECT_FALSE(none->asset);
    }
}

TEST_F(PhotoLibraryTest, DeniedAccessAnswersTheFailureBlock) {
    ALAssetsLibrary::setDeniesAccess(true);
    // The photo exists, so the failure comes from the switch alone.
    auto denied = ask(urlOf("100APPLE/IMG_0002.JPG"));
    EXPECT_EQ(denied->results, 0);
    EXPECT_EQ(denied->failures, 1);
    ASSERT_TRUE(denied->error);
    EXPECT_EQ(denied->error->domain(), ALAssetsLibraryErrorDomain);
    EXPECT_EQ(denied->error->code(), -3311);
    EXPECT_EQ(denied->error->localizedDescription(), "User denied access");
}

TEST_F(PhotoLibraryTest, HeldAnswersComeWhenTheSwitchGoesOff) {
    ALAssetsLibrary::setHoldsAnswers(true);
    // Waiting inside ask would not end here, as the answer is held until the switch goes off.
    auto held = ask(urlOf("100APPLE/IMG_0002.JPG"), false);
    EXPECT_NE(done_->wait(30), 0);   // the held answer is no work in hand: the clock runs out
    EXPECT_EQ(held->results, 0);
    ALAssetsLibrary::setHoldsAnswers(false);
    EXPECT_EQ(done_->wait(DISPATCH_TIME_FOREVER), 0);
    EXPECT_EQ(held->results, 1);
    EXPECT_TRUE(held->asset);
}

TEST_F(PhotoLibraryTest, TheFullScreenImageFitsTheScreensLongerSideAndIsNeverScaledUp) {
    struct Case {
        const char* photo;
        double screenScale;
        int width, height;
    };
    // The limit is the screen's longer side in pixels: 568 points at scale 2 are 1136, so 2400 by
    // 1200 becomes 1136 by 568; at scale 1 it becomes 568 by 284. The small PNG stays 40 by 30.
    for (const Case& c : {Case{"101APPLE/IMG_0100.JPG", 2, 1136, 568}, Case{"101APPLE/IMG_0100.JPG", 1, 568, 284},
                          Case{"100APPLE/IMG_0004.PNG", 2, 40, 30}}) {
        SCOPED_TRACE(c.photo);
        // Set before the image is asked for, since its size depends on the scale.
        UIScreen::mainScreen()->setScale(c.screenScale);
        auto answer = ask(urlOf(c.photo));
        ASSERT_TRUE(answer->asset);
        auto image = answer->asset->defaultRepresentation()->fullScreenImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
        auto ui = UIImage::imageWithCGImage(image);
        ASSERT_TRUE(ui);
        // UIImage wraps the very same image and makes no copy.
        EXPECT_EQ(ui->CGImage(), image);
        EXPECT_TRUE(UIImageJPEGRepresentation(ui, 1.0));
    }
    // Finding an asset does not promise a picture, so callers have to check the image for null.
    auto broken = ask(urlOf("101APPLE/IMG_0101.JPG"));
    ASSERT_TRUE(broken->asset);
    EXPECT_FALSE(broken->asset->defaultRepresentation()->fullScreenImage());
}
