/*
 * Calls one named utility function through the checked, validated and pointer entry points of
 * Variant and collects the three results in ThreeForms, so a test can compare them with
 * same_value. call_three_forms builds one array of Variant pointers that the first two forms
 * share. For the pointer form it converts each argument into a NativeValue field chosen by the
 * declared argument type, or into a plain Variant when the function is vararg. It then reads the
 * result back from a field chosen by the declared return type. same_value compares results by type
 * first, and compares floats by sign bit and NaN as well as by value.
 */
#pragma once

#include "core/object/object.h"
#include "core/variant/variant.h"

#include <cmath>
#include <cstring>
#include <vector>

// Runs one utility function through its three call forms with the same
// arguments, so a table row checks all of them at once.
namespace utility_test {

// One result per call form; only the checked form fills checked_error, because the validated and
// pointer calls take no error argument.
struct ThreeForms {
    Variant checked;
    Callable::CallError checked_error;
    Variant validated;
    Variant pointer;
};

// A native value of the declared type, for the pointer form.
struct NativeValue {
    double f = 0;
    int64_t i = 0;
    uint8_t b = 0;
    String s;
    PackedByteArray bytes;
    PackedInt64Array ints;
    Object *object = nullptr;
    Variant any;

    // Returns the address the pointer form reads or writes for a value of p_type: INT and RID
    // share the int64_t field, BOOL uses a one-byte field, and every type not listed, NIL
    // included, falls back to the Variant field.
    void *slot(Variant::Type p_type) {
        switch (p_type) {
            case Variant::FLOAT:
                return &f;
            case Variant::INT:
            case Variant::RID:
                return &i;
            case Variant::BOOL:
                return &b;
            case Variant::STRING:
                return &s;
            case Variant::PACKED_BYTE_ARRAY:
                return &bytes;
            case Variant::PACKED_INT64_ARRAY:
                return &ints;
            case Variant::OBJECT:
                return &object;
            default:
                return &any;
        }
    }

    // Converts p_value into the field for p_type; only FLOAT, INT, STRING and PACKED_BYTE_ARRAY
    // have their own branch, and every other type is stored in the Variant field.
    void set(Variant::Type p_type, const Variant &p_value) {
        switch (p_type) {
            case Variant::FLOAT:
                f = p_value;
                break;
            case Variant::INT:
                i = p_value;
                break;
            case Variant::STRING:
                s = p_value;
                break;
            case Variant::PACKED_BYTE_ARRAY:
                bytes = p_value;
                break;
            default:
                any = p_value;
                break;
        }
    }

    // Wraps a native field back into a Variant: BOOL is true for any nonzero byte, and RID is
    // rebuilt from the int64_t field, so a field holding 5 reads back as RID::from_uint64(5).
    Variant get(Variant::Type p_type) const {
        switch (p_type) {
            case Variant::FLOAT:
                return f;
            case Variant::INT:
                return i;
            case Variant::BOOL:
                return b != 0;
            case Variant::STRING:
                return s;
            case Variant::PACKED_BYTE_ARRAY:
                return bytes;
            case Variant::PACKED_INT64_ARRAY:
                return ints;
            case Variant::OBJECT:
                return Variant(object);
            case Variant::RID:
                return RID::from_uint64(uint64_t(i));
            default:
                return any;
        }
    }
};

inline ThreeForms call_three_forms(const char *p_name, const std::vector<Variant> &p_args) {
    const StringName name(p_name);
    // The pointers borrow the addresses of p_args' elements, so p_args must stay alive through all
    // three calls; an empty list passes nullptr instead of an empty vector's data pointer.
    std::vector<const Variant *> pointers;
    for (const Variant &arg : p_args) {
        pointers.push_back(&arg);
    }
    const Variant **argptrs = pointers.empty() ? nullptr : pointers.data();
    const int count = int(p_args.size());

    ThreeForms forms;
    // Both Variant forms get the same argument array and count, so any difference between their
    // results comes from the entry point itself.
    Variant::call_utility_function(name, &forms.checked, argptrs, count, forms.checked_error);
    Variant::get_validated_utility_function(name)(&forms.validated, argptrs, count);

    // natives is sized once before the loop and never grows, so the slot addresses pushed into
    // native_pointers stay valid during the call.
    std::vector<NativeValue> natives(p_args.size());
    std::vector<const void *> native_pointers;
    const bool vararg = Variant::is_utility_function_vararg(name);
    for (size_t i = 0; i < p_args.size(); i++) {
        // A vararg function takes Variants, so NIL routes every argument to the Variant field;
        // otherwise the declared type of argument i picks the field.
        const Variant::Type type = vararg ? Variant::NIL : Variant::get_utility_function_argument_type(name, int(i));
        natives[i].set(type, p_args[i]);
        native_pointers.push_back(natives[i].slot(type));
    }
    NativeValue result;
    // For an INT return the function writes into result.i, and get reads it back as an int64_t
    // Variant.
    const Variant::Type return_type = Variant::get_utility_function_return_type(name);
    Variant::get_ptr_utility_function(name)(result.slot(return_type),
                                            native_pointers.empty() ? nullptr : native_pointers.data(), count);
    forms.pointer = result.get(return_type);
    return forms;
}

// Equal values; floats bit-for-bit in sign of zero too, NaN equal to NaN.
inline bool same_value(const Variant &p_a, const Variant &p_b) {
    // Different types never match, so INT 1 and FLOAT 1.0 fail here.
    if (p_a.get_type() != p_b.get_type()) {
        return false;
    }
    if (p_a.get_type() == Variant::FLOAT) {
        const double a = p_a;
        const double b = p_b;
        // NaN is unequal to itself under ==, so NaN is handled first: two NaNs match, while a NaN
        // and a number do not.
        if (std::isnan(a) || std::isnan(b)) {
            return std::isnan(a) && std::isnan(b);
        }
        // == alone treats 0.0 and -0.0 as equal; the sign bit check tells them apart.
        return a == b && std::signbit(a) == std::signbit(b);
    }
    return p_a.hash_compare(p_b);
}

} // namespace utility_test
