#include "platform/linux/accelerator.h"

#include <gtest/gtest.h>

namespace vk::gtk {
namespace {

TEST(Accelerator, ParsesTheProductsKeyNames) {
    struct Case {
        const char* text;
        guint keyval;
        GdkModifierType modifiers;
    };
    const auto ctrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    const Case cases[] = {
        {"Control+Shift+G", GDK_KEY_g, ctrlShift},
        {"Control+Shift+Alt+G", GDK_KEY_g, static_cast<GdkModifierType>(ctrlShift | GDK_MOD1_MASK)},
        {"CmdOrCtrl + F12", GDK_KEY_F12, GDK_CONTROL_MASK},
        {"Super+Space", GDK_KEY_space, GDK_SUPER_MASK},
        {"Shift+/", GDK_KEY_slash, GDK_SHIFT_MASK},
        {"Alt+PageDown", GDK_KEY_Page_Down, GDK_MOD1_MASK},
    };
    for (const auto& c : cases) {
        const auto parsed = parseAccelerator(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->keyval, c.keyval) << c.text;
        EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    }
    for (const char* bad : {"", "Control+ArrowUp", "Hyper+G", "Control+F0", "Control+F36"}) {
        EXPECT_FALSE(parseAccelerator(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace vk::gtk
