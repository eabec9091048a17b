/*
 * Follows classes looked up by name as they come and go, through a library loaded at run time and
 * through direct registration, and then checks how a plain object answers unknown selectors and
 * keys. Loading a library makes its class known and closing it takes the class away again.
 */
#include <gtest/gtest.h>

#include "ClassRegistry.h"
#include "DynamicLibrary.h"
#include "NSNumber.h"
#include "TestDevice.h"

namespace {
const char* kLibrary = "/usr/lib/libvelmoratestwidget.dylib";
}

TEST(ClassRegistry, AClassIsKnownOnlyOnceItsLibraryIsLoaded) {
    TestDevice device;
    // The library is not on this device: it does not load, and its class stays unknown.
    void* missing = DynamicLibrary::open(kLibrary);
    EXPECT_EQ(missing, nullptr);
    EXPECT_NE(DynamicLibrary::lastError().find(kLibrary), std::string::npos) << DynamicLibrary::lastError();
    // The error names the path as the device sees it; the host folder that stands for the device's
    // root must not show through.
    EXPECT_EQ(DynamicLibrary::lastError().find(device.root()), std::string::npos) << DynamicLibrary::lastError();
    EXPECT_FALSE(NSClassFromString("VelmoraTestWidget"));

    device.copyIn(VELMORA_TEST_WIDGET_LIBRARY, kLibrary);
    void* handle = DynamicLibrary::open(kLibrary);
    ASSERT_NE(handle, nullptr) << DynamicLibrary::lastError();
    {
        // The inner block destroys the class, the widget and the answer before the library is
        // closed, as their code may live in it and would be gone when they are released.
        auto cls = NSClassFromString("VelmoraTestWidget");
        ASSERT_TRUE(cls);
        EXPECT_EQ(cls->name(), "VelmoraTestWidget");
        id widget = cls->newInstance();
        ASSERT_TRUE(widget);
        EXPECT_EQ(widget->className(), "VelmoraTestWidget");
        EXPECT_TRUE(widget->respondsToSelector("answer"));
        EXPECT_FALSE(widget->respondsToSelector("question"));
        auto answer = cast<NSNumber>(widget->performSelector("answer"));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->intValue(), 42);
    }
    DynamicLibrary::close(handle);
    EXPECT_FALSE(NSClassFromString("VelmoraTestWidget"));
}

TEST(ClassRegistry, AFileThatIsNoLibraryDoesNotLoad) {
    TestDevice device;
    device.write("/usr/lib/libbroken.dylib", "this is not a shared object");
    EXPECT_EQ(DynamicLibrary::open("/usr/lib/libbroken.dylib"), nullptr);
    EXPECT_NE(DynamicLibrary::lastError().find("/usr/lib/libbroken.dylib"), std::string::npos) << DynamicLibrary::lastError();
    // A library that failed to load gives a null handle, and looking up a symbol in it gives null
    // instead of a crash.
    EXPECT_EQ(DynamicLibrary::symbol(nullptr, "anything"), nullptr);
}

TEST(ClassRegistry, RegisteredClassesAreFoundByName) {
    EXPECT_FALSE(NSClassFromString("RegistryTestClass"));
    ClassRegistry::registerClass(std::make_shared<Class>("RegistryTestClass", [] { return std::make_shared<NSObject>(); }));
    auto cls = NSClassFromString("RegistryTestClass");
    ASSERT_TRUE(cls);
    EXPECT_TRUE(cls->newInstance());
    // Registered classes outlast the test that added them, so the name is taken out again.
    ClassRegistry::unregisterClass("RegistryTestClass");
    EXPECT_FALSE(NSClassFromString("RegistryTestClass"));
}

TEST(Object, MessagesByNameAndKeyValueCoding) {
    auto object = std::make_shared<NSObject>();
    EXPECT_FALSE(object->respondsToSelector("anything"));
    EXPECT_THROW(object->performSelector("anything"), NSException);
    try {
        // The next line is reached only when nothing was thrown, and then fails the test.
        object->valueForKey("uppercaseFirstLetterOfName");
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSUndefinedKeyException);
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the address open.
    EXPECT_EQ(object->description().rfind("<NSObject: 0x", 0), 0u) << object->description();
}
