/*
 * Tests InputEventKey: how create_reference splits a combined code into keycode, physical keycode,
 * unicode and modifier flags, and how action matching chooses between keycode, physical keycode
 * and key label. It also checks the text forms from as_text, its partial variants,
 * as_text_location and to_string. The two local builders make keys set only by physical keycode
 * and location, or only by label, so that each match path can be tested alone beside the keycode
 * keys from make_key.
 */
#include "input_test_utils.h"

namespace {

// Leaves keycode and label unset, so matching and text go through the physical-key path.
Ref<InputEventKey> physical_key(Key p_key, KeyLocation p_location, bool p_pressed = true) {
    Ref<InputEventKey> key;
    key.instantiate();
    key->set_physical_keycode(p_key);
    key->set_location(p_location);
    key->set_pressed(p_pressed);
    return key;
}

// Sets only the label, leaving keycode and physical keycode unset.
Ref<InputEventKey> labelled_key(Key p_label, bool p_pressed = true) {
    Ref<InputEventKey> key;
    key.instantiate();
    key->set_key_label(p_label);
    key->set_pressed(p_pressed);
    return key;
}

// For "command with ctrl", CMD_OR_CTRL|CTRL|Z becomes keycode Z with meta and autoremap set and
// ctrl cleared, plus one warning. The keypad bit is dropped without setting any flag, and unicode
// comes out 0 for TAB and KP_5 but is set for letters. Each key comes back unpressed and without a
// label.
TEST(InputEventKey, CreateReferenceSplitsCodeAndModifiers) {
    struct Row {
        const char *name;
        Key input;
        bool physical;
        Key keycode, physical_keycode;
        char32_t unicode;
        bool shift, alt, ctrl, meta, autoremap;
        size_t warnings;
    } rows[] = {
        {"shift tab", KeyModifierMask::SHIFT | Key::TAB, false, Key::TAB, Key::NONE, 0, true, false, false, false,
         false, 0},
        {"physical A", Key::A, true, Key::NONE, Key::A, 0x41, false, false, false, false, false, 0},
        {"command Z", KeyModifierMask::CMD_OR_CTRL | Key::Z, false, Key::Z, Key::NONE, 0x5A, false, false, false, true,
         true, 0},
        {"command with ctrl", KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::CTRL | Key::Z, false, Key::Z, Key::NONE,
         0x5A, false, false, false, true, true, 1},
        {"ctrl and meta", KeyModifierMask::CTRL | KeyModifierMask::META | Key::G, false, Key::G, Key::NONE, 0x47, false,
         false, true, true, false, 0},
        {"alt with ignored keypad bit", KeyModifierMask::ALT | KeyModifierMask::KPAD | Key::KP_5, false, Key::KP_5,
         Key::NONE, 0, false, true, false, false, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ErrorCapture errors;
        // With physical set, the code goes into the physical keycode and keycode stays NONE.
        const Ref<InputEventKey> key = InputEventKey::create_reference(row.input, row.physical);
        EXPECT_EQ(key->get_keycode(), row.keycode);
        EXPECT_EQ(key->get_physical_keycode(), row.physical_keycode);
        EXPECT_EQ(key->get_key_label(), Key::NONE);
        EXPECT_EQ(key->get_unicode(), row.unicode);
        EXPECT_EQ(key->is_shift_pressed(), row.shift);
        EXPECT_EQ(key->is_alt_pressed(), row.alt);
        EXPECT_EQ(key->is_ctrl_pressed(), row.ctrl);
        EXPECT_EQ(key->is_meta_pressed(), row.meta);
        EXPECT_EQ(key->is_command_or_control_autoremap(), row.autoremap);
        EXPECT_FALSE(key->is_pressed());
        ASSERT_EQ(errors.reports.size(), row.warnings);
        if (row.warnings) {
            EXPECT_EQ(errors.reports[0].type, ERR_HANDLER_WARNING);
            EXPECT_EQ(errors.reports[0].error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, "
                                               "Meta and Control values are ignored!");
        }
    }
    // Here CMD_OR_CTRL reads back as META with Z, the same mapping the "command is meta here" row
    // relies on.
    EXPECT_EQ(InputEventKey::create_reference(KeyModifierMask::CMD_OR_CTRL | Key::Z)->get_keycode_with_modifiers(),
              KeyModifierMask::META | Key::Z);
}

// Rules covered: extra modifiers pass unless exact, and a release ignores modifiers unless exact.
// A keycode binding ignores the event's physical key, and a physical binding ignores keycode. An
// unspecified binding location accepts any location. A key with nothing set matches nothing, not
// even itself. A null event or another class never matches.
TEST(InputEventKey, ActionMatchTable) {
    const Ref<InputEventKey> ctrl_a = make_key(KeyModifierMask::CTRL | Key::A);
    const Ref<InputEventKey> command_z = make_key(KeyModifierMask::CMD_OR_CTRL | Key::Z);
    const Ref<InputEventKey> left_a = physical_key(Key::A, KeyLocation::LEFT);
    const Ref<InputEventKey> any_a = physical_key(Key::A, KeyLocation::UNSPECIFIED);
    Ref<InputEventKey> unset;
    unset.instantiate();
    Ref<InputEventKey> a_with_other_physical = make_key(Key::A);
    a_with_other_physical->set_physical_keycode(Key::Q);

    struct Row {
        const char *name;
        Ref<InputEventKey> binding;
        Ref<InputEvent> event;
        bool exact;
        bool matched, pressed;
    } rows[] = {
        {"extra modifiers allowed", ctrl_a, make_key(KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::A), false,
         true, true},
        {"extra modifiers refused when exact", ctrl_a,
         make_key(KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::A), true, false, false},
        {"missing modifier on press", ctrl_a, make_key(Key::A), false, false, false},
        {"release ignores modifiers", ctrl_a, make_key(Key::A, false), false, true, false},
        {"release still needs the same mask when exact", ctrl_a, make_key(Key::A, false), true, false, false},
        {"other key", ctrl_a, make_key(KeyModifierMask::CTRL | Key::B), false, false, false},
        {"keycode decides, not the physical key", ctrl_a,
         [] {
             // Keycode Q on physical A shows that a keycode binding for Ctrl+A looks only at the
             // keycode.
             Ref<InputEventKey> k = make_key(KeyModifierMask::CTRL | Key::Q);
             k->set_physical_keycode(Key::A);
             return Ref<InputEvent>(k);
         }(),
         false, false, false},
        {"binding keycode against event with other physical", make_key(Key::A), a_with_other_physical, true, true,
         true},
        {"command is meta here", command_z, make_key(KeyModifierMask::META | Key::Z), true, true, true},
        {"ctrl is not command", command_z, make_key(KeyModifierMask::CTRL | Key::Z), false, false, false},
        {"physical location must agree", left_a, physical_key(Key::A, KeyLocation::RIGHT), false, false, false},
        {"physical same location", left_a, physical_key(Key::A, KeyLocation::LEFT), false, true, true},
        {"unspecified location takes either", any_a, physical_key(Key::A, KeyLocation::RIGHT), false, true, true},
        {"physical ignores keycode", any_a, make_key(Key::A), false, false, false},
        {"label", labelled_key(Key::B), labelled_key(Key::B, false), false, true, false},
        {"label differs", labelled_key(Key::B), labelled_key(Key::C), false, false, false},
        {"nothing set never matches", unset, unset, false, false, false},
        {"other class", make_key(Key::A), make_mouse_button(MouseButton::LEFT), false, false, false},
        {"null", make_key(Key::A), Ref<InputEvent>(), false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expect_digital_match(run_action_match(row.binding, row.event, row.exact), row.matched, row.pressed);
    }
}

// is_match ignores pressed state: a released Ctrl+A matches even when exact, while a plain A
// matches Ctrl+A only when not exact.
TEST(InputEventKey, IsMatchIgnoresPressedState) {
    const Ref<InputEventKey> ctrl_a = make_key(KeyModifierMask::CTRL | Key::A);
    EXPECT_TRUE(ctrl_a->is_match(make_key(Key::A), false));
    EXPECT_FALSE(ctrl_a->is_match(make_key(Key::A), true));
    EXPECT_TRUE(ctrl_a->is_match(make_key(KeyModifierMask::CTRL | Key::A, false), true));
    EXPECT_FALSE(ctrl_a->is_match(make_key(Key::B), false));
    EXPECT_FALSE(ctrl_a->is_match(Ref<InputEvent>(), false));
}

// Physical printable keys gain " - <Physical>" but F1 does not, labels gain " - Unicode", and an
// empty key prints "(<unset>)" after any modifiers. Modifiers always print in the order Ctrl,
// Option, Shift, Command.
TEST(InputEventKey, Texts) {
    MarkedTranslation marked;
    Ref<InputEventKey> shifted_physical = physical_key(Key::A, KeyLocation::UNSPECIFIED);
    shifted_physical->set_shift_pressed(true);
    Ref<InputEventKey> unset;
    unset.instantiate();
    Ref<InputEventKey> ctrl_unset;
    ctrl_unset.instantiate();
    ctrl_unset->set_ctrl_pressed(true);
    Ref<InputEventKey> all_mods = make_key(Key::A);
    all_mods->set_ctrl_pressed(true);
    all_mods->set_alt_pressed(true);
    all_mods->set_shift_pressed(true);
    all_mods->set_meta_pressed(true);

    struct Row {
        const char *name;
        Ref<InputEventKey> key;
        const char *text;
    } rows[] = {
        {"physical printable", shifted_physical, "Shift+A - <Physical>"},
        {"physical special", physical_key(Key::F1, KeyLocation::UNSPECIFIED), "F1"},
        {"label", labelled_key(Key::B), "B - Unicode"},
        {"unset", unset, "(<unset>)"},
        {"unset with ctrl", ctrl_unset, "Ctrl+(<unset>)"},
        {"command", make_key(KeyModifierMask::CMD_OR_CTRL | Key::Z), "Command+Z"},
        {"every modifier in order", all_mods, "Ctrl+Option+Shift+Command+A"},
        {"named key", make_key(KeyModifierMask::SHIFT | Key::TAB), "Shift+Tab"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(input_text(row.key->as_text()), row.text);
    }
    EXPECT_EQ(input_text(shifted_physical->as_text_physical_keycode()), "Shift+A");
    // Asking only for the keycode of a physical-only key prints its modifiers and "(<unset>)".
    EXPECT_EQ(input_text(shifted_physical->as_text_keycode()), "Shift+(<unset>)");
    EXPECT_EQ(input_text(labelled_key(Key::B)->as_text_key_label()), "B");
    // Calling the base class version prints the modifier list alone, without the key.
    EXPECT_EQ(input_text(all_mods->InputEventWithModifiers::as_text()), "Ctrl+Option+Shift+Command");
}

// to_string lists keycode, modifiers, whether the key is physical, location, pressed and echo.
TEST(InputEventKey, LocationAndDebugText) {
    Ref<InputEventKey> key = make_key(Key::A);
    EXPECT_EQ(input_text(key->to_string()),
              "InputEventKey: keycode=65 (A), mods=none, physical=false, location=unspecified, pressed=true, "
              "echo=false");

    Ref<InputEventKey> right_shift = physical_key(Key::SHIFT, KeyLocation::RIGHT, false);
    right_shift->set_ctrl_pressed(true);
    right_shift->set_echo(true);
    EXPECT_EQ(input_text(right_shift->as_text_location()), "right");
    EXPECT_EQ(input_text(right_shift->to_string()),
              "InputEventKey: keycode=4194325 (Shift), mods=Ctrl, physical=true, location=right, pressed=false, "
              "echo=true");

    Ref<InputEventKey> accented;
    accented.instantiate();
    accented->set_unicode(0xE9);
    // Location 3 is out of range, so as_text_location gives an empty string while to_string falls
    // back to "unspecified".
    accented->set_location(KeyLocation(3));
    EXPECT_EQ(input_text(accented->as_text_location()), "");
    // A key with only unicode set prints it as "U+" in lowercase hex, followed by the character
    // itself encoded as UTF-8.
    EXPECT_EQ(accented->to_string(), String::utf8("InputEventKey: keycode=U+e9 (\xC3\xA9), mods=none, physical=false, "
                                                  "location=unspecified, pressed=false, echo=false"));
}

} // namespace
