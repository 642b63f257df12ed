#pragma once

// Registers the server classes with the class database and the built-in
// movie writer. Call after register_core_types().
void register_server_types();
void unregister_server_types();
