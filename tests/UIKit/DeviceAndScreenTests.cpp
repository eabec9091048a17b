/*
 * Checks that the device and the main screen give the same answers through typed methods and
 * through selectors looked up by name, where results come back boxed as objects. The version is
 * taken from whichever test device is in place.
 */
#include <gtest/gtest.h>

#include "NSNumber.h"
#include "NSString.h"
#include "TestDevice.h"
#include "UIDevice.h"
#include "UIScreen.h"

TEST(DeviceAndScreen, SystemVersionIsTheDevicesOwn) {
    for (const char* version : {"7.1.2", "8.4", "10.3.3"}) {
        TestDevice device(version);
        EXPECT_EQ(UIDevice::currentDevice()->systemVersion(), version);
        auto byName = cast<NSString>(UIDevice::currentDevice()->performSelector("systemVersion"));
        ASSERT_TRUE(byName);
        EXPECT_EQ(byName->string(), version);
    }
}

TEST(DeviceAndScreen, IdiomAndScaleAnswerByName) {
    auto device = UIDevice::currentDevice();
    EXPECT_TRUE(device->respondsToSelector("userInterfaceIdiom"));
    EXPECT_FALSE(device->respondsToSelector("noSuchSelector"));
    EXPECT_EQ(device->userInterfaceIdiom(), UIUserInterfaceIdiom::Phone);
    device->setUserInterfaceIdiom(UIUserInterfaceIdiom::Pad);
    // The enum value comes back boxed in a number, with Pad as 1.
    EXPECT_EQ(cast<NSNumber>(device->performSelector("userInterfaceIdiom"))->intValue(), 1);
    EXPECT_EQ(device->model(), "iPad");
    // The device object is shared, so the idiom set here must be removed or later tests would run
    // as an iPad.
    device->clearUserInterfaceIdiom();

    auto screen = UIScreen::mainScreen();
    EXPECT_TRUE(screen->respondsToSelector("scale"));
    EXPECT_DOUBLE_EQ(cast<NSNumber>(screen->performSelector("scale"))->doubleValue(), 2.0);
    EXPECT_DOUBLE_EQ(screen->bounds().size.width, 320);
    EXPECT_DOUBLE_EQ(screen->bounds().size.height, 568);
}
