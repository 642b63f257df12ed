#include "main/main.h"

#include "core/core_globals.h"
#include "core/register_core_types.h"

int Main::exit_code = 0;
bool Main::setup_done = false;

int Main::setup(int p_argc, char *p_argv[]) {
    register_core_types();
    register_core_singletons();
    // From here on, printed lines go through the OS object and the print handlers.
    CoreGlobals::print_ready = true;
    setup_done = true;
    return 0;
}

bool Main::start() {
    return setup_done;
}

bool Main::iteration() {
    // No main loop exists yet, so the first frame ends the run.
    return true;
}

void Main::cleanup() {
    if (!setup_done) {
        return;
    }
    CoreGlobals::print_ready = false;
    unregister_core_singletons();
    // Reports leaked objects and orphan names.
    unregister_core_types();
    setup_done = false;
}
