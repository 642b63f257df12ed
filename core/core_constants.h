#pragma once

#include "core/error/error_list.h"
#include "core/math/basis.h"
#include "core/math/face3.h"
#include "core/math/layout_enums.h"
#include "core/math/rect2.h"
#include "core/object/property_info.h"
#include "core/object/type_info.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <cstdint>

// One integer constant that scripts use without a class prefix.
struct CoreConstantEntry {
    // The enumeration's registered (dotted) name, such as "Variant.Type".
    StringName enum_name;
    // Static text: never copied or owned.
    const char *name = nullptr;
    int64_t value = 0;
};

// The process-wide table of global constants, filled by the core registration
// and only read until its teardown empties it.
class CoreConstants {
public:
    static int get_global_constant_count();
    // The index is the caller's to keep below the count.
    static StringName get_global_constant_enum(int p_index);
    static const char *get_global_constant_name(int p_index);
    static int64_t get_global_constant_value(int p_index);

    static bool is_global_constant(const StringName &p_name);
    // -1 after a report when no constant has that name.
    static int get_global_constant_index(const StringName &p_name);
    static bool is_global_enum(const StringName &p_enum);
    // Adds the enumeration's name-value pairs to the caller's map without clearing it.
    static void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *p_values);
};

// Appends every global constant; registering twice without unregistering appends them twice.
void register_global_constants();
void unregister_global_constants();

// How bound methods describe the global enumerations that have no home class of
// their own (the input enumerations are described with the input types, the
// clock direction with the image).
VARIANT_ENUM_CAST(Side);
VARIANT_ENUM_CAST(Corner);
VARIANT_ENUM_CAST(Orientation);
VARIANT_ENUM_CAST(ClockDirection);
VARIANT_ENUM_CAST(HorizontalAlignment);
VARIANT_ENUM_CAST(VerticalAlignment);
VARIANT_ENUM_CAST(InlineAlignment);
VARIANT_ENUM_CAST(EulerOrder);
VARIANT_ENUM_CAST(PropertyHint);
VARIANT_BITFIELD_CAST(PropertyUsageFlags);
VARIANT_BITFIELD_CAST(MethodFlags);
VARIANT_ENUM_CAST(Variant::Type);
VARIANT_ENUM_CAST(Variant::Operator);
