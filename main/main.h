#pragma once

#include <cstdint>

// Start-up, frame iteration and tear-down of the engine. The process entry
// calls setup(), then start(), then iteration() once per pass of the platform
// loop until it returns true, and cleanup() last.
class Main {
public:
    static int setup(int p_argc, char *p_argv[]);
    static bool start();
    static bool iteration();
    static void cleanup();

    static int get_exit_code() { return exit_code; }

private:
    static int exit_code;
    static bool setup_done;
};
