#pragma once

// First registration phase of start-up and its teardown.
void register_core_types();
void unregister_core_types();

// The script-facing core singletons (Time, ...): created after the core types are
// registered and freed before they are unregistered.
void register_core_singletons();
void unregister_core_singletons();

// The core's resource format loaders and savers, registered by
// register_core_types(); unregistering twice is harmless.
void register_core_resource_formats();
void unregister_core_resource_formats();
