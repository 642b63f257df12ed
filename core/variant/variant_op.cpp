#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <cstring>

namespace variant_op {

struct Cell {
    Variant::Type return_type = Variant::NIL;
    Variant::OperatorEvaluator evaluate = nullptr;
    Variant::ValidatedOperatorEvaluator validated = nullptr;
    Variant::PTROperatorEvaluator ptr = nullptr;
};

// One flat table, operator-major; an empty cell means the operator is not
// defined for the two operand types.
Cell cells[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];

const char *const operator_names[Variant::OP_MAX] = {
    "==", "!=", "<",  "<=", ">", ">=", "+", "-",   "*",  "/",   "unary-", "unary+", "%",
    "**", "<<", ">>", "&",  "|", "^",  "~", "and", "or", "xor", "not",    "in",
};

// Reads a bare operand of the pointer form; a bool is any nonzero byte.
template <typename T>
T ptr_read(const void *p_ptr) {
    return *static_cast<const T *>(p_ptr);
}
template <>
bool ptr_read<bool>(const void *p_ptr) {
    return *static_cast<const uint8_t *>(p_ptr) != 0;
}

void ptr_write_bool(void *r_ret, bool p_value) {
    *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0;
}

// Equality of two operands of registered types.
template <typename A, typename B>
bool equal(const A &p_a, const B &p_b) {
    return p_a == p_b;
}
bool equal(const String &p_a, const StringName &p_b) {
    return p_a == String(p_b);
}
bool equal(const StringName &p_a, const String &p_b) {
    return String(p_a) == p_b;
}

// Plain-element packed arrays compare their bytes; the others element by
// element with the element's own exact equality.
template <typename T>
bool equal(const Vector<T> &p_a, const Vector<T> &p_b) {
    if (p_a.size() != p_b.size()) {
        return false;
    }
    if constexpr (std::is_arithmetic_v<T>) {
        return p_a.size() == 0 || std::memcmp(p_a.ptr(), p_b.ptr(), p_a.size() * sizeof(T)) == 0;
    } else {
        for (int i = 0; i < p_a.size(); i++) {
            if (!(p_a[i] == p_b[i])) {
                return false;
            }
        }
        return true;
    }
}

// Handle order of interned names: the records' addresses.
bool less(const StringName &p_a, const StringName &p_b) {
    return p_a.data_unique_pointer() < p_b.data_unique_pointer();
}
template <typename A, typename B>
bool less(const A &p_a, const B &p_b) {
    return p_a < p_b;
}

enum class Compare {
    EQUAL,
    NOT_EQUAL,
    LESS,
    LESS_EQUAL,
    GREATER,
    GREATER_EQUAL,
};

template <Compare C, typename A, typename B>
bool compare(const A &p_a, const B &p_b) {
    if constexpr (C == Compare::EQUAL) {
        return equal(p_a, p_b);
    } else if constexpr (C == Compare::NOT_EQUAL) {
        return !equal(p_a, p_b);
    } else if constexpr (C == Compare::LESS) {
        return less(p_a, p_b);
    } else if constexpr (C == Compare::GREATER) {
        return less(p_b, p_a);
    } else if constexpr (std::is_same_v<A, StringName>) {
        return C == Compare::LESS_EQUAL ? !less(p_b, p_a) : !less(p_a, p_b);
    } else if constexpr (C == Compare::LESS_EQUAL) {
        return p_a <= p_b;
    } else {
        return p_a >= p_b;
    }
}

// Retypes the result to bool (releasing what it held), then runs the
// validated form.
template <typename E>
void common_evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
    VariantInternal::retype(r_ret, Variant::BOOL);
    E::validated_evaluate(&p_left, &p_right, r_ret);
    r_valid = true;
}

template <Compare C, typename A, typename B>
struct OperatorEvaluatorCompare {
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) =
            compare<C>(*VariantInternal::get<A>(p_left), *VariantInternal::get<B>(p_right));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        if constexpr (std::is_same_v<A, bool>) {
            ptr_write_bool(r_ret, compare<C>(ptr_read<bool>(p_left), ptr_read<bool>(p_right)));
        } else {
            ptr_write_bool(r_ret, compare<C>(*static_cast<const A *>(p_left), *static_cast<const B *>(p_right)));
        }
    }
};

template <bool VALUE>
struct OperatorEvaluatorConstant {
    static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = VALUE;
    }
    static void ptr_evaluate(const void *, const void *, void *r_ret) { ptr_write_bool(r_ret, VALUE); }
};

using OperatorEvaluatorAlwaysTrue = OperatorEvaluatorConstant<true>;
using OperatorEvaluatorAlwaysFalse = OperatorEvaluatorConstant<false>;

// Objects compare by the live object each value resolves to; a freed object
// is null.
Object *resolve(const Variant *p_value) {
    return p_value->get_type() == Variant::OBJECT ? p_value->get_validated_object() : nullptr;
}
Object *ptr_object(const void *p_slot) {
    return p_slot ? *static_cast<Object *const *>(p_slot) : nullptr;
}

template <bool EQUAL>
struct OperatorEvaluatorObject {
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = (resolve(p_left) == resolve(p_right)) == EQUAL;
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        ptr_write_bool(r_ret, (ptr_object(p_left) == ptr_object(p_right)) == EQUAL);
    }
};

// Object against Nil: equal when the object side resolves to null.
template <bool EQUAL, bool OBJECT_LEFT>
struct OperatorEvaluatorObjectNil {
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = (resolve(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL;
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        ptr_write_bool(r_ret, (ptr_object(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL);
    }
};

template <typename E>
void register_op(Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
    Cell &cell = cells[p_op][p_a][p_b];
    cell.return_type = Variant::BOOL;
    cell.evaluate = common_evaluate<E>;
    cell.validated = E::validated_evaluate;
    cell.ptr = E::ptr_evaluate;
}

template <typename A, typename B>
void register_equality() {
    constexpr Variant::Type a = VariantTypeOf<A>::value;
    constexpr Variant::Type b = VariantTypeOf<B>::value;
    register_op<OperatorEvaluatorCompare<Compare::EQUAL, A, B>>(Variant::OP_EQUAL, a, b);
    register_op<OperatorEvaluatorCompare<Compare::NOT_EQUAL, A, B>>(Variant::OP_NOT_EQUAL, a, b);
}

template <typename T>
void register_ordering(bool p_with_or_equal = true) {
    constexpr Variant::Type t = VariantTypeOf<T>::value;
    register_op<OperatorEvaluatorCompare<Compare::LESS, T, T>>(Variant::OP_LESS, t, t);
    register_op<OperatorEvaluatorCompare<Compare::GREATER, T, T>>(Variant::OP_GREATER, t, t);
    if (p_with_or_equal) {
        register_op<OperatorEvaluatorCompare<Compare::LESS_EQUAL, T, T>>(Variant::OP_LESS_EQUAL, t, t);
        register_op<OperatorEvaluatorCompare<Compare::GREATER_EQUAL, T, T>>(Variant::OP_GREATER_EQUAL, t, t);
    }
}

template <typename A, typename B>
void register_mixed_ordering() {
    constexpr Variant::Type a = VariantTypeOf<A>::value;
    constexpr Variant::Type b = VariantTypeOf<B>::value;
    register_op<OperatorEvaluatorCompare<Compare::LESS, A, B>>(Variant::OP_LESS, a, b);
    register_op<OperatorEvaluatorCompare<Compare::GREATER, A, B>>(Variant::OP_GREATER, a, b);
    register_op<OperatorEvaluatorCompare<Compare::LESS_EQUAL, A, B>>(Variant::OP_LESS_EQUAL, a, b);
    register_op<OperatorEvaluatorCompare<Compare::GREATER_EQUAL, A, B>>(Variant::OP_GREATER_EQUAL, a, b);
}

void register_equality_cells() {
    register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
    register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
    for (int i = Variant::BOOL; i < Variant::VARIANT_MAX; i++) {
        if (i == Variant::OBJECT) {
            continue;
        }
        const Variant::Type t = Variant::Type(i);
        register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, t, Variant::NIL);
        register_op<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, t);
        register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, t, Variant::NIL);
        register_op<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, t);
    }

    register_op<OperatorEvaluatorObjectNil<true, false>>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
    register_op<OperatorEvaluatorObjectNil<false, false>>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);
    register_op<OperatorEvaluatorObjectNil<true, true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
    register_op<OperatorEvaluatorObjectNil<false, true>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
    register_op<OperatorEvaluatorObject<true>>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
    register_op<OperatorEvaluatorObject<false>>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);

    register_equality<bool, bool>();
    register_equality<int64_t, int64_t>();
    register_equality<int64_t, double>();
    register_equality<double, int64_t>();
    register_equality<double, double>();
    register_equality<String, String>();
    register_equality<String, StringName>();
    register_equality<StringName, String>();
    register_equality<StringName, StringName>();
    register_equality<Vector2, Vector2>();
    register_equality<Vector3, Vector3>();
    register_equality<Vector4, Vector4>();
    register_equality<Rect2, Rect2>();
    register_equality<Plane, Plane>();
    register_equality<Quaternion, Quaternion>();
    register_equality<Color, Color>();
    register_equality<Transform2D, Transform2D>();
    register_equality<::AABB, ::AABB>();
    register_equality<Basis, Basis>();
    register_equality<Transform3D, Transform3D>();
    register_equality<Projection, Projection>();
    register_equality<Vector2i, Vector2i>();
    register_equality<Vector3i, Vector3i>();
    register_equality<Vector4i, Vector4i>();
    register_equality<Rect2i, Rect2i>();
    register_equality<::RID, ::RID>();
    register_equality<NodePath, NodePath>();
    register_equality<Callable, Callable>();
    register_equality<Signal, Signal>();
    register_equality<Dictionary, Dictionary>();
    register_equality<Array, Array>();
    register_equality<PackedByteArray, PackedByteArray>();
    register_equality<PackedInt32Array, PackedInt32Array>();
    register_equality<PackedInt64Array, PackedInt64Array>();
    register_equality<PackedFloat32Array, PackedFloat32Array>();
    register_equality<PackedFloat64Array, PackedFloat64Array>();
    register_equality<PackedStringArray, PackedStringArray>();
    register_equality<PackedVector2Array, PackedVector2Array>();
    register_equality<PackedVector3Array, PackedVector3Array>();
    register_equality<PackedColorArray, PackedColorArray>();
    register_equality<PackedVector4Array, PackedVector4Array>();
}

void register_ordering_cells() {
    register_ordering<bool>(false);
    register_ordering<int64_t>();
    register_mixed_ordering<int64_t, double>();
    register_mixed_ordering<double, int64_t>();
    register_ordering<double>();
    register_ordering<String>();
    register_ordering<StringName>();
    register_ordering<Vector2>();
    register_ordering<Vector2i>();
    register_ordering<Vector3>();
    register_ordering<Vector3i>();
    register_ordering<Vector4>();
    register_ordering<Vector4i>();
    register_ordering<::RID>();
    register_ordering<Array>();
}

} // namespace variant_op

void Variant::_register_variant_operators() {
    std::memset(static_cast<void *>(variant_op::cells), 0, sizeof(variant_op::cells));
    variant_op::register_equality_cells();
    variant_op::register_ordering_cells();
}

void Variant::_unregister_variant_operators() {}

void Variant::evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid) {
    ERR_FAIL_INDEX(p_op, Variant::OP_MAX);
    const Variant::Type type_a = p_a.get_type();
    const Variant::Type type_b = p_b.get_type();
    ERR_FAIL_INDEX(type_a, Variant::VARIANT_MAX);
    ERR_FAIL_INDEX(type_b, Variant::VARIANT_MAX);

    const OperatorEvaluator evaluator = variant_op::cells[p_op][type_a][type_b].evaluate;
    if (evaluator == nullptr) {
        r_valid = false;
        r_ret = Variant();
        return;
    }
    evaluator(p_a, p_b, &r_ret, r_valid);
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
    return variant_op::cells[p_operator][p_type_a][p_type_b].return_type;
}

Variant::ValidatedOperatorEvaluator Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a,
                                                                              Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::cells[p_operator][p_type_a][p_type_b].validated;
}

Variant::PTROperatorEvaluator Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::cells[p_operator][p_type_a][p_type_b].ptr;
}

String Variant::get_operator_name(Operator p_op) {
    ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
    return String(variant_op::operator_names[p_op]);
}
