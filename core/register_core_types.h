#pragma once

// First registration phase of start-up and its teardown.
void register_core_types();
void unregister_core_types();
