/*
 * Exercises the InputMap singleton: its action table with per-action deadzones, binding events to
 * actions, and matching incoming events against those bindings by device and exact key. It also
 * covers working out pressed state and strength through the deadzone, and the errors and
 * suggestions logged for missing actions or null events. Each test works on the shared singleton,
 * so the fixture erases every action before and after it to keep tests independent. ErrorCapture
 * gathers the errors logged while it is in scope, so tests can assert the exact condition text and
 * message. The later tests cover the InputEvent query methods that forward to the map, the action
 * description text, a second instance and the script-facing calls.
 */
#include "input_test_utils.h"

namespace {

// Each test starts from an empty action table.
class InputMapTest : public testing::Test {
protected:
    // Points at the shared singleton; the fixture never owns or deletes it.
    InputMap *map = nullptr;

    void SetUp() override {
        map = InputMap::get_singleton();
        ASSERT_NE(map, nullptr);
        // Clearing at both ends means each test starts empty even if an earlier one stopped
        // midway.
        clear();
    }
    void TearDown() override { clear(); }

    void clear() {
        // Takes a copy of the names first, so erasing actions does not disturb the list being
        // walked.
        const TypedArray<StringName> actions = map->get_actions();
        for (int i = 0; i < actions.size(); i++) {
            map->erase_action(actions[i]);
        }
    }

    // Builds a key event through make_key and tags it with one device for the device-filtering
    // tests.
    Ref<InputEventKey> key_on_device(Key p_key, int p_device) {
        Ref<InputEventKey> key = make_key(p_key);
        key->set_device(p_device);
        return key;
    }
};

TEST_F(InputMapTest, ActionsKeepInsertionOrderAndTheirFirstDeadzone) {
    map->add_action("jump", 0.2f);
    map->add_action("run");
    {
        ErrorCapture errors;
        // Adding an existing action logs an error and keeps the first deadzone, 0.2 rather than
        // 0.5.
        map->add_action("jump", 0.5f);
        EXPECT_EQ(errors.single_error(), "Condition \"input_map.has(p_action)\" is true.");
        EXPECT_EQ(errors.reports[0].message, "InputMap already has action \"jump\".");
    }
    EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.2f);
    EXPECT_FLOAT_EQ(map->action_get_deadzone("run"), InputMap::DEFAULT_DEADZONE);

    // Erasing and re-adding moves jump behind run, since the table keeps insertion order.
    map->erase_action("jump");
    map->add_action("jump", 0.7f);
    const TypedArray<StringName> actions = map->get_actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(StringName(actions[0]), StringName("run"));
    EXPECT_EQ(StringName(actions[1]), StringName("jump"));
    map->action_set_deadzone("jump", 0.3f);
    EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.3f);
}

TEST_F(InputMapTest, EventsAreBoundOnceAndErasedByExactMatch) {
    map->add_action("jump");
    map->action_add_event("jump", make_key(Key::SPACE));
    // A SPACE release counts as the same binding as the press, so it is not added again, while
    // SHIFT+SPACE is separate: two bindings in total.
    map->action_add_event("jump", make_key(Key::SPACE, false));
    map->action_add_event("jump", make_key(KeyModifierMask::SHIFT | Key::SPACE));
    ASSERT_EQ(map->action_get_events("jump")->size(), 2);
    EXPECT_TRUE(map->action_has_event("jump", make_key(Key::SPACE)));
    // Modifiers take part in matching, so CTRL+SPACE is not found.
    EXPECT_FALSE(map->action_has_event("jump", make_key(KeyModifierMask::CTRL | Key::SPACE)));

    // Erasing needs the same modifiers, so only the SHIFT binding goes and the plain SPACE binding
    // remains with an empty mask.
    map->action_erase_event("jump", make_key(KeyModifierMask::SHIFT | Key::SPACE));
    const TypedArray<InputEvent> events = map->call("action_get_events", StringName("jump"));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(int64_t(Ref<InputEventKey>(events[0])->get_modifiers_mask()), 0);

    map->action_erase_events("jump");
    EXPECT_EQ(map->action_get_events("jump")->size(), 0);
    // A missing action gives a null list from C++ but an empty array through the script call.
    EXPECT_EQ(map->action_get_events("missing"), nullptr);
    EXPECT_EQ(Array(map->call("action_get_events", StringName("missing"))).size(), 0);
}

TEST_F(InputMapTest, DevicesFilterBindingsAndSkippedBindingsStillCount) {
    map->add_action("fire");
    Ref<InputEventMouseButton> click = make_mouse_button(MouseButton::LEFT);
    click->set_device(1);
    map->action_add_event("fire", click);
    // A binding on DEVICE_ID_EMULATION matches any device; the other bindings match only their own
    // device.
    map->action_add_event("fire", key_on_device(Key::F, InputEvent::DEVICE_ID_EMULATION));
    map->action_add_event("fire", key_on_device(Key::G, 2));

    struct Row {
        const char *name;
        Ref<InputEvent> event;
        int index;
    } rows[] = {
        {"any-device binding", key_on_device(Key::F, 0), 1},
        {"any-device binding, other device", key_on_device(Key::F, 7), 1},
        {"device 2 binding skipped for device 0", key_on_device(Key::G, 0), -1},
        {"device 2 binding", key_on_device(Key::G, 2), 2},
        {"mouse from device 1", click, 0},
        {"mouse from device 0", make_mouse_button(MouseButton::LEFT), -1},
    };
    // The index is the binding's position in the action's list, counting bindings skipped for the
    // wrong device: F is at 1 even though the click at 0 cannot match a key.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(map->event_get_index(row.event, "fire"), row.index);
        EXPECT_EQ(map->event_is_action(row.event, "fire"), row.index >= 0);
    }
}

TEST_F(InputMapTest, StatusUsesTheActionDeadzoneAndFirstMatch) {
    map->add_action("steer", 0.5f);
    map->action_add_event("steer", make_joy_motion(JoyAxis::LEFT_X, 1.0f, InputEvent::DEVICE_ID_EMULATION));
    map->action_add_event("steer", make_joy_button(JoyButton::DPAD_RIGHT, false, InputEvent::DEVICE_ID_EMULATION));
    bool pressed = false;
    float strength = -1, raw = -1;
    int index = -5;
    // With deadzone 0.5, a value of 0.75 becomes (0.75 - 0.5) / (1 - 0.5) = 0.5 for strength while
    // raw keeps 0.75; the emulation-device binding accepts device 3.
    EXPECT_TRUE(map->event_get_action_status(make_joy_motion(JoyAxis::LEFT_X, 0.75f, 3), "steer", false, &pressed,
                                             &strength, &raw, &index));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.5f);
    EXPECT_FLOAT_EQ(raw, 0.75f);
    EXPECT_EQ(index, 0);

    // The D-pad binding is second, so the index is 1, and a pressed button gives full strength.
    EXPECT_TRUE(map->event_get_action_status(make_joy_button(JoyButton::DPAD_RIGHT, true, 1), "steer", false, &pressed,
                                             &strength, &raw, &index));
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(strength, 1.0f);

    // No match writes nothing.
    pressed = true;
    index = -5;
    EXPECT_FALSE(
        map->event_get_action_status(make_joy_button(JoyButton::A), "steer", false, &pressed, &strength, &raw, &index));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(index, -5);
}

TEST_F(InputMapTest, ActionEventsReportTheirOwnStrengthAndIndex) {
    map->add_action("jump");
    map->add_action("run");
    map->action_add_event("jump", make_key(Key::SPACE));
    map->action_add_event("jump", make_key(Key::W));
    map->action_add_event("jump", make_joy_button(JoyButton::A));

    Ref<InputEventAction> jump;
    jump.instantiate();
    jump->set_action("jump");
    jump->set_pressed(true);
    jump->set_strength(0.7f);

    bool pressed = false;
    float strength = 0, raw = 0;
    int index = -5;
    // An action event is matched by its action name and reports its own pressed state and strength
    // in both strength outputs; the index reported here equals jump's binding count, 3.
    EXPECT_TRUE(map->event_get_action_status(jump, "jump", true, &pressed, &strength, &raw, &index));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.7f);
    EXPECT_FLOAT_EQ(raw, 0.7f);
    EXPECT_EQ(index, 3);

    // Another action: not it, but the outputs are still written.
    pressed = false;
    strength = raw = 0;
    index = -5;
    // For another action the call returns false yet still fills the outputs from the event, index
    // 0 matching run's empty list, while event_get_index still gives -1.
    EXPECT_FALSE(map->event_get_action_status(jump, "run", false, &pressed, &strength, &raw, &index));
    EXPECT_TRUE(pressed);
    EXPECT_FLOAT_EQ(strength, 0.7f);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(map->event_get_index(jump, "run"), -1);

    // An explicit event index is returned as set.
    jump->set_event_index(1);
    EXPECT_EQ(map->event_get_index(jump, "jump"), 1);
    jump->set_pressed(false);
    // Once released, the action event reports 0 for both strengths even though its stored strength
    // is still 0.7.
    EXPECT_TRUE(map->event_get_action_status(jump, "jump", false, &pressed, &strength, &raw));
    EXPECT_FALSE(pressed);
    EXPECT_EQ(strength, 0.0f);
    EXPECT_EQ(raw, 0.0f);
}

TEST_F(InputMapTest, MissingActionReportsSuggestTheClosestName) {
    map->add_action("jump");
    map->add_action("run");
    map->add_action("abc");
    map->add_action("abd");
    struct Row {
        const char *requested;
        const char *message;
    } rows[] = {
        {"jum", "The InputMap action \"jum\" doesn't exist. Did you mean \"jump\"?"},
        {"j", "The InputMap action \"j\" doesn't exist."},
        // Exactly 2/5 still suggests; of two equal scores the earlier action wins.
        {"abxy", "The InputMap action \"abxy\" doesn't exist. Did you mean \"abc\"?"},
        {"zzzzzz", "The InputMap action \"zzzzzz\" doesn't exist."},
    };
    // j and zzzzzz get no suggestion because no action is similar enough.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.requested);
        EXPECT_EQ(input_text(map->suggest_actions(row.requested)), row.message);
    }
    // Confirms that the abxy row scores exactly 0.4, placing it on the threshold.
    EXPECT_EQ(String("abc").similarity("abxy"), 0.4f);
}

TEST_F(InputMapTest, MissingActionAndNullEventReports) {
    map->add_action("jump");
    // Most rows log this condition; rows whose call returns a value add their own Returning part.
    const std::string missing = "Condition \"!input_map.has(p_action)\" is true.";
    const Ref<InputEvent> key = make_key(Key::A);
    struct Row {
        const char *name;
        void (*call)(InputMap *, const Ref<InputEvent> &);
        std::string error;
        const char *message;
    } rows[] = {
        {"erase_action", [](InputMap *m, const Ref<InputEvent> &) { m->erase_action("jum"); }, missing, nullptr},
        {"action_set_deadzone", [](InputMap *m, const Ref<InputEvent> &) { m->action_set_deadzone("jum", 1); }, missing,
         nullptr},
        {"action_get_deadzone",
         [](InputMap *m, const Ref<InputEvent> &) { EXPECT_EQ(m->action_get_deadzone("jum"), 0.0f); },
         "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f", nullptr},
        {"action_add_event", [](InputMap *m, const Ref<InputEvent> &e) { m->action_add_event("jum", e); }, missing,
         nullptr},
        {"action_has_event", [](InputMap *m, const Ref<InputEvent> &e) { EXPECT_FALSE(m->action_has_event("jum", e)); },
         "Condition \"!input_map.has(p_action)\" is true. Returning: false", nullptr},
        {"action_erase_events", [](InputMap *m, const Ref<InputEvent> &) { m->action_erase_events("jum"); }, missing,
         nullptr},
        {"get_action_description",
         [](InputMap *m, const Ref<InputEvent> &) { EXPECT_TRUE(m->get_action_description("jum").is_empty()); },
         "Condition \"!input_map.has(p_action)\" is true. Returning: String()", nullptr},
        {"event_is_action", [](InputMap *m, const Ref<InputEvent> &e) { EXPECT_FALSE(m->event_is_action(e, "jum")); },
         "Condition \"!E\" is true. Returning: false", nullptr},
        {"event_get_index", [](InputMap *m, const Ref<InputEvent> &e) { EXPECT_EQ(m->event_get_index(e, "jum"), -1); },
         "Condition \"!E\" is true. Returning: false", nullptr},
        {"null event added",
         [](InputMap *m, const Ref<InputEvent> &) { m->action_add_event("nothing", Ref<InputEvent>()); },
         "Required object \"rp_event\" is null.", "It's not a reference to a valid InputEvent object."},
        {"null event queried",
         [](InputMap *m, const Ref<InputEvent> &) { EXPECT_FALSE(m->event_is_action(Ref<InputEvent>(), "jump")); },
         "Required object \"rp_event\" is null.", ""},
        {"null event searched",
         [](InputMap *m, const Ref<InputEvent> &) { EXPECT_EQ(m->event_get_index(Ref<InputEvent>(), "jump"), -1); },
         "Condition \"p_event.is_null()\" is true. Returning: nullptr", ""},
    };
    // Each row must log exactly one error; a null message in a row stands for the missing-action
    // message with its jump suggestion.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ErrorCapture errors;
        row.call(map, key);
        ASSERT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(errors.reports[0].error, row.error);
        EXPECT_EQ(errors.reports[0].message,
                  row.message ? row.message : "The InputMap action \"jum\" doesn't exist. Did you mean \"jump\"?");
    }
    // None of the failed calls created jum or bound the key to jump.
    EXPECT_FALSE(map->has_action("jum"));
    EXPECT_EQ(map->action_get_events("jump")->size(), 0);
}

TEST_F(InputMapTest, EventQueriesForwardToTheMap) {
    map->add_action("accept");
    map->action_add_event("accept", make_key(Key::ENTER));
    map->add_action("gas");
    map->action_add_event("gas", make_joy_motion(JoyAxis::TRIGGER_RIGHT, 1.0f, InputEvent::DEVICE_ID_EMULATION));
    map->action_set_deadzone("gas", 0.2f);

    Ref<InputEventKey> echo = make_key(Key::ENTER);
    echo->set_echo(true);
    // Echo presses count only when allow_echo is passed as true.
    EXPECT_FALSE(echo->is_action_pressed("accept"));
    EXPECT_TRUE(echo->is_action_pressed("accept", true));
    EXPECT_TRUE(make_key(Key::ENTER)->is_action_pressed("accept"));
    // A released key is not a press even with echo allowed; is_action_released reports it instead.
    EXPECT_FALSE(make_key(Key::ENTER, false)->is_action_pressed("accept", true));
    EXPECT_TRUE(make_key(Key::ENTER, false)->is_action_released("accept"));
    EXPECT_FALSE(make_key(Key::SPACE, false)->is_action_released("accept"));
    EXPECT_TRUE(make_key(Key::ENTER)->is_action("accept"));
    // The second argument asks for an exact match, so the extra SHIFT modifier fails it.
    EXPECT_FALSE(make_key(KeyModifierMask::SHIFT | Key::ENTER)->is_action("accept", true));

    const Ref<InputEventJoypadMotion> half = make_joy_motion(JoyAxis::TRIGGER_RIGHT, 0.6f);
    // With deadzone 0.2, 0.6 becomes (0.6 - 0.2) / (1 - 0.2) = 0.5 while the raw strength stays
    // 0.6; an unbound key gives 0.
    EXPECT_FLOAT_EQ(half->get_action_strength("gas"), 0.5f);
    EXPECT_FLOAT_EQ(half->get_action_raw_strength("gas"), 0.6f);
    EXPECT_EQ(make_key(Key::A)->get_action_strength("gas"), 0.0f);

    ErrorCapture errors;
    // Each query on the misspelled action logs one error and returns the default.
    EXPECT_FALSE(make_key(Key::ENTER)->is_action_pressed("acept"));
    EXPECT_EQ(make_key(Key::ENTER)->get_action_strength("acept"), 0.0f);
    EXPECT_EQ(errors.reports.size(), 2u);
}

TEST_F(InputMapTest, DescriptionListsKeyBindings) {
    MarkedTranslation marked;
    map->add_action("pad_only");
    map->action_add_event("pad_only", make_joy_button(JoyButton::A));
    map->action_add_event("pad_only", make_mouse_button(MouseButton::LEFT));
    // Only key bindings are described, so an action with only joypad and mouse bindings gets the
    // placeholder text.
    EXPECT_EQ(input_text(map->get_action_description("pad_only")), "<Action has no bound inputs>");

    map->add_action("save");
    map->action_add_event("save", make_key(KeyModifierMask::CTRL | Key::S));
    map->action_add_event("save", make_joy_button(JoyButton::A));
    map->action_add_event("save", make_key(Key::F2));
    // Key bindings are listed in binding order joined by the separator, skipping the joypad
    // binding between them.
    EXPECT_EQ(input_text(map->get_action_description("save")), "Ctrl+S< or >F2");
}

TEST_F(InputMapTest, SecondInstanceKeepsTheSingleton) {
    ErrorCapture errors;
    // Constructing a second map logs an error but leaves the singleton pointing at the first.
    InputMap *second = memnew(InputMap);
    EXPECT_EQ(errors.single_error(), "Condition \"singleton\" is true.");
    EXPECT_EQ(errors.reports[0].message, "Singleton in InputMap already exists.");
    EXPECT_EQ(InputMap::get_singleton(), map);
    // The second instance has its own table, so its action does not appear in the singleton.
    second->add_action("own");
    EXPECT_FALSE(map->has_action("own"));
    // Deleting the second instance leaves the singleton in place.
    memdelete(second);
    EXPECT_EQ(InputMap::get_singleton(), map);
}

TEST_F(InputMapTest, ScriptBindings) {
    map->call("add_action", StringName("bound"));
    // Added through the script binding without a deadzone, the action gets 0.2.
    EXPECT_FLOAT_EQ(map->action_get_deadzone("bound"), 0.2f);
    map->call("action_add_event", StringName("bound"), make_key(Key::B));
    EXPECT_TRUE(bool(map->call("event_is_action", make_key(Key::B), StringName("bound"))));
    EXPECT_TRUE(bool(map->call("has_action", StringName("bound"))));
}

} // namespace
