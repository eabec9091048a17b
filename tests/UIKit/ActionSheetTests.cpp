#include <gtest/gtest.h>

#include <thread>

#include "NSLog.h"
#include "NSRunLoop.h"
#include "TestDevice.h"
#include "UIActionSheet.h"

namespace {
class SheetRecorder : public NSObject, public UIActionSheetDelegate {
public:
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, long index) override { note("clicked", sheet, index); }
    void actionSheetWillDismissWithButtonIndex(UIActionSheet* sheet, long index) override { note("will", sheet, index); }
    void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, long index) override { note("did", sheet, index); }

private:
    void note(const char* what, UIActionSheet* sheet, long index) {
        calls.push_back(std::string(what) + " tag " + std::to_string(sheet->tag()) + " index " + std::to_string(index));
    }
};
}  // namespace

TEST(ActionSheet, PresetButtonsPutTheDestructiveFirstAndTheCancelLast) {
    TestDevice device;
    auto sheet = UIActionSheet::make("Album Artwork", nullptr, "Cancel", "", {"Choose image", "Default", "No Artwork"});
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Choose image", "Default", "No Artwork", "Cancel"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    auto withDestructive = UIActionSheet::make("T", nullptr, "Cancel", "Delete", {"Keep"});
    EXPECT_EQ(withDestructive->buttonTitles(), (std::vector<std::string>{"Delete", "Keep", "Cancel"}));
    EXPECT_EQ(withDestructive->destructiveButtonIndex(), 0);
    EXPECT_EQ(withDestructive->cancelButtonIndex(), 2);
}

TEST(ActionSheet, ButtonsAddedOneByOneAndTheCancelIndexSetAfter) {
    TestDevice device;
    auto recorder = std::make_shared<SheetRecorder>();
    auto sheet = UIActionSheet::make("Action (2 selected)", recorder);
    for (const char* title : {"Single selection", "Select all", "Select none", "Add to...", "Send via..."})
        sheet->addButtonWithTitle(title);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("Cancel"));
    sheet->setTag(-1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 5);
    auto host = UIView::make();
    sheet->showInView(host);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(UIActionSheet::visibleSheet(), sheet);
    EXPECT_EQ(sheet->shownInView(), host);

    sheet->dismissWithClickedButtonIndex(4);
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"clicked tag -1 index 4", "will tag -1 index 4", "did tag -1 index 4"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(UIActionSheet::visibleSheet());
}

TEST(ActionSheet, OneSheetAtATime) {
    TestDevice device;
    auto first = UIActionSheet::make("First", nullptr);
    auto second = UIActionSheet::make("Second", nullptr);
    first->showInView(nullptr);
    second->showInView(nullptr);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(UIActionSheet::visibleSheet(), second);
}

TEST(ActionSheet, ShownFromAnotherThreadAppearsOnlyOnTheMainThread) {
    TestDevice device;
    auto sheet = UIActionSheet::make("From a queue", nullptr);
    Log::setSink([](const std::string&) {});
    std::thread([sheet] { sheet->showInView(nullptr); }).join();
    EXPECT_FALSE(sheet->isVisible());
    NSRunLoop::main()->runUntilIdle();
    Log::setSink(nullptr);
    EXPECT_TRUE(sheet->isVisible());
}
