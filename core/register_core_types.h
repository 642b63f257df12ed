#pragma once

// First registration phase of start-up and its teardown.
void register_core_types();
void unregister_core_types();

// The script-facing core singletons (Time, ...): created after the core types are
// registered and freed before they are unregistered.
void register_core_singletons();
void unregister_core_singletons();
