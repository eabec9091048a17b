// Drawing: image contexts and their sizes, the bottom-up image rule, images over bitmaps and
// their PNGs, and a view tree rendered through its layer.
#include <gtest/gtest.h>

#include <thread>

#include "CGAffineTransform.h"
#include "UIGraphics.h"
#include "UIImage.h"
#include "UILabel.h"
#include "UIView.h"

namespace {
// An image of w by h pixels: red in its top half, blue in its bottom half.
std::shared_ptr<UIImage> redOverBlue(int w, int h, double scale = 1) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division gives the middle row of an odd height to the blue half.
            bool top = y < h / 2;
            // Four bytes a pixel, red, green, blue and alpha, with rows running from the top down.
            rgba.insert(rgba.end(), {uint8_t(top ? 255 : 0), 0, uint8_t(top ? 0 : 255), 255});
        }
    return UIImage::imageWithCGImage(std::make_shared<CGImage>(w, h, 4, rgba), scale);
}

// The limits leave room for rounding and blended edges, and the alpha check keeps transparent
// pixels from counting as a colour.
bool isRed(std::array<uint8_t, 4> p) { return p[0] > 200 && p[2] < 60 && p[3] > 200; }
bool isBlue(std::array<uint8_t, 4> p) { return p[2] > 200 && p[0] < 60 && p[3] > 200; }

// Renders a view into a new context at scale 1 and answers the bitmap.
CGImageRef render(const std::shared_ptr<UIView>& view) {
    // At scale 1 a point is a pixel, so tests can use view coordinates directly as pixel
    // positions.
    UIGraphicsBeginImageContextWithOptions(view->bounds().size, false, 1);
    view->layer()->renderInContext(UIGraphicsGetCurrentContext());
    // The image has to be taken before the context is ended, since it is made from the current
    // context.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image ? image->CGImage() : nullptr;
}

// How many pixels of a rectangle are dark (text).
int darkPixels(const CGImageRef& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            auto p = image->pixelAt(static_cast<size_t>(x), static_cast<size_t>(y));
            // Alpha is checked because an undrawn pixel can be black with no alpha, which would
            // otherwise count as text.
            if (p[3] > 128 && p[0] < 100 && p[1] < 100 && p[2] < 100) ++n;
        }
    return n;
}
}  // namespace

TEST(Graphics, AContextHasSizeTimesScalePixels) {
    struct Case {
        CGSize size;
        double scale;
        size_t width, height;
    };
    // Pixel sizes are rounded to the nearest: 100.4 at scale 2 is 200.8 and gives 201, while 50.6
    // gives 101.2 and so 101. Cutting off would fail the first, and rounding up the second.
    const Case cases[] = {
        {{320, 568}, 2, 640, 1136}, {{100.4, 50.6}, 2, 201, 101}, {{10, 10}, 3, 30, 30}, {{7, 3}, 1, 7, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        UIGraphicsBeginImageContextWithOptions(c.size, false, c.scale);
        ASSERT_NE(UIGraphicsGetCurrentContext(), nullptr);
        auto image = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(CGImageGetWidth(image->CGImage()), c.width);
        EXPECT_EQ(CGImageGetHeight(image->CGImage()), c.height);
        // The image's size is worked back from its pixels, so the case of 100.4 points answers 201
        // / 2 = 100.5.
        EXPECT_DOUBLE_EQ(image->size().width, static_cast<double>(c.width) / c.scale);
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    // A size of no pixels, or of more than a bitmap holds, gives a context that draws nothing
    // and makes no image.
    for (CGSize size : {CGSizeMake(0, 40), CGSizeMake(1e300, 10), CGSizeMake(-5, 10), CGSizeMake(NAN, 10)}) {
        // Begin and end stay paired even when the size is unusable, so callers need no special
        // path for it.
        UIGraphicsBeginImageContext(size);
        EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
        EXPECT_EQ(UIGraphicsGetImageFromCurrentImageContext(), nullptr);
        UIGraphicsEndImageContext();
    }
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(Graphics, ContextsStackPerThread) {
    UIGraphicsBeginImageContext(CGSizeMake(4, 4));
    auto outer = UIGraphicsGetCurrentContext();
    UIGraphicsBeginImageContext(CGSizeMake(8, 8));
    EXPECT_NE(UIGraphicsGetCurrentContext(), outer);
    // Starts as a context that is not null, so that finding null afterwards proves the other
    // thread looked and has no context of its own.
    CGContextRef elsewhere = outer;
    std::thread([&] { elsewhere = UIGraphicsGetCurrentContext(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), outer);
    UIGraphicsEndImageContext();
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
}

TEST(Graphics, DrawImageIsBottomUpUnlessTheContextIsFlipped) {
    auto image = redOverBlue(10, 10);
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        UIGraphicsBeginImageContext(CGSizeMake(10, 10));
        auto context = UIGraphicsGetCurrentContext();
        if (flipped) {
            // Together these two send y to 10 - y, so 0 lands on 10 and 10 on 0. Scaling first
            // would give -10 - y and put the image outside the bitmap.
            CGContextTranslateCTM(context, 0, 10);
            CGContextScaleCTM(context, 1, -1);
        }
        CGContextDrawImage(context, CGRectMake(0, 0, 10, 10), image->CGImage());
        auto drawn = UIGraphicsGetImageFromCurrentImageContext()->CGImage();
        UIGraphicsEndImageContext();
        // Rows 1 and 8 lie well inside the two halves, away from the seam at row 5 where colours
        // could blend.
        EXPECT_EQ(isRed(drawn->pixelAt(5, 1)), flipped);
        EXPECT_EQ(isBlue(drawn->pixelAt(5, 1)), !flipped);
        EXPECT_EQ(isRed(drawn->pixelAt(5, 8)), !flipped);
    }
}

TEST(Graphics, ABitmapImagesPNGDecodesWithItsPixels) {
    auto image = redOverBlue(6, 4, 2);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    auto png = UIImagePNGRepresentation(image);
    ASSERT_NE(png, nullptr);
    auto decoded = UIImage::imageWithData(png);
    ASSERT_NE(decoded, nullptr);
    // The PNG brings back pixels and not the scale of 2, so 6 by 4 pixels that measured 3 by 2
    // points now measure 6 by 4.
    EXPECT_EQ(decoded->size(), CGSizeMake(6, 4));
    auto pixels = decoded->CGImage();
    ASSERT_NE(pixels, nullptr);
    EXPECT_TRUE(isRed(pixels->pixelAt(0, 0)));
    // The last column and row, to catch an image that was cut short or turned over.
    EXPECT_TRUE(isBlue(pixels->pixelAt(5, 3)));
    EXPECT_NE(UIImageJPEGRepresentation(image, 0.8), nullptr);
}

TEST(Graphics, TheBoundingBoxOfATurnedRectangle) {
    struct Case {
        double degrees;
        CGSize size, box;
    };
    // A quarter turn swaps the sides, a half turn keeps them, and a square of 100 turned by 45
    // degrees needs 100 times the root of 2, about 141.42.
    const Case cases[] = {{90, {100, 50}, {50, 100}}, {45, {100, 100}, {141.421356, 141.421356}}, {0, {30, 20}, {30, 20}},
                          {-90, {100, 50}, {50, 100}}, {180, {30, 20}, {30, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        CGRect box = CGRectApplyAffineTransform(CGRectMake(0, 0, c.size.width, c.size.height),
                                                CGAffineTransformMakeRotation(c.degrees * M_PI / 180));
        // Only the size is compared, because the turn is about the origin and moves the box: at 90
        // degrees it runs from x = -50 to 0. The tolerance absorbs the rounding of pi.
        EXPECT_NEAR(box.size.width, c.box.width, 1e-5);
        EXPECT_NEAR(box.size.height, c.box.height, 1e-5);
    }
}

TEST(Graphics, ALayerDrawsItsViewAndTheVisibleSubviews) {
    auto root = UIView::make(CGRectMake(0, 0, 100, 100));
    root->setBackgroundColor(UIColor::whiteColor());
    auto rounded = UIView::make(CGRectMake(10, 10, 40, 40));
    rounded->setBackgroundColor(UIColor::redColor());
    rounded->layer()->setCornerRadius(10);
    rounded->setClipsToBounds(true);
    // In root coordinates this covers x 0 to 80 and y 0 to 20. Clipping leaves x 10 to 50 and y 10
    // to 20, so (30, 15) is blue and (55, 15) is not.
    auto inside = UIView::make(CGRectMake(-10, -10, 80, 20));   // clipped by its superview
    inside->setBackgroundColor(UIColor::blueColor());
    rounded->addSubview(inside);
    root->addSubview(rounded);
    auto faded = UIView::make(CGRectMake(60, 10, 30, 30));
    faded->setBackgroundColor(UIColor::blackColor());
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto hidden = UIView::make(CGRectMake(60, 60, 30, 30));
    hidden->setBackgroundColor(UIColor::redColor());
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto bordered = UIView::make(CGRectMake(10, 60, 40, 30));
    bordered->layer()->setBorderWidth(2);
    bordered->layer()->setBorderColor(UIColor::blueColor());
    root->addSubview(bordered);

    auto image = render(root);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(isRed(image->pixelAt(30, 40)));          // the rounded view
    EXPECT_TRUE(isBlue(image->pixelAt(30, 15)));         // its subview, inside it
    // The corner's arc has its centre at (20, 20) and a radius of 10. This pixel is about 12 away
    // from it, so the white root shows.
    EXPECT_EQ(image->pixelAt(11, 11), (std::array<uint8_t, 4>{255, 255, 255, 255}));   // the rounded corner
    EXPECT_EQ(image->pixelAt(55, 15), (std::array<uint8_t, 4>{255, 255, 255, 255}));   // the subview outside: clipped
    auto grey = image->pixelAt(75, 25);
    // Black at alpha 0.5 over white gives 127.5 in each channel, hence the tolerance.
    EXPECT_NEAR(grey[0], 128, 3);                        // half black over white
    EXPECT_EQ(image->pixelAt(75, 75), (std::array<uint8_t, 4>{255, 255, 255, 255}));   // hidden
    // A border of 2 on a view starting at x = 10 fills columns 10 and 11, inside the view's own
    // frame.
    EXPECT_TRUE(isBlue(image->pixelAt(10, 75)));         // the border
    // The bordered view has no background, so the root's white shows through its middle.
    EXPECT_EQ(image->pixelAt(30, 75), (std::array<uint8_t, 4>{255, 255, 255, 255}));   // inside the border
}

TEST(Graphics, LabelsDrawTheirTextByAlignmentAndColour) {
    struct Case {
        NSTextAlignment alignment;
        bool left, right;
    };
    for (const Case& c : {Case{NSTextAlignmentLeft, true, false}, Case{NSTextAlignmentRight, false, true},
                          Case{NSTextAlignmentCenter, false, false}}) {
        SCOPED_TRACE(static_cast<long>(c.alignment));
        auto root = UIView::make(CGRectMake(0, 0, 200, 40));
        root->setBackgroundColor(UIColor::whiteColor());
        auto label = UILabel::make(CGRectMake(0, 0, 200, 40));
        label->setText("Hello");
        label->setTextAlignment(c.alignment);
        root->addSubview(label);
        auto image = render(root);
        ASSERT_NE(image, nullptr);
        // The outer 60 columns on each side are watched. Centred text is short enough to stay
        // clear of both, and the count over the whole label proves that it was drawn at all.
        EXPECT_EQ(darkPixels(image, 0, 0, 60, 40) > 20, c.left);
        EXPECT_EQ(darkPixels(image, 140, 0, 200, 40) > 20, c.right);
        EXPECT_GT(darkPixels(image, 0, 0, 200, 40), 20);
    }
    // In its colour: a red label leaves no dark pixels.
    auto label = UILabel::make(CGRectMake(0, 0, 200, 40));
    label->setBackgroundColor(UIColor::whiteColor());
    label->setText("Hello");
    label->setTextColor(UIColor::redColor());
    // Dark needs a red channel below 100, and red text blended into white keeps that channel high
    // even along soft edges.
    EXPECT_EQ(darkPixels(render(label), 0, 0, 200, 40), 0);
}
