#pragma once

// Registers the server classes with the class database. Call after register_core_types().
void register_server_types();
