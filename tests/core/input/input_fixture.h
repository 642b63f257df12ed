/*
 * Builds a fresh engine world for each input test. SetUp creates the host OS, engine, message
 * queue, pack data, settings and Input in that order, and TearDown destroys them roughly in
 * reverse. The input map is the shared singleton, so its actions are erased both before and after
 * each test. Subclasses put settings in place through set_up_settings, which runs before Input is
 * constructed. Helpers build single events, bind actions, set the engine frame counters and parse
 * without buffering, while a recording OS, callable and dispatch list collect what reaches them.
 */
#pragma once

#include "../error/error_capture.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/file_access_pack.h"
#include "core/object/message_queue.h"
#include "core/variant/callable.h"
#include "platform/macos/os_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The frame counters belong to the main loop; tests move them by hand.
void input_test_set_frames(Engine *p_engine, uint64_t p_physics, uint64_t p_process, bool p_in_physics);

// Every event the dispatch function received, in order.
inline std::vector<Ref<InputEvent>> &input_test_dispatched() {
    // One list serves the whole run; the fixture clears it in SetUp and TearDown, so events do not
    // carry over between tests.
    static std::vector<Ref<InputEvent>> events;
    return events;
}

inline void input_test_record_dispatch(const Ref<InputEvent> &p_event) {
    input_test_dispatched().push_back(p_event);
}

// Converts through UTF-8 so gtest can compare and print engine strings.
inline std::string input_test_text(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

// Records the handheld vibration requests that reach the OS.
class InputTestOS : public OS_Host {
public:
    std::vector<std::pair<int, float>> vibrations;

    // Stores the request instead of vibrating, as (duration in ms, amplitude) pairs in order of
    // arrival.
    void vibrate_handheld(int p_duration_ms, float p_amplitude) override {
        vibrations.emplace_back(p_duration_ms, p_amplitude);
    }
};

// Records the arguments of every call, as one array per call.
class InputTestRecordingCallable : public CallableCustom {
public:
    Array calls;

    // Equality and ordering use the object address, so two recording callables compare equal only
    // when they are the same instance.
    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

    // A fixed hash; callables that compare equal are the same instance, so they hash alike.
    uint32_t hash() const override { return 19; }
    String get_as_text() const override { return "InputTestRecording"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    // Each call appends one array holding its arguments in order, and always reports CALL_OK.
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        Array arguments;
        for (int i = 0; i < p_argcount; i++) {
            arguments.push_back(*p_arguments[i]);
        }
        Array(calls).push_back(arguments);
        r_call_error.error = Callable::CallError::CALL_OK;
    }
};

// A fresh engine, settings store and Input per test, over the run's core
// types and input map (emptied around each test). Settings the Input
// constructor reads can be set in set_up_settings.
class InputTest : public testing::Test {
protected:
    InputTestOS *os = nullptr;
    Engine *engine = nullptr;
    MessageQueue *queue = nullptr;
    PackedData *packs = nullptr;
    ProjectSettings *settings = nullptr;
    InputMap *map = nullptr;
    Input *input = nullptr;

    virtual void set_up_settings() {}

    // set_up_settings runs after ProjectSettings exists and before Input is built, so an override
    // is in place when the Input constructor reads it. Actions are cleared first because the map
    // outlives each test.
    void SetUp() override {
        os = new InputTestOS;
        os->initialize();
        engine = memnew(Engine);
        queue = memnew(MessageQueue);
        queue->push_notification(ObjectID(), 1);
        map = InputMap::get_singleton();
        clear_actions();
        packs = memnew(PackedData);
        settings = memnew(ProjectSettings);
        set_up_settings();
        input = memnew(Input);
        input_test_dispatched().clear();
    }

    // Input is deleted before the settings it was built from. The queue is cleared before it is
    // deleted, and the OS is finalized last.
    void TearDown() override {
        input_test_dispatched().clear();
        memdelete(input);
        memdelete(settings);
        memdelete(packs);
        clear_actions();
        queue->clear();
        memdelete(queue);
        memdelete(engine);
        os->finalize_core();
        delete os;
    }

    // Works over a copy of the action list taken up front, so erasing actions does not disturb the
    // loop.
    void clear_actions() {
        const TypedArray<StringName> actions = map->get_actions();
        for (int i = 0; i < actions.size(); i++) {
            map->erase_action(actions[i]);
        }
    }

    // Engine keeps these counters private; the helper in input_fixture.cpp writes them through
    // member pointers.
    void set_frames(uint64_t p_physics, uint64_t p_process, bool p_in_physics) {
        input_test_set_frames(engine, p_physics, p_process, p_in_physics);
    }

    // Parses at once: no buffering, as most tests look at the state right after.
    void parse_now(const Ref<InputEvent> &p_event) {
        // Turns accumulation off on every call, so each event is applied at once and the state can
        // be read straight after.
        input->set_use_accumulated_input(false);
        input->parse_input_event(p_event);
    }

    // Physical keycode and label default to Key::NONE, so only the logical keycode is set unless a
    // test asks for more.
    static Ref<InputEventKey> key(Key p_keycode, bool p_pressed, Key p_physical = Key::NONE, Key p_label = Key::NONE) {
        Ref<InputEventKey> event;
        event.instantiate();
        event->set_keycode(p_keycode);
        event->set_physical_keycode(p_physical);
        event->set_key_label(p_label);
        event->set_pressed(p_pressed);
        return event;
    }

    static Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed, const Vector2 &p_position,
                                                   const Vector2 &p_global_position) {
        Ref<InputEventMouseButton> event;
        event.instantiate();
        event->set_button_index(p_button);
        event->set_pressed(p_pressed);
        event->set_position(p_position);
        event->set_global_position(p_global_position);
        return event;
    }

    // The position serves as both local and global position, and the relative offset as both
    // relative values.
    static Ref<InputEventMouseMotion> mouse_motion(const Vector2 &p_position, const Vector2 &p_relative,
                                                   int64_t p_button_mask = 0) {
        Ref<InputEventMouseMotion> event;
        event.instantiate();
        event->set_position(p_position);
        event->set_global_position(p_position);
        event->set_relative(p_relative);
        event->set_relative_screen_position(p_relative);
        event->set_button_mask(BitField<MouseButtonMask>(p_button_mask));
        return event;
    }

    static Ref<InputEventScreenTouch> touch(int p_index, bool p_pressed, const Vector2 &p_position) {
        Ref<InputEventScreenTouch> event;
        event.instantiate();
        event->set_index(p_index);
        event->set_pressed(p_pressed);
        event->set_position(p_position);
        return event;
    }

    static Ref<InputEventScreenDrag> drag(int p_index, const Vector2 &p_position, const Vector2 &p_relative) {
        Ref<InputEventScreenDrag> event;
        event.instantiate();
        event->set_index(p_index);
        event->set_position(p_position);
        event->set_relative(p_relative);
        event->set_relative_screen_position(p_relative);
        return event;
    }

    static Ref<InputEventJoypadButton> joy_button_event(int p_device, JoyButton p_button, bool p_pressed) {
        Ref<InputEventJoypadButton> event;
        event.instantiate();
        event->set_device(p_device);
        event->set_button_index(p_button);
        event->set_pressed(p_pressed);
        return event;
    }

    static Ref<InputEventJoypadMotion> joy_motion_event(int p_device, JoyAxis p_axis, float p_value) {
        Ref<InputEventJoypadMotion> event;
        event.instantiate();
        event->set_device(p_device);
        event->set_axis(p_axis);
        event->set_axis_value(p_value);
        return event;
    }

    // An action bound to the given events, in order.
    void add_action(const StringName &p_action, const std::vector<Ref<InputEvent>> &p_events, float p_deadzone = 0.2f) {
        map->add_action(p_action, p_deadzone);
        for (const Ref<InputEvent> &event : p_events) {
            map->action_add_event(p_action, event);
        }
    }
};
