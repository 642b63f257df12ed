#pragma once

// The drivers built into the core. The core set registers right after the
// core types, before the project settings, so that the very first resource
// load can read PNG data; the other set at the scene stage.
void register_core_driver_types();
void unregister_core_driver_types();

void register_driver_types();
void unregister_driver_types();
