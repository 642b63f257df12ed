/*
 * Tests the conversions between key codes and their display names. The cases cover codes with
 * modifier bits turned into text, text parsed back into codes, name lookup per code, which codes
 * count as having a character, and the fix_ helpers for unicode values and key labels. Engine
 * strings are turned into std::string so gtest can compare them. Codes that have no named
 * enumerator are built from raw numbers.
 */
#include "core/os/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string key_test_text(const String &p_text) {
    // utf8 keeps non-ASCII text byte for byte, so it compares equal with the UTF-8 literals in the
    // tables.
    return std::string(p_text.utf8().get_data());
}

constexpr Key key_code(uint32_t p_code) {
    return Key(p_code);
}

} // namespace

TEST(Keyboard, CodesToText) {
    const struct {
        Key code;
        const char *text;
    } cases[] = {
        {KeyModifierMask::SHIFT | Key::A, "Shift+A"},
        {KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::S, "Shift+Command+S"},
        {KeyModifierMask::CTRL | KeyModifierMask::ALT | KeyModifierMask::SHIFT | KeyModifierMask::META | Key::F12,
         "Ctrl+Option+Shift+Command+F12"},
        {key_code(uint32_t(KeyModifierMask::CTRL)), "Ctrl"},
        {Key::NONE, ""},
        {key_code(0xE9), "\xc3\xa9"},
        {KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::META | Key::Q, "Command+Command+Q"},
        {Key::KEYBOARD, "On-screen keyboard"},
        {Key::KP_5, "Kp 5"},
        {Key::UNKNOWN, "Unknown"},
        {Key::SECTION, "Section"},
        {Key::KEY_0, "0"},
    };
    // Modifiers print in one fixed order (Ctrl, Option, Shift, Command). A mask with no key prints
    // only its modifier, and NONE prints an empty string.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(key_test_text(keycode_get_string(c.code)), c.text);
    }
}

TEST(Keyboard, TextToCodes) {
    const struct {
        const char *text;
        Key code;
    } cases[] = {
        {"shift+a", KeyModifierMask::SHIFT | Key::A},
        {"SHIFT+A", KeyModifierMask::SHIFT | Key::A},
        {"Escape", Key::ESCAPE},
        {"escape", Key::ESCAPE},
        {"Esc", Key::NONE},
        {"Shift+", key_code(uint32_t(KeyModifierMask::SHIFT))},
        {"Shift", Key::SHIFT},
        {"Command+Q", KeyModifierMask::META | Key::Q},
        {"Ctrl+Option+Kp Enter", KeyModifierMask::CTRL | KeyModifierMask::ALT | Key::KP_ENTER},
        {"A+B", Key::B},
        {"a", Key::A},
        {"\xc3\xa9", Key::NONE},
        {"", Key::NONE},
        {"On-screen Keyboard", Key::KEYBOARD},
    };
    // Parsing ignores case and takes the part after the last + as the key: A+B gives B, a trailing
    // + leaves only the modifier, and names must match in full, as Esc shows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(uint32_t(find_keycode(String::utf8(c.text))), uint32_t(c.code));
    }
    // Every table name reads back as its own code.
    int named = 0;
    // Scans 0 to 0x100, then jumps to 0x400000 and goes on to 0x400100, round-tripping every code
    // that has a name.
    for (uint32_t code = 0; code <= 0x400100; code = code == 0x100 ? 0x400000 : code + 1) {
        const char *name = find_keycode_name(Key(code));
        if (*name) {
            named++;
            EXPECT_EQ(uint32_t(find_keycode(name)), code) << name;
        }
    }
    EXPECT_EQ(named, 190); // All but "Unknown".
}

TEST(Keyboard, NamesAndCharacterQueries) {
    // Name lookup matches the exact code, so a code carrying modifier bits gets an empty name.
    EXPECT_STREQ(find_keycode_name(KeyModifierMask::SHIFT | Key::A), "");
    EXPECT_STREQ(find_keycode_name(Key::KEYBOARD), "On-screen keyboard");
    EXPECT_STREQ(find_keycode_name(Key::META), "Command");

    const struct {
        Key code;
        bool has_unicode;
    } unicode_cases[] = {
        {Key::F35, false},
        {Key::ESCAPE, false},
        {Key::MENU, false},
        {Key::HELP, false},
        {key_code(0x400044), true},
        {Key::VOLUMEUP, false},
        {Key::JIS_KANA, false},
        {Key::KP_5, true},
        {Key::UNKNOWN, true},
        {Key::NONE, true},
        {KeyModifierMask::SHIFT | Key::ESCAPE, true},
    };
    for (const auto &c : unicode_cases) {
        EXPECT_EQ(keycode_has_unicode(c.code), c.has_unicode) << std::hex << uint32_t(c.code);
    }

    // Tab and 127 become 0 while a plain letter passes through. For 0xE9, fix_keycode keeps the
    // given key but fix_key_label derives a code, and a newline leaves fix_key_label with the
    // given key.
    EXPECT_EQ(fix_unicode(U'\t'), 0u);
    EXPECT_EQ(fix_unicode(127), 0u);
    EXPECT_EQ(fix_unicode(U'a'), U'a');
    EXPECT_EQ(fix_keycode(U'a', Key::ESCAPE), Key::A);
    EXPECT_EQ(fix_keycode(0xE9, Key::ESCAPE), Key::ESCAPE);
    EXPECT_EQ(uint32_t(fix_key_label(0xE9, Key::ESCAPE)), 0xC9u);
    EXPECT_EQ(uint32_t(fix_key_label(0x3B1, Key::ESCAPE)), 0x391u);
    EXPECT_EQ(fix_key_label(U'\n', Key::ENTER), Key::ENTER);
}
