/*
 * Starts the core POSIX services and owns the main loop, deleting it on request and again on
 * destruction.
 */
#include "platform/macos/os_host.h"

#include "core/object/main_loop.h"
#include "core/os/memory.h"

void OS_Host::initialize() {
    initialize_core();
}

void OS_Host::delete_main_loop() {
    if (main_loop) {
        memdelete(main_loop);
    }
    main_loop = nullptr;
}

OS_Host::~OS_Host() {
    delete_main_loop();
}
