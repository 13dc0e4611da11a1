/*
 * Feeds written shortcuts to the parser and compares the key value and modifier mask it returns,
 * then checks that malformed or unknown combinations give no value.
 */
#include "platform/linux/accelerator.h"

#include <gtest/gtest.h>

namespace vk::gtk {
namespace {

TEST(Accelerator, MapsCombinationsToGdkKeysAndModifiers) {
    struct Case {
        const char* text;
        guint keyval;
        GdkModifierType modifiers;
    };
    const auto ctrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    const auto superShift = static_cast<GdkModifierType>(GDK_SUPER_MASK | GDK_SHIFT_MASK);
    // Letters expect the lower-case key value even with Shift, which appears only in the mask.
    // "CmdOrCtrl" and "CommandOrControl" mean Control here, while plain "Cmd" and "Command" do
    // not. Spaces around the plus sign are accepted.
    const Case cases[] = {
        {"Control+Shift+G", GDK_KEY_g, ctrlShift},
        {"Control+Shift+Alt+G", GDK_KEY_g, static_cast<GdkModifierType>(ctrlShift | GDK_MOD1_MASK)},
        {"CmdOrCtrl + F12", GDK_KEY_F12, GDK_CONTROL_MASK},
        {"CommandOrControl+Shift+G", GDK_KEY_g, ctrlShift},
        // "Command" is the Windows key, which X calls Super.
        {"Cmd+Shift+G", GDK_KEY_g, superShift},
        {"Command+Shift+G", GDK_KEY_g, superShift},
        {"Super+Space", GDK_KEY_space, GDK_SUPER_MASK},
        {"Option+Enter", GDK_KEY_Return, GDK_MOD1_MASK},
        {"Shift+/", GDK_KEY_slash, GDK_SHIFT_MASK},
        {"Alt+PageDown", GDK_KEY_Page_Down, GDK_MOD1_MASK},
        {"Control+F35", GDK_KEY_F35, GDK_CONTROL_MASK},
        {"Control+7", GDK_KEY_7, GDK_CONTROL_MASK},
    };
    for (const auto& c : cases) {
        const auto parsed = keyCombination(c.text);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->keyval, c.keyval) << c.text;
        EXPECT_EQ(parsed->modifiers, c.modifiers) << c.text;
    }
    // F0 and F36 lie just outside the accepted function keys, whose upper end, F35, is in the
    // table above.
    for (const char* bad : {"", "Control+ArrowUp", "Hyper+G", "Control+F0", "Control+F36"}) {
        EXPECT_FALSE(keyCombination(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace vk::gtk
