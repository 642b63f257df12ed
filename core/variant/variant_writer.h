/*
 * Declares the static entry points that turn a Variant into text. Each call carries an optional
 * callback and a userdata pointer that together supply the text for resources found inside the
 * value.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

class Resource;
template <typename T>
class Ref;

// Writer of the value text syntax: the inverse of VariantParser.
class VariantWriter {
public:
    // The callback gets the caller's userdata back with each resource and returns the text to
    // write for it.
    typedef String (*ResourceToTextFunc)(void *p_userdata, const Ref<Resource> &p_resource);

    static Error write(const Variant &p_variant, String &r_out, ResourceToTextFunc p_encode_res_func,
                       void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
    static Error write_to_string(const Variant &p_variant, String &r_string,
                                 ResourceToTextFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr,
                                 bool p_compat = true);
};
