#include "modules/zyscript/register_types.h"

// The language, its loaders and its cache come with the script runtime; the front end needs no set-up.
void initialize_zyscript_module(ModuleInitializationLevel p_level) {
    if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
        return;
    }
}

void uninitialize_zyscript_module(ModuleInitializationLevel p_level) {
    if (p_level != MODULE_INITIALIZATION_LEVEL_SERVERS) {
        return;
    }
}
