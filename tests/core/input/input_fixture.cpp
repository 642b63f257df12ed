#include "input_fixture.h"

// An explicit instantiation may name private members: the one way in to the
// counters that only the main loop moves.
void input_test_write_frames(Engine *p_engine, uint64_t p_physics, uint64_t p_process, bool p_in_physics);

template <uint64_t Engine::*Physics, uint64_t Engine::*Process, bool Engine::*InPhysics>
struct InputTestEngineFrames {
    friend void input_test_write_frames(Engine *p_engine, uint64_t p_physics, uint64_t p_process, bool p_in_physics) {
        p_engine->*Physics = p_physics;
        p_engine->*Process = p_process;
        p_engine->*InPhysics = p_in_physics;
    }
};

template struct InputTestEngineFrames<&Engine::physics_frames, &Engine::process_frames, &Engine::in_physics>;

void input_test_set_frames(Engine *p_engine, uint64_t p_physics, uint64_t p_process, bool p_in_physics) {
    input_test_write_frames(p_engine, p_physics, p_process, p_in_physics);
}
