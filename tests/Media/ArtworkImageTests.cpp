// Images as tags carry them: decoded from their bytes, re-encoded as JPEG; a header that claims
// a huge picture is refused before any pixels are decoded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "UIImage.h"

namespace {

// The first bytes of a PNG: signature and header chunk (the checksum is not read).
std::shared_ptr<NSData> pngHeader(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    for (uint8_t b : {8, 2, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);   // 8-bit RGB, then the checksum
    return NSData::make(std::move(bytes));
}

}  // namespace

TEST(ArtworkImage, HugeClaimedPicturesAreRefused) {
    struct Case {
        uint32_t width, height;
        bool accepted;
    };
    for (const Case& c : {Case{640, 480, true}, Case{8192, 8192, true}, Case{16384, 8192, false}, Case{100000, 100000, false}}) {
        auto image = UIImage::imageWithData(pngHeader(c.width, c.height));
        EXPECT_EQ(bool(image), c.accepted) << c.width << "x" << c.height;
        if (image) {
            EXPECT_EQ(image->size().width, c.width);
            // The pixels are not there: nothing to encode.
            EXPECT_FALSE(UIImageJPEGRepresentation(image, 0.5));
        }
    }
    EXPECT_FALSE(UIImage::imageWithData(NSData::make(std::vector<uint8_t>{})));
    EXPECT_FALSE(UIImage::imageWithData(nullptr));
}
