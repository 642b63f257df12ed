/*
 * Converts between key codes that carry modifier bits and text such as "Ctrl+Shift+A", and
 * normalizes the characters and key codes that input reports. keycode_get_string writes the
 * modifier words first and then the table name of the key, or the key's own character if it has no
 * name, joined by "+". find_keycode reverses this: it splits the text at "+", looks the last part
 * up in key_names without regard to case, and ORs in the mask of each modifier word before it.
 * Both directions share the key_names and modifier_words tables. The only lazily built state is
 * the locale that to_upper creates on its first call.
 */
#include "core/os/keyboard.h"

#include "core/os/os.h"

#include <locale.h>
#include <wctype.h>

namespace keyboard_impl {

// One row of the name table, used both to name a code and to parse a name back into a code.
struct KeyName {
    Key code;
    const char *name;
};

// Lookups scan from the first row and take the first match.
constexpr KeyName key_names[] = {
    {Key::ESCAPE, "Escape"},
    {Key::TAB, "Tab"},
    {Key::BACKTAB, "Backtab"},
    {Key::BACKSPACE, "Backspace"},
    {Key::ENTER, "Enter"},
    {Key::KP_ENTER, "Kp Enter"},
    {Key::INSERT, "Insert"},
    {Key::KEY_DELETE, "Delete"},
    {Key::PAUSE, "Pause"},
    {Key::PRINT, "Print"},
    {Key::SYSREQ, "SysReq"},
    {Key::CLEAR, "Clear"},
    {Key::HOME, "Home"},
    {Key::END, "End"},
    {Key::LEFT, "Left"},
    {Key::UP, "Up"},
    {Key::RIGHT, "Right"},
    {Key::DOWN, "Down"},
    {Key::PAGEUP, "PageUp"},
    {Key::PAGEDOWN, "PageDown"},
    {Key::SHIFT, "Shift"},
    {Key::CTRL, "Ctrl"},
    {Key::META, "Command"},
    {Key::ALT, "Option"},
    {Key::CAPSLOCK, "CapsLock"},
    {Key::NUMLOCK, "NumLock"},
    {Key::SCROLLLOCK, "ScrollLock"},
    {Key::F1, "F1"},
    {Key::F2, "F2"},
    {Key::F3, "F3"},
    {Key::F4, "F4"},
    {Key::F5, "F5"},
    {Key::F6, "F6"},
    {Key::F7, "F7"},
    {Key::F8, "F8"},
    {Key::F9, "F9"},
    {Key::F10, "F10"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
    {Key::F13, "F13"},
    {Key::F14, "F14"},
    {Key::F15, "F15"},
    {Key::F16, "F16"},
    {Key::F17, "F17"},
    {Key::F18, "F18"},
    {Key::F19, "F19"},
    {Key::F20, "F20"},
    {Key::F21, "F21"},
    {Key::F22, "F22"},
    {Key::F23, "F23"},
    {Key::F24, "F24"},
    {Key::F25, "F25"},
    {Key::F26, "F26"},
    {Key::F27, "F27"},
    {Key::F28, "F28"},
    {Key::F29, "F29"},
    {Key::F30, "F30"},
    {Key::F31, "F31"},
    {Key::F32, "F32"},
    {Key::F33, "F33"},
    {Key::F34, "F34"},
    {Key::F35, "F35"},
    {Key::KP_MULTIPLY, "Kp Multiply"},
    {Key::KP_DIVIDE, "Kp Divide"},
    {Key::KP_SUBTRACT, "Kp Subtract"},
    {Key::KP_PERIOD, "Kp Period"},
    {Key::KP_ADD, "Kp Add"},
    {Key::KP_0, "Kp 0"},
    {Key::KP_1, "Kp 1"},
    {Key::KP_2, "Kp 2"},
    {Key::KP_3, "Kp 3"},
    {Key::KP_4, "Kp 4"},
    {Key::KP_5, "Kp 5"},
    {Key::KP_6, "Kp 6"},
    {Key::KP_7, "Kp 7"},
    {Key::KP_8, "Kp 8"},
    {Key::KP_9, "Kp 9"},
    {Key::MENU, "Menu"},
    {Key::HYPER, "Hyper"},
    {Key::HELP, "Help"},
    {Key::BACK, "Back"},
    {Key::FORWARD, "Forward"},
    {Key::STOP, "Stop"},
    {Key::REFRESH, "Refresh"},
    {Key::VOLUMEDOWN, "VolumeDown"},
    {Key::VOLUMEMUTE, "VolumeMute"},
    {Key::VOLUMEUP, "VolumeUp"},
    {Key::MEDIAPLAY, "MediaPlay"},
    {Key::MEDIASTOP, "MediaStop"},
    {Key::MEDIAPREVIOUS, "MediaPrevious"},
    {Key::MEDIANEXT, "MediaNext"},
    {Key::MEDIARECORD, "MediaRecord"},
    {Key::HOMEPAGE, "HomePage"},
    {Key::FAVORITES, "Favorites"},
    {Key::SEARCH, "Search"},
    {Key::STANDBY, "StandBy"},
    {Key::OPENURL, "OpenURL"},
    {Key::LAUNCHMAIL, "LaunchMail"},
    {Key::LAUNCHMEDIA, "LaunchMedia"},
    {Key::LAUNCH0, "Launch0"},
    {Key::LAUNCH1, "Launch1"},
    {Key::LAUNCH2, "Launch2"},
    {Key::LAUNCH3, "Launch3"},
    {Key::LAUNCH4, "Launch4"},
    {Key::LAUNCH5, "Launch5"},
    {Key::LAUNCH6, "Launch6"},
    {Key::LAUNCH7, "Launch7"},
    {Key::LAUNCH8, "Launch8"},
    {Key::LAUNCH9, "Launch9"},
    {Key::LAUNCHA, "LaunchA"},
    {Key::LAUNCHB, "LaunchB"},
    {Key::LAUNCHC, "LaunchC"},
    {Key::LAUNCHD, "LaunchD"},
    {Key::LAUNCHE, "LaunchE"},
    {Key::LAUNCHF, "LaunchF"},
    {Key::GLOBE, "Globe"},
    {Key::KEYBOARD, "On-screen keyboard"},
    {Key::JIS_EISU, "JIS Eisu"},
    {Key::JIS_KANA, "JIS Kana"},
    {Key::UNKNOWN, "Unknown"},
    {Key::SPACE, "Space"},
    {Key::EXCLAM, "Exclam"},
    {Key::QUOTEDBL, "QuoteDbl"},
    {Key::NUMBERSIGN, "NumberSign"},
    {Key::DOLLAR, "Dollar"},
    {Key::PERCENT, "Percent"},
    {Key::AMPERSAND, "Ampersand"},
    {Key::APOSTROPHE, "Apostrophe"},
    {Key::PARENLEFT, "ParenLeft"},
    {Key::PARENRIGHT, "ParenRight"},
    {Key::ASTERISK, "Asterisk"},
    {Key::PLUS, "Plus"},
    {Key::COMMA, "Comma"},
    {Key::MINUS, "Minus"},
    {Key::PERIOD, "Period"},
    {Key::SLASH, "Slash"},
    {Key::KEY_0, "0"},
    {Key::KEY_1, "1"},
    {Key::KEY_2, "2"},
    {Key::KEY_3, "3"},
    {Key::KEY_4, "4"},
    {Key::KEY_5, "5"},
    {Key::KEY_6, "6"},
    {Key::KEY_7, "7"},
    {Key::KEY_8, "8"},
    {Key::KEY_9, "9"},
    {Key::COLON, "Colon"},
    {Key::SEMICOLON, "Semicolon"},
    {Key::LESS, "Less"},
    {Key::EQUAL, "Equal"},
    {Key::GREATER, "Greater"},
    {Key::QUESTION, "Question"},
    {Key::AT, "At"},
    {Key::A, "A"},
    {Key::B, "B"},
    {Key::C, "C"},
    {Key::D, "D"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::G, "G"},
    {Key::H, "H"},
    {Key::I, "I"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::L, "L"},
    {Key::M, "M"},
    {Key::N, "N"},
    {Key::O, "O"},
    {Key::P, "P"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::S, "S"},
    {Key::T, "T"},
    {Key::U, "U"},
    {Key::V, "V"},
    {Key::W, "W"},
    {Key::X, "X"},
    {Key::Y, "Y"},
    {Key::Z, "Z"},
    {Key::BRACKETLEFT, "BracketLeft"},
    {Key::BACKSLASH, "BackSlash"},
    {Key::BRACKETRIGHT, "BracketRight"},
    {Key::ASCIICIRCUM, "AsciiCircum"},
    {Key::UNDERSCORE, "UnderScore"},
    {Key::QUOTELEFT, "QuoteLeft"},
    {Key::BRACELEFT, "BraceLeft"},
    {Key::BAR, "Bar"},
    {Key::BRACERIGHT, "BraceRight"},
    {Key::ASCIITILDE, "AsciiTilde"},
    {Key::YEN, "Yen"},
    {Key::SECTION, "Section"},
};
// Counts the rows, so adding or removing a row also means changing this number.
static_assert(sizeof(key_names) / sizeof(key_names[0]) == 191);

// Ranges of special keys that produce no character.
constexpr uint32_t no_unicode_ranges[][2] = {
    {0x400001, 0x40003E}, {0x400042, 0x400043}, {0x400045, 0x400045}, {0x400048, 0x40004E}, {0x400054, 0x400073},
};

// A word accepted before the last "+" in find_keycode; these are the same words keycode_get_string
// writes, so its modifier text parses back.
struct ModifierWord {
    const char *word;
    KeyModifierMask mask;
};

// "Command" parses to META and "Ctrl" to CTRL, so a CMD_OR_CTRL code that was written as text
// comes back as the plain modifier bit.
constexpr ModifierWord modifier_words[] = {
    {"Shift", KeyModifierMask::SHIFT},
    {"Ctrl", KeyModifierMask::CTRL},
    {"Command", KeyModifierMask::META},
    {"Option", KeyModifierMask::ALT},
};

// True if any bit of the mask is set in the code.
bool has(Key p_code, KeyModifierMask p_mask) {
    return (uint32_t(p_code) & uint32_t(p_mask)) != 0;
}

// Lowers only ASCII letters; all other code points pass through unchanged.
char32_t ascii_lower(char32_t p_char) {
    return (p_char >= 'A' && p_char <= 'Z') ? p_char + ('a' - 'A') : p_char;
}

// Case-blind equality; the table names are ASCII.
bool equals_no_case(const String &p_text, const char *p_name) {
    // Walks the table name and fails as soon as the text is shorter or a letter differs. The final
    // length check then rejects longer text, so "tab" matches "Tab" but "Tabs" does not.
    int i = 0;
    for (; p_name[i]; i++) {
        if (i >= p_text.length() || ascii_lower(p_text[i]) != ascii_lower(char32_t(p_name[i]))) {
            return false;
        }
    }
    return i == p_text.length();
}

// Upper case of any code point, through the C library's Unicode tables.
char32_t to_upper(char32_t p_char) {
    // Built once, on the first call. If the C library has no "C.UTF-8" locale this is null, and
    // only ASCII letters are raised.
    static const locale_t utf8_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (p_char < 128 || !utf8_locale) {
        return (p_char >= 'a' && p_char <= 'z') ? p_char - ('a' - 'A') : p_char;
    }
    return char32_t(towupper_l(wint_t(p_char), utf8_locale));
}

} // namespace keyboard_impl

String keycode_get_string(Key p_code) {
    // When the OS prefers Meta, CMD_OR_CTRL is written as "Command" after Shift; otherwise it is
    // written as "Ctrl" in first place.
    const bool meta_for_cmd = OS::prefer_meta_over_ctrl();
    Vector<String> parts;
    if (keyboard_impl::has(p_code, KeyModifierMask::CMD_OR_CTRL) && !meta_for_cmd) {
        parts.push_back("Ctrl");
    }
    if (keyboard_impl::has(p_code, KeyModifierMask::CTRL)) {
        parts.push_back("Ctrl");
    }
    if (keyboard_impl::has(p_code, KeyModifierMask::ALT)) {
        parts.push_back("Option");
    }
    if (keyboard_impl::has(p_code, KeyModifierMask::SHIFT)) {
        parts.push_back("Shift");
    }
    if (keyboard_impl::has(p_code, KeyModifierMask::CMD_OR_CTRL) && meta_for_cmd) {
        parts.push_back("Command");
    }
    if (keyboard_impl::has(p_code, KeyModifierMask::META)) {
        parts.push_back("Command");
    }
    // Strips the modifier bits so the table lookup sees the bare key.
    const Key key = p_code & KeyModifierMask::CODE_MASK;
    if (key != Key::NONE) {
        const char *name = find_keycode_name(key);
        // An empty name means no table row, so the code itself is written as one character, which
        // find_keycode cannot parse back.
        if (*name) {
            parts.push_back(name);
        } else {
            String character;
            character += char32_t(key);
            parts.push_back(character);
        }
    }
    String text;
    for (int i = 0; i < parts.size(); i++) {
        if (i > 0) {
            text += "+";
        }
        text += parts[i];
    }
    return text;
}

// For example, "ctrl+shift+a" gives the parts ["ctrl", "shift", "a"]. "a" matches the "A" row,
// then the CTRL and SHIFT masks are ORed in. An unknown last part leaves only the modifier bits,
// and unknown modifier words are ignored.
Key find_keycode(const String &p_codestr) {
    // Split at "+", keeping empty parts.
    Vector<String> parts;
    String part;
    for (int i = 0; i < p_codestr.length(); i++) {
        if (p_codestr[i] == '+') {
            parts.push_back(part);
            part = String();
        } else {
            part += p_codestr[i];
        }
    }
    // Pushes the text after the last "+", so parts is never empty and the empty string gives one
    // empty part.
    parts.push_back(part);

    uint32_t keycode = 0;
    const String &key_name = parts[parts.size() - 1];
    for (const keyboard_impl::KeyName &row : keyboard_impl::key_names) {
        if (keyboard_impl::equals_no_case(key_name, row.name)) {
            keycode = uint32_t(row.code);
            break;
        }
    }
    // Stops before the last part, which is the key name rather than a modifier.
    for (int i = 0; i < parts.size() - 1; i++) {
        for (const keyboard_impl::ModifierWord &modifier : keyboard_impl::modifier_words) {
            if (keyboard_impl::equals_no_case(parts[i], modifier.word)) {
                keycode |= uint32_t(modifier.mask);
            }
        }
    }
    return Key(keycode);
}

// Needs an exact match, so a code that still has modifier bits set finds no row. Returns "" when
// no row matches, and keycode_get_string tests for that.
const char *find_keycode_name(Key p_keycode) {
    for (const keyboard_impl::KeyName &row : keyboard_impl::key_names) {
        if (row.code == p_keycode) {
            return row.name;
        }
    }
    return "";
}

bool keycode_has_unicode(Key p_keycode) {
    const uint32_t code = uint32_t(p_keycode);
    // Bounds are inclusive, so a range whose two ends are equal covers a single code.
    for (const auto &range : keyboard_impl::no_unicode_ranges) {
        if (code >= range[0] && code <= range[1]) {
            return false;
        }
    }
    return true;
}

char32_t fix_unicode(char32_t p_char) {
    // Control characters below 32 and 127 become 0, meaning the key produced no character.
    return (p_char < 32 || p_char == 127) ? 0 : p_char;
}

Key fix_keycode(char32_t p_char, Key p_key) {
    // Only printable ASCII from 32 to 126 replaces the key: 'a' (97) becomes Key 'A' (65). Any
    // other character keeps p_key.
    return (p_char >= 32 && p_char <= 126) ? Key(keyboard_impl::to_upper(p_char)) : p_key;
}

Key fix_key_label(char32_t p_char, Key p_key) {
    // Unlike fix_keycode, any non-control character replaces the key, including non-ASCII ones,
    // which to_upper raises through the locale when it is available.
    return (p_char < 32 || p_char == 127) ? p_key : Key(keyboard_impl::to_upper(p_char));
}
