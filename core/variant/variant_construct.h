/*
 * Defines the constructor families that the constructor table records. Each family is a struct of
 * static functions giving the three forms, the argument count, the per-index argument type and the
 * base type it builds. The checked form either converts each Variant argument with argument_as or
 * tests the types itself and reports a mismatch into the CallError. The validated form reads
 * argument payloads on the assumption that they hold the declared types, and the pointer form
 * places a new value into raw storage from bare argument pointers. Values come from tag-dispatched
 * make overloads, which fall back to the type's own constructor, and store_result writes them into
 * the result Variant.
 */
#pragma once

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_numbers.h"

#include <cmath>
#include <new>
#include <type_traits>
#include <utility>

// The constructor families of the constructor table. Every family offers the
// three forms (construct, validated_construct, ptr_construct), the declared type
// of each argument, its argument count and the type it builds.
namespace variant_construct {

// Maps a C++ value type to its Variant::Type through VariantTypeOf.
template <typename T>
constexpr Variant::Type type_of() {
    return VariantTypeOf<T>::value;
}

// True for every type whose Variant::Type is at or after PACKED_BYTE_ARRAY in the enum.
template <typename T>
constexpr bool is_packed = type_of<T>() >= Variant::PACKED_BYTE_ARRAY;

// Fills all three CallError fields. Callers return right after, leaving the result as they found
// it or as they set it before the call.
inline void report_mismatch(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
    r_error.error = Callable::CallError::CALL_ARGUMENT_TYPE_MISMATCH;
    r_error.argument = p_argument;
    r_error.expected_type = p_expected;
}

// A bare argument; a bare bool is one byte, true when nonzero.
template <typename T>
T bare(const void *p_ptr) {
    if constexpr (std::is_same_v<T, bool>) {
        return *static_cast<const uint8_t *>(p_ptr) != 0;
    } else {
        return *static_cast<const T *>(p_ptr);
    }
}

// An argument of the checked form in its declared type: numbers follow the
// table's own rules (a float truncates toward zero, NaN and out of range give
// the smallest value), everything else the value model's conversion.
// Float vectors to integer ones by the float rule above, never a plain cast
// (undefined for NaN, infinities and values out of range).
inline Vector2i int_vector_from_float(const Vector2 &p_from) {
    return Vector2i(VariantNumbers::float_to_int32(p_from.x), VariantNumbers::float_to_int32(p_from.y));
}
// Converts both position and size by the same rule.
inline Rect2i int_vector_from_float(const Rect2 &p_from) {
    return Rect2i(int_vector_from_float(p_from.position), int_vector_from_float(p_from.size));
}
inline Vector3i int_vector_from_float(const Vector3 &p_from) {
    return Vector3i(VariantNumbers::float_to_int32(p_from.x), VariantNumbers::float_to_int32(p_from.y),
                    VariantNumbers::float_to_int32(p_from.z));
}
inline Vector4i int_vector_from_float(const Vector4 &p_from) {
    return Vector4i(VariantNumbers::float_to_int32(p_from.x), VariantNumbers::float_to_int32(p_from.y),
                    VariantNumbers::float_to_int32(p_from.z), VariantNumbers::float_to_int32(p_from.w));
}

// The float twin of an integer vector type (void for every other type).
template <typename A>
struct FloatTwin {
    using Type = void;
};
template <>
struct FloatTwin<Vector2i> {
    using Type = Vector2;
};
template <>
struct FloatTwin<Rect2i> {
    using Type = Rect2;
};
template <>
struct FloatTwin<Vector3i> {
    using Type = Vector3;
};
template <>
struct FloatTwin<Vector4i> {
    using Type = Vector4;
};

// A value already of type A is read directly. Otherwise bool, int and float are read from one of
// the other number payloads, an integer vector from its float twin through int_vector_from_float,
// and anything else through the Variant's conversion operator. Example: argument_as<int64_t> of
// the FLOAT 2.9 gives 2.
template <typename A>
A argument_as(const Variant &p_value) {
    if (p_value.get_type() == type_of<A>()) {
        return *VariantInternal::get<A>(&p_value);
    }
    if constexpr (std::is_same_v<A, bool>) {
        if (p_value.get_type() == Variant::INT) {
            return *VariantInternal::get<int64_t>(&p_value) != 0;
        }
        // Any type other than INT is read as a FLOAT payload here, so this path expects only INT
        // or FLOAT.
        return *VariantInternal::get<double>(&p_value) != 0.0;
    } else if constexpr (std::is_same_v<A, int64_t>) {
        if (p_value.get_type() == Variant::BOOL) {
            return *VariantInternal::get<bool>(&p_value) ? 1 : 0;
        }
        return VariantNumbers::float_to_int64(*VariantInternal::get<double>(&p_value));
    } else if constexpr (std::is_same_v<A, double>) {
        if (p_value.get_type() == Variant::BOOL) {
            return *VariantInternal::get<bool>(&p_value) ? 1.0 : 0.0;
        }
        // Any type other than BOOL is read as an INT payload here.
        return double(*VariantInternal::get<int64_t>(&p_value));
    } else {
        using Twin = typename FloatTwin<A>::Type;
        if constexpr (!std::is_void_v<Twin>) {
            if (p_value.get_type() == type_of<Twin>()) {
                // Example: Vector2(1.9, -1.9) becomes Vector2i(1, -1).
                return int_vector_from_float(*VariantInternal::get<Twin>(&p_value));
            }
        }
        // Integer vectors given anything other than their float twin also land here.
        return p_value.operator A();
    }
}

// Gives the result a payload of T: a packed result always gets a holder of its
// own, so that other holders of its old array keep it unchanged.
template <typename T>
void prepare_result(Variant *r_base) {
    if constexpr (is_packed<T>) {
        // Types marked in release_needed are cleared first, which releases the old payload, and
        // initialize then sets up a fresh packed array. The non-packed path hands the type change
        // to VariantInternal::retype.
        if (Variant::release_needed[r_base->get_type()]) {
            r_base->_clear_internal();
        }
        VariantInternal::initialize(r_base, type_of<T>());
    } else {
        VariantInternal::retype(r_base, type_of<T>());
    }
}

template <typename T>
void store_result(Variant *r_base, const T &p_value) {
    // The result's type is switched before the payload is assigned, so the assignment writes into
    // a T payload.
    prepare_result<T>(r_base);
    *VariantInternal::get<T>(r_base) = p_value;
}

// ---------------------------------------------------------------------------
// Values built from arguments of the declared types.

template <typename T>
struct Tag {};

// The generic rule: the value type's own constructor or conversion.
template <typename T, typename... A>
T make(Tag<T>, const A &...p_args) {
    // A non-template overload below wins over this template when its parameters match exactly, so
    // only combinations without one reach T's own constructor, such as Transform3D from a Basis
    // and a Vector3.
    return T(p_args...);
}

inline bool make(Tag<bool>, const int64_t &p_value) {
    return p_value != 0;
}
// NaN is true, -0.0 false.
inline bool make(Tag<bool>, const double &p_value) {
    // A NaN compares unequal to zero, and -0.0 compares equal.
    return p_value != 0.0;
}
inline int64_t make(Tag<int64_t>, const double &p_value) {
    return VariantNumbers::float_to_int64(p_value);
}
inline int64_t make(Tag<int64_t>, const bool &p_value) {
    // true gives 1 and false gives 0.
    return p_value ? 1 : 0;
}
inline double make(Tag<double>, const int64_t &p_value) {
    // Large magnitudes lose precision in the double.
    return double(p_value);
}
inline double make(Tag<double>, const bool &p_value) {
    return p_value ? 1.0 : 0.0;
}

inline Vector2 make(Tag<Vector2>, const double &p_x, const double &p_y) {
    return Vector2(real_t(p_x), real_t(p_y));
}
inline Vector2i make(Tag<Vector2i>, const int64_t &p_x, const int64_t &p_y) {
    // Each 64-bit component passes through VariantNumbers::low_int32 to become an int32 component.
    return Vector2i(VariantNumbers::low_int32(p_x), VariantNumbers::low_int32(p_y));
}
inline Rect2 make(Tag<Rect2>, const double &p_x, const double &p_y, const double &p_width, const double &p_height) {
    return Rect2(real_t(p_x), real_t(p_y), real_t(p_width), real_t(p_height));
}
inline Rect2i make(Tag<Rect2i>, const int64_t &p_x, const int64_t &p_y, const int64_t &p_width,
                   const int64_t &p_height) {
    return Rect2i(VariantNumbers::low_int32(p_x), VariantNumbers::low_int32(p_y), VariantNumbers::low_int32(p_width),
                  VariantNumbers::low_int32(p_height));
}
inline Vector3 make(Tag<Vector3>, const double &p_x, const double &p_y, const double &p_z) {
    return Vector3(real_t(p_x), real_t(p_y), real_t(p_z));
}
inline Vector3i make(Tag<Vector3i>, const int64_t &p_x, const int64_t &p_y, const int64_t &p_z) {
    return Vector3i(VariantNumbers::low_int32(p_x), VariantNumbers::low_int32(p_y), VariantNumbers::low_int32(p_z));
}
inline Vector4 make(Tag<Vector4>, const double &p_x, const double &p_y, const double &p_z, const double &p_w) {
    return Vector4(real_t(p_x), real_t(p_y), real_t(p_z), real_t(p_w));
}
inline Vector4i make(Tag<Vector4i>, const int64_t &p_x, const int64_t &p_y, const int64_t &p_z, const int64_t &p_w) {
    return Vector4i(VariantNumbers::low_int32(p_x), VariantNumbers::low_int32(p_y), VariantNumbers::low_int32(p_z),
                    VariantNumbers::low_int32(p_w));
}

// These overloads take precedence over the generic make, so the "from" constructors of integer
// vectors in all three forms use the float rule of int_vector_from_float.
inline Vector2i make(Tag<Vector2i>, const Vector2 &p_from) {
    return int_vector_from_float(p_from);
}
inline Rect2i make(Tag<Rect2i>, const Rect2 &p_from) {
    return int_vector_from_float(p_from);
}
inline Vector3i make(Tag<Vector3i>, const Vector3 &p_from) {
    return int_vector_from_float(p_from);
}
inline Vector4i make(Tag<Vector4i>, const Vector4 &p_from) {
    return int_vector_from_float(p_from);
}

Transform2D make(Tag<Transform2D>, const double &p_rotation, const Vector2 &p_position);
Transform2D make(Tag<Transform2D>, const double &p_rotation, const Vector2 &p_scale, const double &p_skew,
                 const Vector2 &p_position);

Plane make(Tag<Plane>, const Vector3 &p_normal);
Plane make(Tag<Plane>, const Vector3 &p_normal, const double &p_d);
Plane make(Tag<Plane>, const Vector3 &p_normal, const Vector3 &p_point);
Plane make(Tag<Plane>, const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3);
Plane make(Tag<Plane>, const double &p_a, const double &p_b, const double &p_c, const double &p_d);

Quaternion make(Tag<Quaternion>, const Vector3 &p_axis, const double &p_angle);
Quaternion make(Tag<Quaternion>, const Vector3 &p_arc_from, const Vector3 &p_arc_to);
// The components are taken as given, with no normalisation.
inline Quaternion make(Tag<Quaternion>, const double &p_x, const double &p_y, const double &p_z, const double &p_w) {
    return Quaternion(real_t(p_x), real_t(p_y), real_t(p_z), real_t(p_w));
}

Basis make(Tag<Basis>, const Vector3 &p_axis, const double &p_angle);
Basis make(Tag<Basis>, const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis);

Color make(Tag<Color>, const Color &p_from, const double &p_alpha);
inline Color make(Tag<Color>, const double &p_r, const double &p_g, const double &p_b) {
    // Alpha defaults to 1. The doubles narrow to float.
    return Color(float(p_r), float(p_g), float(p_b), 1.0f);
}
inline Color make(Tag<Color>, const double &p_r, const double &p_g, const double &p_b, const double &p_a) {
    return Color(float(p_r), float(p_g), float(p_b), float(p_a));
}
Color make(Tag<Color>, const String &p_code);
Color make(Tag<Color>, const String &p_code, const double &p_alpha);

// ---------------------------------------------------------------------------
// The generic families.

template <typename T>
struct VariantConstructNoArgs {
    // Stores a default-constructed T and reports success.
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        store_result<T>(&r_base, T());
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) { store_result<T>(r_base, T()); }
    // The storage is treated as raw, so no old value is destroyed first.
    static void ptr_construct(void *r_base, const void **) { new (r_base) T(); }
    // Reports NIL for every index, since there are no arguments.
    static Variant::Type get_argument_type(int) { return Variant::NIL; }
    static int get_argument_count() { return 0; }
    static Variant::Type get_base_type() { return type_of<T>(); }
};

// One family for each value type and argument list. The three forms differ only in how arguments
// are read: argument_as for the checked form, the payload for the validated form and bare for the
// pointer form. All of them then go through make.
template <typename T, typename... A>
struct VariantConstructor {
    static constexpr int ARGUMENT_COUNT = sizeof...(A);

    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        // Success is set before any conversion. The checked form does no type test of its own and
        // relies on argument_as.
        r_error.error = Callable::CallError::CALL_OK;
        checked(r_base, p_args, std::index_sequence_for<A...>());
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        validated(r_base, p_args, std::index_sequence_for<A...>());
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        pointer(r_base, p_args, std::index_sequence_for<A...>());
    }
    static Variant::Type get_argument_type(int p_arg) {
        // One entry per argument type. Example: VariantConstructor<Plane, Vector3, double> answers
        // VECTOR3 for index 0 and FLOAT for index 1.
        static constexpr Variant::Type types[] = {type_of<A>()...};
        // The unsigned comparison also sends negative indices to NIL, because -1 becomes a large
        // value.
        return uint32_t(p_arg) < uint32_t(ARGUMENT_COUNT) ? types[p_arg] : Variant::NIL;
    }
    static int get_argument_count() { return ARGUMENT_COUNT; }
    static Variant::Type get_base_type() { return type_of<T>(); }

private:
    // The value is made before the result is touched, so the result may be
    // one of the arguments.
    template <size_t... I>
    static void checked(Variant &r_base, const Variant **p_args, std::index_sequence<I...>) {
        const T value = make(Tag<T>(), argument_as<A>(*p_args[I])...);
        store_result<T>(&r_base, value);
    }
    template <size_t... I>
    static void validated(Variant *r_base, const Variant **p_args, std::index_sequence<I...>) {
        // The payloads are read with no type test. An INT Variant passed where double is declared
        // would be read as the wrong payload.
        const T value = make(Tag<T>(), *VariantInternal::get<A>(p_args[I])...);
        store_result<T>(r_base, value);
    }
    template <size_t... I>
    static void pointer(void *r_base, const void **p_args, std::index_sequence<I...>) {
        // Each argument pointer is read as its bare declared type, and the value is placed into
        // raw storage.
        new (r_base) T(make(Tag<T>(), bare<A>(p_args[I])...));
    }
};

// ---------------------------------------------------------------------------
// Nil, and numbers parsed from text.

struct VariantConstructNoArgsNil {
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        // clear() leaves the Variant as nil.
        r_base.clear();
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
    // Logs an error and writes nothing.
    static void ptr_construct(void *, const void **) { ERR_FAIL_MSG("Cannot ptrcall nil constructor"); }
    static Variant::Type get_argument_type(int) { return Variant::NIL; }
    static int get_argument_count() { return 0; }
    static Variant::Type get_base_type() { return Variant::NIL; }
};

// Accepts only nil.
struct VariantConstructorNil {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        // Any argument other than nil is refused, and r_base is left unchanged.
        if (p_args[0]->get_type() != Variant::NIL) {
            report_mismatch(r_error, 0, Variant::NIL);
            return;
        }
        r_error.error = Callable::CallError::CALL_OK;
        r_base.clear();
    }
    static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
    // The storage is a whole Variant here.
    static void ptr_construct(void *r_base, const void **) { new (r_base) Variant(); }
    static Variant::Type get_argument_type(int) { return Variant::NIL; }
    // One argument whose declared type is NIL.
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return Variant::NIL; }
};

// Defined for int64_t and double, which are the only types the FromString families are registered
// with.
template <typename T>
T parse_number(const String &p_text);

// An int or a float read from a String or StringName.
template <typename T>
struct VariantConstructorFromString {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        // Accepts a String or a StringName. Either is turned into a String before parsing.
        const Variant::Type type = p_args[0]->get_type();
        if (type != Variant::STRING && type != Variant::STRING_NAME) {
            report_mismatch(r_error, 0, Variant::STRING);
            return;
        }
        store_result<T>(&r_base, parse_number<T>(p_args[0]->operator String()));
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        // Reads a String payload, so this form expects an argument declared as STRING, not a
        // StringName.
        store_result<T>(r_base, parse_number<T>(*VariantInternal::get<String>(p_args[0])));
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        new (r_base) T(parse_number<T>(*static_cast<const String *>(p_args[0])));
    }
    // Every index reports STRING.
    static Variant::Type get_argument_type(int) { return Variant::STRING; }
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return type_of<T>(); }
};

// ---------------------------------------------------------------------------
// Objects, callables and signals.

inline Object *bare_object(const void *p_slot) {
    // A null slot pointer gives a null object. Otherwise the Object pointer stored in the slot is
    // read.
    return p_slot ? *static_cast<Object *const *>(p_slot) : nullptr;
}

inline void make_null_object(Variant *r_base) {
    *r_base = Variant(static_cast<Object *>(nullptr));
}

struct VariantConstructNoArgsObject {
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        make_null_object(&r_base);
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) { make_null_object(r_base); }
    // Writes a raw null Object pointer into the slot.
    static void ptr_construct(void *r_base, const void **) { *static_cast<Object **>(r_base) = nullptr; }
    static Variant::Type get_argument_type(int) { return Variant::NIL; }
    static int get_argument_count() { return 0; }
    static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// An object from an object (not checked for liveness) or from nil.
struct VariantConstructorObject {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        switch (p_args[0]->get_type()) {
            case Variant::OBJECT:
                // Copies the whole Variant, so the object reference comes across as it is.
                r_base = *p_args[0];
                r_error.error = Callable::CallError::CALL_OK;
                return;
            case Variant::NIL:
                make_null_object(&r_base);
                r_error.error = Callable::CallError::CALL_OK;
                return;
            default:
                // On a wrong type the result is first cleared to nil, then the mismatch is
                // reported.
                r_base.clear();
                report_mismatch(r_error, 0, Variant::OBJECT);
                return;
        }
    }
    // Copies whatever Variant is passed, with no type test.
    static void validated_construct(Variant *r_base, const Variant **p_args) { *r_base = *p_args[0]; }
    static void ptr_construct(void *r_base, const void **p_args) {
        *static_cast<Object **>(r_base) = bare_object(p_args[0]);
    }
    static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// A null object from nil; anything else is reported but still gives one.
struct VariantConstructorNilObject {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        if (p_args[0]->get_type() != Variant::NIL) {
            report_mismatch(r_error, 0, Variant::NIL);
        }
        make_null_object(&r_base);
    }
    static void validated_construct(Variant *r_base, const Variant **) { make_null_object(r_base); }
    static void ptr_construct(void *r_base, const void **) { *static_cast<Object **>(r_base) = nullptr; }
    static Variant::Type get_argument_type(int) { return Variant::NIL; }
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// A callable or signal from an object (or nil) and a name; neither is looked up.
template <typename T>
struct VariantConstructorObjectAndName {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        // A nil argument keeps the default ObjectID. An object contributes its stored id.
        ObjectID id;
        switch (p_args[0]->get_type()) {
            case Variant::NIL:
                break;
            case Variant::OBJECT:
                id = VariantInternal::get_obj(p_args[0]).id;
                break;
            default:
                report_mismatch(r_error, 0, Variant::OBJECT);
                return;
        }
        StringName name;
        switch (p_args[1]->get_type()) {
            case Variant::STRING:
                // A String argument becomes a StringName, and a StringName is used as it is.
                name = StringName(*VariantInternal::get<String>(p_args[1]));
                break;
            case Variant::STRING_NAME:
                name = *VariantInternal::get<StringName>(p_args[1]);
                break;
            default:
                report_mismatch(r_error, 1, Variant::STRING_NAME);
                return;
        }
        // The value is built only after both arguments have passed, so a mismatch leaves r_base
        // untouched.
        store_result<T>(&r_base, T(id, name));
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        // Reads the object and StringName payloads directly.
        const T value(VariantInternal::get_obj(p_args[0]).id, *VariantInternal::get<StringName>(p_args[1]));
        store_result<T>(r_base, value);
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        // The pointer form builds T from the raw Object pointer rather than from an id.
        new (r_base) T(bare_object(p_args[0]), *static_cast<const StringName *>(p_args[1]));
    }
    // Every index other than 0 reports STRING_NAME, including indices out of range.
    static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
    static int get_argument_count() { return 2; }
    static Variant::Type get_base_type() { return type_of<T>(); }
};

using VariantConstructorCallableArgs = VariantConstructorObjectAndName<Callable>;
using VariantConstructorSignalArgs = VariantConstructorObjectAndName<Signal>;

// ---------------------------------------------------------------------------
// Containers.

// A new array typed by (type, class name, script), filled from the base.
struct VariantConstructorTypedArray {
    // The first three arguments are tested in order and the first failure is reported. The script
    // argument may be of any type, so its declared type is NIL.
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        if (p_args[0]->get_type() != Variant::ARRAY) {
            report_mismatch(r_error, 0, Variant::ARRAY);
            return;
        }
        if (p_args[1]->get_type() != Variant::INT) {
            report_mismatch(r_error, 1, Variant::INT);
            return;
        }
        const Variant::Type class_name_type = p_args[2]->get_type();
        if (class_name_type != Variant::STRING && class_name_type != Variant::STRING_NAME) {
            report_mismatch(r_error, 2, Variant::STRING_NAME);
            return;
        }
        // The class name is converted to StringName, so a String argument is accepted here too.
        r_base = build(*VariantInternal::get<Array>(p_args[0]), *VariantInternal::get<int64_t>(p_args[1]),
                       p_args[2]->operator StringName(), *p_args[3]);
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        *r_base = build(*VariantInternal::get<Array>(p_args[0]), *VariantInternal::get<int64_t>(p_args[1]),
                        *VariantInternal::get<StringName>(p_args[2]), *p_args[3]);
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        new (r_base)
            Array(build(*static_cast<const Array *>(p_args[0]), *static_cast<const int64_t *>(p_args[1]),
                        *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3])));
    }
    static Variant::Type get_argument_type(int p_arg) {
        static constexpr Variant::Type types[] = {Variant::ARRAY, Variant::INT, Variant::STRING_NAME, Variant::NIL};
        return uint32_t(p_arg) < 4 ? types[p_arg] : Variant::NIL;
    }
    static int get_argument_count() { return 4; }
    static Variant::Type get_base_type() { return Variant::ARRAY; }

private:
    static Array build(const Array &p_base, int64_t p_type, const StringName &p_class_name, const Variant &p_script) {
        // The element type passes from int64 through uint64 to uint32. Example: 2 stays 2, and -1
        // becomes 4294967295.
        return Array(p_base, uint32_t(uint64_t(p_type)), p_class_name, p_script);
    }
};

// A new dictionary typed by key and value (type, class name, script), filled
// from the base; keys and values it cannot take are reported by the fill.
struct VariantConstructorTypedDictionary {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        // Entries marked NIL are skipped, so both script arguments accept any type. Only the first
        // six indices are tested, and class names must be exactly STRING_NAME.
        static constexpr Variant::Type checked[] = {Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME,
                                                    Variant::NIL,        Variant::INT, Variant::STRING_NAME};
        for (int i = 0; i < 6; i++) {
            if (checked[i] != Variant::NIL && p_args[i]->get_type() != checked[i]) {
                report_mismatch(r_error, i, checked[i]);
                return;
            }
        }
        // Once every tested argument matches, the checked form follows the validated path
        // unchanged.
        validated_construct(&r_base, p_args);
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        *r_base =
            build(*VariantInternal::get<Dictionary>(p_args[0]), *VariantInternal::get<int64_t>(p_args[1]),
                  *VariantInternal::get<StringName>(p_args[2]), *p_args[3], *VariantInternal::get<int64_t>(p_args[4]),
                  *VariantInternal::get<StringName>(p_args[5]), *p_args[6]);
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        new (r_base)
            Dictionary(build(*static_cast<const Dictionary *>(p_args[0]), *static_cast<const int64_t *>(p_args[1]),
                             *static_cast<const StringName *>(p_args[2]), *static_cast<const Variant *>(p_args[3]),
                             *static_cast<const int64_t *>(p_args[4]), *static_cast<const StringName *>(p_args[5]),
                             *static_cast<const Variant *>(p_args[6])));
    }
    static Variant::Type get_argument_type(int p_arg) {
        static constexpr Variant::Type types[] = {Variant::DICTIONARY, Variant::INT, Variant::STRING_NAME,
                                                  Variant::NIL,        Variant::INT, Variant::STRING_NAME,
                                                  Variant::NIL};
        return uint32_t(p_arg) < 7 ? types[p_arg] : Variant::NIL;
    }
    static int get_argument_count() { return 7; }
    static Variant::Type get_base_type() { return Variant::DICTIONARY; }

private:
    static Dictionary build(const Dictionary &p_base, int64_t p_key_type, const StringName &p_key_class_name,
                            const Variant &p_key_script, int64_t p_value_type, const StringName &p_value_class_name,
                            const Variant &p_value_script) {
        Dictionary result;
        // The types are set before assign, so the fill goes into a dictionary that already carries
        // its key and value types.
        result.set_typed(uint32_t(uint64_t(p_key_type)), p_key_class_name, p_key_script,
                         uint32_t(uint64_t(p_value_type)), p_value_class_name, p_value_script);
        result.assign(p_base);
        return result;
    }
};

// An Array of a packed array's elements, each as its Variant.
template <typename P>
struct VariantConstructorToArray {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        if (p_args[0]->get_type() != type_of<P>()) {
            report_mismatch(r_error, 0, type_of<P>());
            return;
        }
        // The result is replaced by a whole Array Variant.
        r_base = build(*VariantInternal::get<P>(p_args[0]));
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        *r_base = build(*VariantInternal::get<P>(p_args[0]));
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        // A shared copy keeps the elements alive while they are read.
        const P source = *static_cast<const P *>(p_args[0]);
        new (r_base) Array(build(source));
    }
    static Variant::Type get_argument_type(int) { return type_of<P>(); }
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return Variant::ARRAY; }

private:
    // The array is sized once, and each element is set to its value wrapped in a Variant, keeping
    // index order.
    static Array build(const P &p_source) {
        Array result;
        const int count = p_source.size();
        result.resize(count);
        for (int i = 0; i < count; i++) {
            result[i] = Variant(p_source[i]);
        }
        return result;
    }
};

// A packed element from any Variant; numbers follow the table's own rules and
// a value without a conversion gives the element's zero.
template <typename E>
E element_from(const Variant &p_value) {
    if constexpr (std::is_arithmetic_v<E>) {
        switch (p_value.get_type()) {
            case Variant::BOOL:
                return *VariantInternal::get<bool>(&p_value) ? 1 : 0;
            case Variant::INT: {
                const int64_t value = *VariantInternal::get<int64_t>(&p_value);
                // An integer goes through uint64, so a narrower element wraps around. Example: 300
                // into a byte element gives 44.
                return std::is_integral_v<E> ? E(uint64_t(value)) : E(value);
            }
            case Variant::FLOAT: {
                const double value = *VariantInternal::get<double>(&p_value);
                if constexpr (std::is_same_v<E, int64_t>) {
                    return VariantNumbers::float_to_int64(value);
                } else if constexpr (std::is_integral_v<E>) {
                    // A float for a narrower integer element goes through float_to_int32 and then
                    // wraps. Example: 300.0 for a byte gives 44.
                    return E(uint32_t(VariantNumbers::float_to_int32(value)));
                } else {
                    return E(value);
                }
            }
            case Variant::STRING:
                if constexpr (std::is_integral_v<E>) {
                    // Text is read through the Variant's int or float conversion, then narrowed
                    // like an INT.
                    return E(uint64_t(p_value.operator int64_t()));
                } else {
                    return E(p_value.operator double());
                }
            default:
                // Nil and every other type give 0.
                return E(0);
        }
    } else {
        // Non-number elements such as String, Vector2 or Color come from the Variant's conversion
        // operator.
        return p_value.operator E();
    }
}

// Builds a packed array from an Array. Element is the packed element type, with const and
// references removed.
template <typename P>
struct VariantConstructorFromArray {
    using Element = std::remove_cv_t<std::remove_reference_t<decltype(*std::declval<P>().ptr())>>;

    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        if (p_args[0]->get_type() != Variant::ARRAY) {
            report_mismatch(r_error, 0, Variant::ARRAY);
            return;
        }
        store_result<P>(&r_base, build(*VariantInternal::get<Array>(p_args[0])));
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        store_result<P>(r_base, build(*VariantInternal::get<Array>(p_args[0])));
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        new (r_base) P(build(*static_cast<const Array *>(p_args[0])));
    }
    static Variant::Type get_argument_type(int) { return Variant::ARRAY; }
    static int get_argument_count() { return 1; }
    static Variant::Type get_base_type() { return type_of<P>(); }

private:
    // Sized once, then filled in index order.
    static P build(const Array &p_source) {
        P result;
        const int count = p_source.size();
        // An empty source, or a resize that fails, gives an empty result, and the checked form
        // still returns it.
        if (count == 0 || result.resize(count) != OK) {
            return result;
        }
        // The write pointer is taken only after the resize, so it points at the final storage.
        Element *elements = result.ptrw();
        const Span<Variant> source = p_source.span();
        for (int i = 0; i < count; i++) {
            elements[i] = element_from<Element>(source[i]);
        }
        return result;
    }
};

} // namespace variant_construct
