/*
 * Tests action events, shortcuts and shortcut events against a save action. The fixture binds it
 * in the InputMap singleton to Ctrl+S and the joypad Start button, and erases it after each test.
 * Action events match each other by action name, and inside a shortcut they also match whatever
 * the map binds to that action. A shortcut matches any event in its list with exact modifiers, and
 * a shortcut event matches only the shortcut it names.
 */
#include "input_test_utils.h"

namespace {

class ShortcutTest : public testing::Test {
protected:
    // Borrowed singleton; the fixture only adds and erases its save action.
    InputMap *map = nullptr;

    void SetUp() override {
        map = InputMap::get_singleton();
        map->add_action("save");
        map->action_add_event("save", make_key(KeyModifierMask::CTRL | Key::S));
        map->action_add_event("save", make_joy_button(JoyButton::START));
    }
    void TearDown() override { map->erase_action("save"); }

    // Builds one action event; the default strength of 1.0 equals the event's own default, as the
    // first test checks.
    static Ref<InputEventAction> action_event(const StringName &p_action, bool p_pressed, float p_strength = 1.0f) {
        Ref<InputEventAction> event;
        event.instantiate();
        event->set_action(p_action);
        event->set_pressed(p_pressed);
        event->set_strength(p_strength);
        return event;
    }
};

TEST_F(ShortcutTest, ActionEventFieldsAndMatching) {
    Ref<InputEventAction> fresh;
    fresh.instantiate();
    EXPECT_EQ(fresh->get_strength(), 1.0f);
    EXPECT_EQ(fresh->get_event_index(), -1);
    // Strength is clamped to 0..1, so 1.5 reads back as 1.0 and -0.25 as 0.0. A fresh event has
    // event index -1.
    fresh->set_strength(1.5f);
    EXPECT_EQ(fresh->get_strength(), 1.0f);
    fresh->set_strength(-0.25f);
    EXPECT_EQ(fresh->get_strength(), 0.0f);

    const Ref<InputEventAction> bound = action_event("save", false);
    struct Row {
        const char *name;
        Ref<InputEvent> event;
        bool matched, pressed;
    } rows[] = {
        {"pressed weakly", action_event("save", true, 0.3f), true, true},
        {"released", action_event("save", false), true, false},
        {"other action", action_event("load", true), false, false},
        {"key", make_key(KeyModifierMask::CTRL | Key::S), false, false},
        {"null", Ref<InputEvent>(), false, false},
    };
    // Only an action event for save matches, whatever its pressed state or strength. The pressed
    // result follows the incoming event, so even strength 0.3 reads as pressed.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        expect_digital_match(run_action_match(bound, row.event, false), row.matched, row.pressed);
    }
    EXPECT_TRUE(bound->is_action("save"));
    EXPECT_FALSE(bound->is_action("load"));
    // In a shortcut's list an action event matches what the map binds to its action.
    EXPECT_TRUE(bound->is_match(make_key(KeyModifierMask::CTRL | Key::S)));
    // Shift on top of Ctrl+S is not what the map binds, so it does not match.
    EXPECT_FALSE(bound->is_match(make_key(KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::S)));
    EXPECT_FALSE(bound->is_match(Ref<InputEvent>()));
}

TEST_F(ShortcutTest, ActionEventTexts) {
    // as_text shows the key the map binds to save; an action the map lacks gives an empty text.
    EXPECT_EQ(input_text(action_event("save", true)->as_text()), "Ctrl+S");
    EXPECT_EQ(input_text(action_event("nowhere", true)->as_text()), "");
    Ref<InputEventAction> pressed = action_event("save", true);
    EXPECT_EQ(input_text(pressed->to_string()), "InputEventAction: action=\"save\", pressed=true");
    EXPECT_EQ(input_text(action_event("save", false)->to_string()), "InputEventAction: action=\"save\", pressed=false");
}

TEST_F(ShortcutTest, MatchesItsEventsExactly) {
    Ref<Shortcut> shortcut;
    shortcut.instantiate();
    EXPECT_FALSE(shortcut->has_valid_event());
    EXPECT_EQ(input_text(shortcut->get_as_text()), "None");
    EXPECT_FALSE(shortcut->matches_event(make_key(Key::S)));

    // The null entry and the integer are not events. Text and validity come from the first real
    // event, Ctrl+S. Both listed keys match, released or not, but only with their exact modifiers.
    Array events;
    events.push_back(Variant());
    events.push_back(7);
    events.push_back(make_key(KeyModifierMask::CTRL | Key::S));
    events.push_back(make_key(KeyModifierMask::CTRL | Key::O));
    shortcut->set_events(events);
    EXPECT_TRUE(shortcut->has_valid_event());
    EXPECT_EQ(input_text(shortcut->get_as_text()), "Ctrl+S");
    EXPECT_TRUE(shortcut->matches_event(make_key(KeyModifierMask::CTRL | Key::O)));
    EXPECT_TRUE(shortcut->matches_event(make_key(KeyModifierMask::CTRL | Key::O, false)));
    EXPECT_FALSE(shortcut->matches_event(make_key(KeyModifierMask::CTRL | KeyModifierMask::SHIFT | Key::O)));
    EXPECT_FALSE(shortcut->matches_event(make_key(Key::O)));

    // The array is shared: an event appended later takes part at once.
    shortcut->get_events().push_back(make_mouse_button(MouseButton::MIDDLE));
    EXPECT_TRUE(shortcut->matches_event(make_mouse_button(MouseButton::MIDDLE)));
}

TEST_F(ShortcutTest, ShortcutEventsNameTheirShortcut) {
    Ref<Shortcut> empty;
    empty.instantiate();
    Ref<Shortcut> other;
    other.instantiate();
    Array other_events;
    other_events.push_back(make_key(Key::F1));
    other->set_events(other_events);

    Ref<InputEventShortcut> names_empty;
    names_empty.instantiate();
    EXPECT_TRUE(names_empty->is_pressed());
    ChangeCounter *counter = memnew(ChangeCounter);
    counter->watch(names_empty.ptr());
    // Setting the same shortcut twice still notifies twice, as the counter shows.
    names_empty->set_shortcut(empty);
    names_empty->set_shortcut(empty);
    EXPECT_EQ(counter->hits, 2);
    memdelete(counter);
    EXPECT_TRUE(empty->matches_event(names_empty));
    EXPECT_FALSE(other->matches_event(names_empty));

    // A shortcut event never stands inside a shortcut.
    Array with_shortcut_event;
    with_shortcut_event.push_back(make_key(Key::F2));
    with_shortcut_event.push_back(names_empty);
    {
        ErrorCapture errors;
        // The whole array is refused, so other keeps F1 rather than taking F2.
        other->set_events(with_shortcut_event);
        EXPECT_EQ(errors.single_error(), "Condition \"ies.is_valid()\" is true.");
        EXPECT_EQ(errors.reports[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
    }
    EXPECT_EQ(input_text(other->get_as_text()), "F1");

    MarkedTranslation marked;
    Ref<InputEventShortcut> names_other;
    names_other.instantiate();
    names_other->set_shortcut(other);
    EXPECT_EQ(input_text(names_other->as_text()), "<Input Event with Shortcut=F1>");
    EXPECT_EQ(input_text(names_other->to_string()), "InputEventShortcut: shortcut=F1");

    // Without a shortcut, as_text and to_string each report once and return None; the second
    // report comes from _to_string.
    Ref<InputEventShortcut> bare;
    bare.instantiate();
    ErrorCapture errors;
    EXPECT_EQ(input_text(bare->as_text()), "None");
    EXPECT_EQ(input_text(bare->to_string()), "None");
    ASSERT_EQ(errors.reports.size(), 2u);
    EXPECT_EQ(errors.reports[0].error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
    EXPECT_EQ(errors.reports[1].function, "_to_string");
}

TEST_F(ShortcutTest, MadeFromAnAction) {
    const Ref<Shortcut> shortcut = Shortcut::make_from_action("save");
    const Array events = shortcut->get_events();
    ASSERT_EQ(events.size(), 1);
    const Ref<InputEventAction> action = events[0];
    ASSERT_TRUE(action.is_valid());
    EXPECT_EQ(action->get_action(), StringName("save"));
    EXPECT_EQ(input_text(shortcut->get_as_text()), "Ctrl+S");
    // The single action event matches the Start button through the map, while plain S lacks Ctrl.
    EXPECT_TRUE(shortcut->matches_event(make_joy_button(JoyButton::START)));
    EXPECT_FALSE(shortcut->matches_event(make_key(Key::S)));
}

} // namespace
