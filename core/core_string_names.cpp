/*
 * Defines the class's singleton pointer, which starts out null.
 */
#include "core/core_string_names.h"

CoreStringNames *CoreStringNames::singleton = nullptr;
