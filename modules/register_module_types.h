#pragma once

// The levels at which start-up and clean-up call every module's entry points.
enum ModuleInitializationLevel {
    MODULE_INITIALIZATION_LEVEL_CORE = 0,
    MODULE_INITIALIZATION_LEVEL_SERVERS = 1,
    MODULE_INITIALIZATION_LEVEL_SCENE = 2,
};

// Call each compiled-in module's entry point with the level, always in the same order. Generated at
// configure time from the module folders.
void initialize_modules(ModuleInitializationLevel p_level);
void uninitialize_modules(ModuleInitializationLevel p_level);
