// Sliders and switches: their values and ranges, and the actions the user's moves send.
#include <gtest/gtest.h>

#include <cmath>

#include "UISlider.h"
#include "UISwitch.h"

namespace {
// Counts the value-changed actions it is sent.
struct Target : NSObject {
    int changes = 0;
    const MethodTable* methodTable() const override {
        // The count is reached through the object passed in, as the static table is shared by all
        // targets.
        static MethodTable table{nullptr, {{"changed:", [](NSObject* self, id) { ++static_cast<Target*>(self)->changes; return id(); }}}};
        return &table;
    }
};
}  // namespace

TEST(Controls, ASliderKeepsItsValueWithinItsRange) {
    auto slider = UISlider::make();
    slider->setMinimumValue(5);
    slider->setMaximumValue(60);
    EXPECT_EQ(slider->value(), 5);   // moved into the new range
    // Pairs of the value set and the value kept: 100 is pulled down to 60 and -1 up to 5, while
    // values within 5 to 60 stay as they are.
    const std::vector<std::pair<double, double>> cases = {{30, 30}, {100, 60}, {-1, 5}, {59.5, 59.5}};
    for (const auto& [set, kept] : cases) {
        slider->setValue(set);
        EXPECT_EQ(slider->value(), kept) << set;
    }
    // The last case left 59.5, so lowering the maximum has to move the value as well.
    slider->setMaximumValue(40);
    EXPECT_EQ(slider->value(), 40);
}

TEST(Controls, OnlyTheUsersMovesSendValueChanged) {
    auto target = std::make_shared<Target>();
    auto slider = UISlider::make();
    slider->setMaximumValue(10);
    slider->addTargetActionForControlEvents(target, "changed:", UIControlEventValueChanged);
    slider->setValue(3);
    EXPECT_EQ(target->changes, 0);
    // The user's move is limited to the maximum like any other, so 12 becomes 10, and it sends one
    // action.
    EXPECT_EQ(slider->slideTo(12), "");
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(target->changes, 1);
    // NaN compares false with both bounds and so cannot be limited to the range. It is refused
    // with a message and sends nothing.
    EXPECT_NE(slider->slideTo(std::nan("")), "");
    slider->setEnabled(false);
    EXPECT_NE(slider->slideTo(1), "");
    EXPECT_EQ(target->changes, 1);

    auto flip = UISwitch::make(CGRectMake(4, 5, 200, 200));
    // The origin is kept, but the asked size of 200 by 200 gives way to the switch's fixed 51 by
    // 31.
    EXPECT_EQ(flip->frame(), CGRectMake(4, 5, 51, 31));
    flip->addTargetActionForControlEvents(target, "changed:", UIControlEventValueChanged);
    flip->setOn(true);
    EXPECT_EQ(target->changes, 1);
    EXPECT_EQ(flip->flipTo(true), "");   // already on: nothing changes
    EXPECT_EQ(target->changes, 1);
    EXPECT_EQ(flip->flipTo(false), "");
    EXPECT_FALSE(flip->isOn());
    EXPECT_EQ(target->changes, 2);
}
