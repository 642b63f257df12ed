/*
 * Entry points that module start-up and clean-up call at each level.
 */
#pragma once

#include "modules/register_module_types.h"

void initialize_zyscript_module(ModuleInitializationLevel p_level);
void uninitialize_zyscript_module(ModuleInitializationLevel p_level);
