/*
 * Builds one shared set-up on first use: an OS host, core and server types, an InputMap, an Input
 * with accumulated input on, and a headless display server whose main-window input callback counts
 * what it receives. Each iteration feeds the prepared key events to Input with the clock paused,
 * then times process_events alone, which flushes them to that callback. After the loop the count
 * must have grown by iterations times EVENTS, or the run is reported as an error.
 */
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"
#include "servers/display/display_server_headless.h"
#include "servers/register_server_types.h"

#include <benchmark/benchmark.h>

// The headless driver's event pump: 1000 buffered key events flushed through Input to the main
// window's input callback, as one frame of a busy headless run would.
namespace bench_display_server {

constexpr int EVENTS = 1000;

// Counts the events it is handed.
class CountingCallable : public CallableCustom {
public:
    // Points at Fixture::delivered; call increments through it, so it must be set before the
    // callable is handed to the server.
    int64_t *count = nullptr;

    // Equality and order go by address, so two instances match only when they are the same object.
    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
    uint32_t hash() const override { return 7; }
    String get_as_text() const override { return "CountingCallable"; }
    CompareEqualFunc get_compare_equal_func() const override { return equal; }
    CompareLessFunc get_compare_less_func() const override { return less; }
    ObjectID get_object() const override { return ObjectID(); }
    bool is_valid() const override { return true; }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        (*count)++;
        r_call_error.error = Callable::CallError::CALL_OK;
    }
};

struct Fixture {
    OS_Host os;
    InputMap *map = nullptr;
    Input *input = nullptr;
    DisplayServer *server = nullptr;
    int64_t delivered = 0;
    Vector<Ref<InputEventKey>> events;

    Fixture() {
        os.initialize();
        register_core_types();
        register_server_types();
        map = memnew(InputMap);
        input = memnew(Input);
        input->set_use_accumulated_input(true);
        Error error = OK;
        server = DisplayServerHeadless::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED,
                                                    DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(), 0,
                                                    DisplayServer::CONTEXT_ENGINE, 0, error);
        CountingCallable *counter = memnew(CountingCallable);
        counter->count = &delivered;
        server->window_set_input_event_callback(Callable(counter));
        // Presses and releases over the letters; key events are never merged, so all 1000 arrive.
        for (int i = 0; i < EVENTS; i++) {
            Ref<InputEventKey> event;
            event.instantiate();
            // (i / 2) % 26 gives each letter a press and then a release: i = 0 and 1 are A, i = 2
            // and 3 are B, and i = 52 wraps back to A.
            event->set_keycode(Key(int(Key::A) + (i / 2) % 26));
            event->set_pressed(i % 2 == 0);
            events.push_back(event);
        }
    }

    // Events are released first, then the server, input and map, in the reverse of their creation.
    ~Fixture() {
        events.clear();
        memdelete(server);
        memdelete(input);
        memdelete(map);
        unregister_core_types();
    }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

void BM_HeadlessProcessEvents1000(benchmark::State &p_state) {
    Fixture &f = fixture();
    // delivered keeps growing across repeated runs of this benchmark, so the check compares
    // against its value before this run.
    const int64_t delivered_before = f.delivered;
    for (auto _ : p_state) {
        p_state.PauseTiming();
        for (const Ref<InputEventKey> &event : f.events) {
            f.input->parse_input_event(event);
        }
        p_state.ResumeTiming();
        f.server->process_events();
    }
    if (f.delivered - delivered_before != int64_t(p_state.iterations()) * EVENTS) {
        p_state.SkipWithError("not every event reached the callback");
    }
    p_state.SetItemsProcessed(p_state.iterations() * EVENTS);
}
BENCHMARK(BM_HeadlessProcessEvents1000)->Unit(benchmark::kMicrosecond);

} // namespace bench_display_server
