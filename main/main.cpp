#include "main/main.h"

int Main::exit_code = 0;
bool Main::setup_done = false;

int Main::setup(int p_argc, char *p_argv[]) {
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
    setup_done = false;
}
