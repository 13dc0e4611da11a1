// Reading accelerator texts into key combinations, and which spellings are one combination.
#include "shell/accelerator.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vk {

// Failures name the combination rather than dump its bytes.
void PrintTo(const Accelerator& a, std::ostream* out) {
    const auto& m = a.modifiers;
    *out << (m.control ? "Control+" : "") << (m.alt ? "Alt+" : "") << (m.shift ? "Shift+" : "")
         << (m.super ? "Super+" : "") << a.key;
}

// Borrows the printer above with an empty key, so Control alone prints as "Control+". Both
// overloads sit in vk, outside the unnamed namespace, because GoogleTest finds them by
// argument-dependent lookup.
void PrintTo(const AcceleratorModifiers& m, std::ostream* out) {
    PrintTo(Accelerator{m, ""}, out);
}

namespace {

// Each letter sets one flag wherever it stands, so "CS" and "SC" mean the same, and a text without
// these letters sets none.
AcceleratorModifiers mods(const std::string& which) {
    AcceleratorModifiers m;
    m.control = which.find('C') != std::string::npos;
    m.alt = which.find('A') != std::string::npos;
    m.shift = which.find('S') != std::string::npos;
    m.super = which.find('W') != std::string::npos;
    return m;
}

TEST(Accelerator, ReadsEveryModifierNameAsItsKey) {
    struct Case {
        const char* text;
        const char* modifiers;  // C Control, A Alt, S Shift, W the Windows (Super) key
        const char* key;
    };
    // The key column holds the spelling the parser must return, not the one typed: "pageup"
    // becomes "PageUp" and "f12" becomes "F12". CmdOrCtrl stands for Control here, so together
    // with Cmd it yields two separate modifiers.
    const Case cases[] = {
        {"Command+G", "W", "G"},
        {"Cmd+G", "W", "G"},
        {"Super+G", "W", "G"},
        {"CommandOrControl+G", "C", "G"},
        {"CmdOrCtrl+G", "C", "G"},
        {"Control+G", "C", "G"},
        {"Ctrl+G", "C", "G"},
        {"Alt+G", "A", "G"},
        {"Option+G", "A", "G"},
        {"Shift+G", "S", "G"},
        {"Cmd+CmdOrCtrl+Option+Shift+G", "CASW", "G"},
        // Names and keys are read without regard to case; pieces are trimmed.
        {"control+SHIFT+g", "CS", "G"},
        {"cmd + alt + f12", "AW", "F12"},
        {"Ctrl+pageup", "C", "PageUp"},
        {"Shift+1", "S", "1"},
        {"Alt+\\", "A", "\\"},
        {"Control+F5", "C", "F5"},
        {"Control+F35", "C", "F35"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseAccelerator(c.text);
        // Stops the test on a failed parse, since the lines below dereference the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->modifiers, mods(c.modifiers)) << c.text;
        EXPECT_EQ(parsed->key, c.key) << c.text;
    }
}

// The texts fail for different reasons: an empty piece, an unknown modifier, no key after the
// modifiers, or a key outside the known names. F36 lies just past F35, which the table above
// accepts.
TEST(Accelerator, TextsThatNameNoCombination) {
    for (const char* text :
         {"", "+", "Control+", "Control++G", "Hyper+G", "Control+ArrowUp", "Control+F0",
          "Control+F36", "Control+Shift", "Control+GG", "Control+!", "Control+Ö"}) {
        EXPECT_FALSE(parseAccelerator(text).has_value()) << text;
    }
}

TEST(Accelerator, SpellingsOfOneCombinationAreEqual) {
    // Order, case, aliases and a repeated modifier must not matter to equality.
    const std::pair<const char*, const char*> same[] = {
        {"Control+G", "Ctrl+G"},
        {"Control+G", "CmdOrCtrl+g"},
        {"CommandOrControl+Shift+G", "Shift+Ctrl+G"},
        {"Command+Shift+G", "Super+Shift+G"},
        {"Cmd+Option+Space", "Alt+Super+space"},
        {"Control+Control+G", "Control+G"},
    };
    for (const auto& [a, b] : same) {
        EXPECT_EQ(parseAccelerator(a), parseAccelerator(b)) << a << " / " << b;
    }
    // Command stays apart from both Control and CmdOrCtrl.
    const std::pair<const char*, const char*> different[] = {
        {"Command+G", "Control+G"}, {"Cmd+G", "CmdOrCtrl+G"}, {"Control+Shift+G", "Control+G"},
        {"Control+G", "Control+H"}, {"Alt+G", "Super+G"},
    };
    for (const auto& [a, b] : different) {
        EXPECT_NE(parseAccelerator(a), parseAccelerator(b)) << a << " / " << b;
    }
}

}  // namespace
}  // namespace vk
