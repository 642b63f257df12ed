#pragma once

#include "servers/rendering/shader_language.h"

// One overload of a built-in function or type constructor of the shading language.
struct BuiltinFunctionEntry {
    const char *name;
    ShaderLanguage::DataType return_type;
    // Parameter types in call order; the list ends at the first TYPE_VOID, so the fifth is always TYPE_VOID.
    ShaderLanguage::DataType argument_types[5];
    // Parameter names for display, null after the last; constructors carry one empty name.
    const char *argument_names[5];
    ShaderLanguage::SubClassTag tag;
    // Not available on the low-end renderer.
    bool high_end_only;
};

inline constexpr int BUILTIN_FUNC_DEF_COUNT = 751;
inline constexpr int BUILTIN_FUNC_NAME_COUNT = 127;

// Every overload and constructor, in match order: a call takes the first record that accepts its
// arguments, so for each name the float overloads come before the int and uint ones. Ends at a
// record without a name.
extern const BuiltinFunctionEntry builtin_func_defs[BUILTIN_FUNC_DEF_COUNT + 1];
