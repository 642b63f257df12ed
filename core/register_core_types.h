#pragma once

#include "core/string/string_name.h"
#include "core/templates/local_vector.h"

// The core layer's registration and teardown, called by the start-up code in
// this order: register_core_types() (first of all), register_core_settings()
// (once the project settings object exists), register_early_core_singletons(),
// register_core_extensions(), register_core_singletons() (once the servers and
// the input object exist); at clean-up unregister_core_extensions() and, after
// the Engine object is gone, unregister_core_types().
void register_core_types();
void register_core_settings();
void register_early_core_singletons();
void register_core_singletons();
void register_core_extensions();
void unregister_core_extensions();
void unregister_core_types();

// Withdraws the core objects from the Engine's singleton table, for programs
// whose Engine object outlives the core types.
void unregister_core_singletons();

// Release what register_core_types() created ahead of the teardown, for
// programs that need an empty object table first; the teardown then skips
// what is already gone.
void unregister_core_resource_formats();
void unregister_core_objects();

// How a core class is made usable by name.
enum class CoreClassKind {
    CONCRETE,
    // Concrete, and scripts or extensions supply its virtual methods.
    VIRTUAL,
    ABSTRACT,
    // Made by a factory that a platform layer or module installs.
    CUSTOM_INSTANCE,
};

struct CoreClassRegistration {
    StringName name;
    CoreClassKind kind;
};

// The classes register_core_types() registered, in its order; empty after the teardown.
const LocalVector<CoreClassRegistration> &get_core_class_registrations();
