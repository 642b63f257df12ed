/*
 * Tests for the modifier state that key and mouse events share: the command-or-control autoremap
 * flag, copying modifiers between events, and which modifier properties are stored or shown in the
 * editor. Also covered are the base InputEvent answers, class registration and kind codes, calls
 * made through the script interface, and the text save form. Each test builds fresh events with
 * make_key or instantiate, so no state carries from one test to the next. Error reports are caught
 * with ErrorCapture and compared as text, so the exact wording of the guarded conditions and
 * messages is part of what these tests pin down.
 */
#include "input_test_utils.h"

#include "core/object/class_db.h"

namespace {

// Returns the usage flags of the property named p_name by scanning the object's full property
// list. If no property has that name it returns 0xFFFFFFFF, a value with every bit set.
uint32_t usage_of(Object *p_object, const char *p_name) {
    List<PropertyInfo> list;
    p_object->get_property_list(&list);
    for (const PropertyInfo &info : list) {
        if (info.name == p_name) {
            return info.usage;
        }
    }
    return 0xFFFFFFFF;
}

TEST(InputEventModifiers, AutoremapDerivesMetaAndLocksCtrlAndMeta) {
    Ref<InputEventKey> key;
    key.instantiate();
    // Meta is set while autoremap is still off, so this setter is allowed. Switching autoremap on
    // afterwards keeps it, and it then reads back as the command-or-control modifier.
    key->set_meta_pressed(true);
    key->set_command_or_control_autoremap(true);
    EXPECT_TRUE(key->is_meta_pressed());
    EXPECT_FALSE(key->is_ctrl_pressed());
    EXPECT_TRUE(key->is_command_or_control_pressed());
    // With autoremap on, the mask holds the META bit alone, since ctrl was never pressed.
    EXPECT_EQ(int64_t(key->get_modifiers_mask()), int64_t(KeyModifierMask::META));

    {
        // Both setters run inside one capture, so the two refusals arrive as reports 0 and 1 in
        // call order: the meta refusal first, the ctrl refusal second.
        ErrorCapture errors;
        key->set_meta_pressed(false);
        key->set_ctrl_pressed(true);
        ASSERT_EQ(errors.reports.size(), 2u);
        EXPECT_EQ(errors.reports[0].error, "Condition \"command_or_control_autoremap\" is true.");
        EXPECT_EQ(errors.reports[0].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
        EXPECT_EQ(errors.reports[0].function, "set_meta_pressed");
        EXPECT_EQ(errors.reports[1].message,
                  "Command or Control autoremapping is enabled, cannot set Control directly!");
    }
    // The refused calls changed nothing: meta is still held and ctrl is still off.
    EXPECT_TRUE(key->is_meta_pressed());
    EXPECT_FALSE(key->is_ctrl_pressed());

    // Turning it off clears both, even the meta set before it was on.
    key->set_command_or_control_autoremap(false);
    EXPECT_FALSE(key->is_meta_pressed());
    EXPECT_FALSE(key->is_ctrl_pressed());
    // No modifier remains, so the mask drops to zero.
    EXPECT_EQ(int64_t(key->get_modifiers_mask()), 0);
}

TEST(InputEventModifiers, AutoremapSignalsOnlyOnChange) {
    Ref<InputEventKey> key;
    key.instantiate();
    // The counter is made with memnew and freed with memdelete at the end, so the test owns it; it
    // counts each change notification from the watched key.
    ChangeCounter *counter = memnew(ChangeCounter);
    counter->watch(key.ptr());
    key->set_command_or_control_autoremap(true);
    EXPECT_EQ(counter->hits, 1);
    // Setting the flag to the value it already holds must not notify again, so the count stays at
    // one.
    key->set_command_or_control_autoremap(true);
    EXPECT_EQ(counter->hits, 1);
    memdelete(counter);
}

TEST(InputEventModifiers, CopyFromAutoremapEventPassesMetaNotTheFlag) {
    // make_key with CMD_OR_CTRL gives a key in autoremap mode, which is the case this copy has to
    // turn into plain meta.
    const Ref<InputEventKey> source = make_key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::ALT | Key::S);
    Ref<InputEventMouseButton> target;
    target.instantiate();
    // The target is a mouse button, a different class, so only the modifier state shared through
    // InputEventWithModifiers takes part in the copy.
    target->set_modifiers_from_event(source.ptr());
    EXPECT_TRUE(target->is_meta_pressed());
    EXPECT_TRUE(target->is_alt_pressed());
    EXPECT_FALSE(target->is_shift_pressed());
    // The flag itself is not copied: the target holds the resolved meta as an ordinary modifier.
    EXPECT_FALSE(target->is_command_or_control_autoremap());

    // A target in autoremap mode takes alt and shift and refuses the rest.
    Ref<InputEventKey> locked = make_key(KeyModifierMask::CMD_OR_CTRL | Key::S);
    const Ref<InputEventKey> ctrl_shift = make_key(KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::S);
    ErrorCapture errors;
    // The copy runs each modifier setter on the locked target; the refused ones add two reports in
    // all.
    locked->set_modifiers_from_event(ctrl_shift.ptr());
    EXPECT_EQ(errors.reports.size(), 2u);
    EXPECT_TRUE(locked->is_shift_pressed());
    EXPECT_FALSE(locked->is_ctrl_pressed());
    // Meta came from the locked key's own autoremap flag and survives the copy, although the
    // source had no meta.
    EXPECT_TRUE(locked->is_meta_pressed());
}

TEST(InputEventModifiers, SavedPropertiesHoldEitherTheFlagOrCtrlAndMeta) {
    // A remapped key stores only the flag; ctrl and meta are hidden from both storage and editor,
    // so a save writes the flag alone.
    const Ref<InputEventKey> remapped = make_key(KeyModifierMask::CMD_OR_CTRL | Key::Z);
    EXPECT_TRUE(usage_of(remapped.ptr(), "command_or_control_autoremap") & PROPERTY_USAGE_STORAGE);
    EXPECT_EQ(usage_of(remapped.ptr(), "ctrl_pressed") & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR), 0u);
    EXPECT_EQ(usage_of(remapped.ptr(), "meta_pressed") & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR), 0u);

    // A plain ctrl key is the reverse: the flag is shown in the editor but not stored, while ctrl
    // and meta are both stored, meta even though it is off.
    const Ref<InputEventKey> plain = make_key(KeyModifierMask::CTRL | Key::Z);
    EXPECT_EQ(usage_of(plain.ptr(), "command_or_control_autoremap") & PROPERTY_USAGE_STORAGE, 0u);
    EXPECT_TRUE(usage_of(plain.ptr(), "command_or_control_autoremap") & PROPERTY_USAGE_EDITOR);
    EXPECT_TRUE(usage_of(plain.ptr(), "ctrl_pressed") & PROPERTY_USAGE_STORAGE);
    EXPECT_TRUE(usage_of(plain.ptr(), "meta_pressed") & PROPERTY_USAGE_STORAGE);
}

TEST(InputEvent, PressedReleasedCanceledAndBaseBehaviour) {
    // make_mouse_button gives a pressed button by default, so canceling is what makes is_pressed
    // false here.
    Ref<InputEventMouseButton> click = make_mouse_button(MouseButton::LEFT);
    click->set_canceled(true);
    // A canceled event counts as neither pressed nor released; only after both pressed and
    // canceled are cleared does is_released become true.
    EXPECT_FALSE(click->is_pressed());
    EXPECT_FALSE(click->is_released());
    EXPECT_TRUE(click->is_canceled());
    click->set_pressed(false);
    click->set_canceled(false);
    EXPECT_TRUE(click->is_released());

    // Classes without their own transform hand back the same object.
    const Ref<InputEventKey> key = make_key(Key::A);
    // The raw pointers are compared to check identity: the key hands back itself, not a copy, even
    // for a transform with rotation and an offset.
    EXPECT_EQ(key->xformed_by(Transform2D(0.5, Vector2(3, 4))).ptr(), key.ptr());
    Ref<InputEventMIDI> midi;
    midi.instantiate();
    // Even when compared with itself, a MIDI event gets false from all three calls, which is the
    // base behaviour.
    EXPECT_FALSE(midi->action_match(midi, false, 0.5f, nullptr, nullptr, nullptr));
    EXPECT_FALSE(midi->is_match(midi, true));
    EXPECT_FALSE(midi->accumulate(midi));
}

TEST(InputEvent, ClassRegistrationAndKinds) {
    struct Row {
        const char *name;
        bool creatable;
        const char *parent;
    } rows[] = {
        {"InputEvent", false, "Resource"},
        {"InputEventFromWindow", false, "InputEvent"},
        {"InputEventWithModifiers", false, "InputEventFromWindow"},
        {"InputEventKey", true, "InputEventWithModifiers"},
        {"InputEventMouse", false, "InputEventWithModifiers"},
        {"InputEventMouseButton", true, "InputEventMouse"},
        {"InputEventMouseMotion", true, "InputEventMouse"},
        {"InputEventJoypadMotion", true, "InputEvent"},
        {"InputEventJoypadButton", true, "InputEvent"},
        {"InputEventScreenTouch", true, "InputEventFromWindow"},
        {"InputEventScreenDrag", true, "InputEventFromWindow"},
        {"InputEventGesture", false, "InputEventWithModifiers"},
        {"InputEventMagnifyGesture", true, "InputEventGesture"},
        {"InputEventPanGesture", true, "InputEventGesture"},
        {"InputEventMIDI", true, "InputEvent"},
        {"InputEventShortcut", true, "InputEvent"},
        {"InputEventAction", true, "InputEvent"},
        {"Shortcut", true, "Resource"},
        {"InputMap", true, "Object"},
    };
    // kind follows the position in by_kind, starting at 0 for InputEventKey and ending at 11 for
    // InputEventAction.
    int kind = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // ASSERT ends the test at the first unregistered class, because the two checks after it
        // need the class to exist.
        ASSERT_TRUE(ClassDB::class_exists(row.name));
        EXPECT_EQ(ClassDB::can_instantiate(row.name), row.creatable);
        EXPECT_EQ(String(ClassDB::get_parent_class(row.name)), String(row.parent));
    }
    // Each concrete class answers its own kind code, in the order of the family table.
    const char *const by_kind[] = {"InputEventKey",          "InputEventMouseButton",    "InputEventMouseMotion",
                                   "InputEventJoypadMotion", "InputEventJoypadButton",   "InputEventScreenTouch",
                                   "InputEventScreenDrag",   "InputEventMagnifyGesture", "InputEventPanGesture",
                                   "InputEventMIDI",         "InputEventShortcut",       "InputEventAction"};
    for (const char *name : by_kind) {
        SCOPED_TRACE(name);
        // The object is built by class name. Holding it in a Ref lets its reference count free it
        // at the end of each iteration.
        Object *object = ClassDB::instantiate(name);
        InputEvent *event = Object::cast_to<InputEvent>(object);
        ASSERT_NE(event, nullptr);
        const Ref<InputEvent> held(event);
        EXPECT_EQ(held->get_event_kind(), kind++);
    }
}

} // namespace

namespace {

TEST(InputEvent, ScriptCallsReachTheOwnClassWithDefaults) {
    const Ref<InputEventKey> key = make_key(KeyModifierMask::SHIFT | Key::TAB);
    // Calls through the script interface reach the class's own method; as_text joins the modifiers
    // and the key with a plus sign.
    EXPECT_EQ(String(key->call("as_text")), String("Shift+Tab"));
    // "is_match" defaults to exact matching.
    EXPECT_FALSE(bool(key->call("is_match", make_key(KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::TAB))));
    // With exact set to false, the extra ctrl on the other key is allowed.
    EXPECT_TRUE(
        bool(key->call("is_match", make_key(KeyModifierMask::SHIFT | KeyModifierMask::CTRL | Key::TAB), false)));
    EXPECT_TRUE(bool(key->call("is_action_type")));
    // The Variant returned by call converts back to a Ref, and the pointer check shows it is the
    // same key, not a copy.
    const Ref<InputEvent> same = key->call("xformed_by", Transform2D());
    EXPECT_EQ(same.ptr(), key.ptr());
    EXPECT_EQ(int64_t(key->call("get_modifiers_mask")), int64_t(KeyModifierMask::SHIFT));
    EXPECT_EQ(int64_t(key->get("keycode")), int64_t(Key::TAB));
    // The integer 2, set through the property system, reads back as KeyLocation::RIGHT.
    key->set("location", 2);
    EXPECT_EQ(key->get_location(), KeyLocation::RIGHT);
    bool valid = false;
    // DEVICE_ID_EMULATION is registered as an integer constant of InputEvent with value -1, and
    // valid reports that the lookup found it.
    EXPECT_EQ(int64_t(ClassDB::get_integer_constant("InputEvent", "DEVICE_ID_EMULATION", &valid)), -1);
    EXPECT_TRUE(valid);
}

} // namespace

#include "core/variant/variant_utility.h"

namespace {

// Saved events keep either the autoremap flag or ctrl and meta, and read back the same.
TEST(InputEvent, TextFormRoundTrip) {
    // Each row names a case, gives the key to save, and says whether the saved text should hold
    // the autoremap flag instead of ctrl and meta.
    struct Row {
        const char *name;
        Ref<InputEventKey> key;
        bool autoremap_saved;
    } rows[] = {
        {"autoremap", make_key(KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::SHIFT | Key::Z), true},
        {"plain ctrl and meta", make_key(KeyModifierMask::CTRL | KeyModifierMask::META | Key::G), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // var_to_str writes the key in text resource form; the find checks below look only at
        // which property names appear in it.
        const String text = VariantUtilityFunctions::var_to_str(row.key);
        // Each failing check prints the saved text, passed through input_text, so the output shows
        // what was written.
        EXPECT_EQ((text.find("command_or_control_autoremap") != -1), row.autoremap_saved) << input_text(text);
        EXPECT_EQ((text.find("ctrl_pressed") != -1), !row.autoremap_saved) << input_text(text);
        EXPECT_EQ((text.find("meta_pressed") != -1), !row.autoremap_saved) << input_text(text);

        // Parsing the text builds a new key, so back and row.key are different objects that must
        // still agree on keycode, modifiers and flag.
        const Ref<InputEventKey> back = VariantUtilityFunctions::str_to_var(text);
        ASSERT_TRUE(back.is_valid()) << input_text(text);
        EXPECT_NE(back.ptr(), row.key.ptr());
        EXPECT_EQ(back->get_keycode_with_modifiers(), row.key->get_keycode_with_modifiers());
        EXPECT_EQ(back->is_command_or_control_autoremap(), row.autoremap_saved);
        // An exact match fails on any extra or missing modifier, so this checks that reading the
        // text back added none.
        EXPECT_TRUE(back->is_match(row.key, true));
    }
}

} // namespace
