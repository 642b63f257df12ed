/*
 * Both hooks have empty bodies; calling them has no effect.
 */
#include "core/profiling/profiling.h"

void zyrel_init_profiler() {}

void zyrel_cleanup_profiler() {}
