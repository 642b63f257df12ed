#include "core/variant/variant.h"

#include "core/variant/variant_internal.h"

#include <type_traits>

namespace variant_construct {

struct ConstructorRecord {
    void (*construct)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) = nullptr;
    Variant::ValidatedConstructFn validated_construct = nullptr;
    Variant::PtrConstructFn ptr_construct = nullptr;
    Variant::Type (*get_argument_type)(int p_arg) = nullptr;
    int argument_count = 0;
};

// Constructor 0 (no arguments) and constructor 1 ("from", one argument of the
// type itself) of every type, in that order.
constexpr int MAX_CONSTRUCTORS = 2;
ConstructorRecord construct_data[Variant::VARIANT_MAX][MAX_CONSTRUCTORS];
int construct_count[Variant::VARIANT_MAX] = {};

Variant::Type no_argument_type(int) {
    return Variant::NIL;
}

// The type's default value, in a fresh payload: a shared record or holder the
// result held stays with its other owners.
template <typename T>
struct VariantConstructNoArgs {
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        validated_construct(&r_base, nullptr);
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) {
        r_base->clear();
        VariantInternal::initialize(r_base, VariantTypeOf<T>::value);
    }
    static void ptr_construct(void *r_base, const void **) { new (r_base) T(); }
};

struct VariantConstructNoArgsNil {
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        r_base.clear();
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
    static void ptr_construct(void *, const void **) {}
};

struct VariantConstructNoArgsObject {
    static void construct(Variant &r_base, const Variant **, Callable::CallError &r_error) {
        validated_construct(&r_base, nullptr);
        r_error.error = Callable::CallError::CALL_OK;
    }
    static void validated_construct(Variant *r_base, const Variant **) {
        *r_base = Variant(static_cast<Object *>(nullptr));
    }
    static void ptr_construct(void *r_base, const void **) { *static_cast<Object **>(r_base) = nullptr; }
};

// Builds the type from one argument of that type or of a type that converts
// strictly into it.
template <typename T>
struct VariantConstructorFrom {
    static constexpr Variant::Type TYPE = VariantTypeOf<T>::value;

    static void store(Variant *r_base, const T &p_value) {
        if constexpr (TYPE >= Variant::PACKED_BYTE_ARRAY) {
            // A new holder: the old one may be shared with other values.
            *r_base = Variant(p_value);
        } else {
            VariantInternal::retype(r_base, TYPE);
            *VariantInternal::get<T>(r_base) = p_value;
        }
    }
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        const T value = *p_args[0];
        store(&r_base, value);
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        const T value = *VariantInternal::get<T>(p_args[0]);
        store(r_base, value);
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        if constexpr (std::is_same_v<T, bool>) {
            *static_cast<bool *>(r_base) = *static_cast<const uint8_t *>(p_args[0]) != 0;
        } else {
            new (r_base) T(*static_cast<const T *>(p_args[0]));
        }
    }
    static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? TYPE : Variant::NIL; }
};

// Nil from one argument: accepts only nil.
struct VariantConstructorNil {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        if (p_args[0]->get_type() != Variant::NIL) {
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
            r_error.argument = 0;
            r_error.expected = Variant::NIL;
            return;
        }
        r_error.error = Callable::CallError::CALL_OK;
        r_base.clear();
    }
    static void validated_construct(Variant *r_base, const Variant **) { r_base->clear(); }
    static void ptr_construct(void *, const void **) {}
};

// Object from an object or nil (a null object).
struct VariantConstructorObject {
    static void construct(Variant &r_base, const Variant **p_args, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        validated_construct(&r_base, p_args);
    }
    static void validated_construct(Variant *r_base, const Variant **p_args) {
        Variant value = p_args[0]->get_type() == Variant::OBJECT ? *p_args[0] : Variant(static_cast<Object *>(nullptr));
        *r_base = std::move(value);
    }
    static void ptr_construct(void *r_base, const void **p_args) {
        *static_cast<Object **>(r_base) = *static_cast<Object *const *>(p_args[0]);
    }
    static Variant::Type get_argument_type(int p_arg) { return p_arg == 0 ? Variant::OBJECT : Variant::NIL; }
};

template <typename E>
void add(Variant::Type p_type, void (*p_construct)(Variant &, const Variant **, Callable::CallError &),
         Variant::Type (*p_get_argument_type)(int), int p_argument_count) {
    ConstructorRecord &record = construct_data[p_type][construct_count[p_type]++];
    record.construct = p_construct;
    record.validated_construct = E::validated_construct;
    record.ptr_construct = E::ptr_construct;
    record.get_argument_type = p_get_argument_type;
    record.argument_count = p_argument_count;
}

template <typename T>
void add_value_type() {
    constexpr Variant::Type type = VariantTypeOf<T>::value;
    using NoArgs = VariantConstructNoArgs<T>;
    using From = VariantConstructorFrom<T>;
    add<NoArgs>(type, NoArgs::construct, no_argument_type, 0);
    add<From>(type, From::construct, From::get_argument_type, 1);
}

} // namespace variant_construct

void Variant::_register_variant_constructors() {
    using namespace variant_construct;
    for (int &count : construct_count) {
        count = 0;
    }

    add<VariantConstructNoArgsNil>(Variant::NIL, VariantConstructNoArgsNil::construct, no_argument_type, 0);
    add<VariantConstructorNil>(Variant::NIL, VariantConstructorNil::construct, no_argument_type, 1);

    add_value_type<bool>();
    add_value_type<int64_t>();
    add_value_type<double>();
    add_value_type<String>();
    add_value_type<Vector2>();
    add_value_type<Vector2i>();
    add_value_type<Rect2>();
    add_value_type<Rect2i>();
    add_value_type<Vector3>();
    add_value_type<Vector3i>();
    add_value_type<Transform2D>();
    add_value_type<Vector4>();
    add_value_type<Vector4i>();
    add_value_type<Plane>();
    add_value_type<Quaternion>();
    add_value_type<::AABB>();
    add_value_type<Basis>();
    add_value_type<Transform3D>();
    add_value_type<Projection>();
    add_value_type<Color>();
    add_value_type<StringName>();
    add_value_type<NodePath>();
    add_value_type<::RID>();

    add<VariantConstructNoArgsObject>(Variant::OBJECT, VariantConstructNoArgsObject::construct, no_argument_type, 0);
    add<VariantConstructorObject>(Variant::OBJECT, VariantConstructorObject::construct,
                                  VariantConstructorObject::get_argument_type, 1);

    add_value_type<Callable>();
    add_value_type<Signal>();
    add_value_type<Dictionary>();
    add_value_type<Array>();
    add_value_type<PackedByteArray>();
    add_value_type<PackedInt32Array>();
    add_value_type<PackedInt64Array>();
    add_value_type<PackedFloat32Array>();
    add_value_type<PackedFloat64Array>();
    add_value_type<PackedStringArray>();
    add_value_type<PackedVector2Array>();
    add_value_type<PackedVector3Array>();
    add_value_type<PackedColorArray>();
    add_value_type<PackedVector4Array>();
}

void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount,
                        Callable::CallError &r_error) {
    ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

    for (int i = 0; i < variant_construct::construct_count[p_type]; i++) {
        const variant_construct::ConstructorRecord &record = variant_construct::construct_data[p_type][i];
        if (record.argument_count != p_argcount) {
            continue;
        }
        bool fits = true;
        for (int j = 0; j < p_argcount; j++) {
            if (!can_convert_strict(p_args[j]->get_type(), record.get_argument_type(j))) {
                fits = false;
                break;
            }
        }
        if (fits) {
            record.construct(r_base, p_args, r_error);
            return;
        }
    }
    r_error.error = Callable::CallError::CALL_METHOD_NOT_FOUND;
}
