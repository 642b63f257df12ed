/*
 * Measures Input::parse_input_event for a held key press that no action binds and for one that
 * many actions bind, and times parsing every row of the built-in controller mapping table into a
 * fresh Input. One Fixture, built on first use, starts the host OS layer, registers core types and
 * fills an InputMap of 200 actions with 4 key bindings each. The two parse benchmarks share that
 * Input and report heap allocations made during their timed loops.
 */
#include "bench_heap_counter.h"
#include "core/input/default_controller_mappings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

// Event intake against a large action table, and reading the built-in
// controller mappings.
namespace bench_input {

constexpr int ACTIONS = 200;
constexpr int BINDINGS_PER_ACTION = 4;

struct Fixture {
    OS_Host os;
    InputMap *map = nullptr;
    Input *input = nullptr;

    Fixture() {
        os.initialize();
        register_core_types();
        map = memnew(InputMap);
        input = memnew(Input);
        input->set_use_accumulated_input(false);
        // 800 bindings over letters, digits and function keys with modifiers; none is Key::ESCAPE.
        const Key keys[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::KEY_1, Key::KEY_2};
        for (int a = 0; a < ACTIONS; a++) {
            const StringName action = "action_" + itos(a);
            map->add_action(action);
            for (int b = 0; b < BINDINGS_PER_ACTION; b++) {
                Ref<InputEventKey> binding;
                binding.instantiate();
                // Keys follow (a + b) % 10, so action_0 gets A, B, C and D, and each of the ten
                // keys ends up bound by 80 different actions.
                binding->set_keycode(Key(int(keys[(a + b) % 10]) + 0));
                // Shift follows bit 0 of the action index, ctrl bit 1, meta bit 2 and alt the
                // binding's parity, giving 16 modifier combinations over the table.
                binding->set_shift_pressed(a % 2);
                binding->set_alt_pressed(b % 2);
                binding->set_ctrl_pressed((a / 2) % 2);
                binding->set_meta_pressed((a / 4) % 2);
                map->action_add_event(action, binding);
            }
        }
    }

    // Objects are deleted in reverse order of creation, and both go before core types are
    // unregistered.
    ~Fixture() {
        memdelete(input);
        memdelete(map);
        unregister_core_types();
    }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

void parse_key(benchmark::State &p_state, Key p_keycode) {
    Input *input = fixture().input;
    Ref<InputEventKey> event;
    event.instantiate();
    event->set_keycode(p_keycode);
    event->set_pressed(true);
    // The first parse inserts the held key; the measured ones find it held.
    input->parse_input_event(event);
    // The baseline is read after the warm-up parse, so the reported count covers only the timed
    // loop.
    const uint64_t before = bench_heap_allocations.load();
    for (auto _ : p_state) {
        input->parse_input_event(event);
    }
    bench_report_heap(p_state, before);
}

void BM_ParseKeyEventNoMatch(benchmark::State &p_state) {
    parse_key(p_state, Key::ESCAPE);
}
BENCHMARK(BM_ParseKeyEventNoMatch);

void BM_ParseKeyEventMatching(benchmark::State &p_state) {
    parse_key(p_state, Key::A);
}
BENCHMARK(BM_ParseKeyEventMatching);

void BM_ParseBuiltinMappings(benchmark::State &p_state) {
    fixture();
    int rows = 0;
    // Counts entries up to the table's terminating null pointer.
    while (DefaultControllerMappings::mappings[rows]) {
        rows++;
    }
    for (auto _ : p_state) {
        // A fresh database each round; making it reads the table once, outside the timing.
        p_state.PauseTiming();
        Input *scratch = memnew(Input);
        p_state.ResumeTiming();
        for (int i = 0; i < rows; i++) {
            scratch->parse_mapping(String::utf8(DefaultControllerMappings::mappings[i]));
        }
        p_state.PauseTiming();
        memdelete(scratch);
        p_state.ResumeTiming();
    }
    // Reported so the time per row can be derived from the time per iteration.
    p_state.counters["rows"] = rows;
}
BENCHMARK(BM_ParseBuiltinMappings);

} // namespace bench_input
