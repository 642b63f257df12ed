#pragma once

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

// Formats an engine message with String::sprintf(); a template that does not match its values is reported
// and gives the empty string.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs... p_args) {
    // One extra slot keeps the array valid for an empty pack.
    const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
    bool error = false;
    const String formatted = p_text.sprintf(Span<Variant>(args, sizeof...(p_args)), &error);
    ERR_FAIL_COND_V_MSG(error, String(), "Formatting error in string \"" + p_text + "\": " + formatted + ".");
    return formatted;
}
