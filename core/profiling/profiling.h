#pragma once

// Profiler hooks called by the process entry first and last. No profiler is
// built in, so both do nothing.
void zyrel_init_profiler();
void zyrel_cleanup_profiler();
