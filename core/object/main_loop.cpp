#include "core/object/main_loop.h"

#include "core/object/class_db.h"

void MainLoop::_bind_methods() {}

// Scripts and native extensions override these once script instances can be called;
// the base does no work of its own.
void MainLoop::initialize() {}

bool MainLoop::physics_process(double p_time) {
    return false;
}

bool MainLoop::process(double p_time) {
    return false;
}

void MainLoop::finalize() {}
