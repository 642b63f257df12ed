#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

#include <cstring>

namespace variant_op {

// Four flat tables, operator-major; a registered cell fills all four, an
// empty one means the operator is not defined for the two operand types.
Variant::Type operator_return_types[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::OperatorEvaluatorFunction operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX][Variant::VARIANT_MAX];
Variant::ValidatedOperatorEvaluatorFunction validated_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX]
                                                                         [Variant::VARIANT_MAX];
Variant::PtrOperatorEvaluatorFunction ptr_operator_evaluators[Variant::OP_MAX][Variant::VARIANT_MAX]
                                                             [Variant::VARIANT_MAX];

const char *const operator_names[Variant::OP_MAX] = {
    "==", "!=", "<",  "<=", ">", ">=", "+", "-",   "*",  "/",   "unary-", "unary+", "%",
    "**", "<<", ">>", "&",  "|", "^",  "~", "and", "or", "xor", "not",    "in",
};

// Reads a bare operand of the pointer form; a bool is any nonzero byte.
template <typename T>
const T &ptr_read(const void *p_ptr) {
    return *static_cast<const T *>(p_ptr);
}
template <>
const bool &ptr_read<bool>(const void *p_ptr) {
    static const bool values[2] = {false, true};
    return values[*static_cast<const uint8_t *>(p_ptr) != 0];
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

// Interned names order by their records' addresses, not by their text.
bool less(const StringName &p_a, const StringName &p_b) {
    return p_a.data_unique_pointer() < p_b.data_unique_pointer();
}
template <typename A, typename B>
bool less(const A &p_a, const B &p_b) {
    return p_a < p_b;
}
bool less_equal(const StringName &p_a, const StringName &p_b) {
    return !less(p_b, p_a);
}
template <typename A, typename B>
bool less_equal(const A &p_a, const B &p_b) {
    return p_a <= p_b;
}
bool greater_equal(const StringName &p_a, const StringName &p_b) {
    return !less(p_a, p_b);
}
template <typename A, typename B>
bool greater_equal(const A &p_a, const B &p_b) {
    return p_a >= p_b;
}

// The checked form of every evaluator that cannot fail: retype the result
// (releasing what it held), then run the validated form.
template <typename E>
struct CommonEvaluate {
    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        VariantInternal::retype(r_ret, E::get_result_type());
        E::validated_evaluate(&p_left, &p_right, r_ret);
        r_valid = true;
    }
};

// A comparison family over two operand value types; COMPARE gives the truth.
template <typename A, typename B, bool (*COMPARE)(const A &, const B &)>
struct OperatorEvaluatorBoolOf {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) =
            COMPARE(*VariantInternal::get<A>(p_left), *VariantInternal::get<B>(p_right));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        ptr_write_bool(r_ret, COMPARE(ptr_read<A>(p_left), ptr_read<B>(p_right)));
    }
};

template <typename A, typename B>
bool equal_of(const A &p_a, const B &p_b) {
    return equal(p_a, p_b);
}
template <typename A, typename B>
bool not_equal_of(const A &p_a, const B &p_b) {
    return !equal(p_a, p_b);
}
template <typename A, typename B>
bool less_of(const A &p_a, const B &p_b) {
    return less(p_a, p_b);
}
template <typename A, typename B>
bool less_equal_of(const A &p_a, const B &p_b) {
    return less_equal(p_a, p_b);
}
template <typename A, typename B>
bool greater_of(const A &p_a, const B &p_b) {
    return less(p_b, p_a);
}
template <typename A, typename B>
bool greater_equal_of(const A &p_a, const B &p_b) {
    return greater_equal(p_a, p_b);
}

template <typename A, typename B>
struct OperatorEvaluatorEqual : OperatorEvaluatorBoolOf<A, B, equal_of<A, B>> {};
template <typename A, typename B>
struct OperatorEvaluatorNotEqual : OperatorEvaluatorBoolOf<A, B, not_equal_of<A, B>> {};
template <typename A, typename B>
struct OperatorEvaluatorLess : OperatorEvaluatorBoolOf<A, B, less_of<A, B>> {};
template <typename A, typename B>
struct OperatorEvaluatorLessEqual : OperatorEvaluatorBoolOf<A, B, less_equal_of<A, B>> {};
template <typename A, typename B>
struct OperatorEvaluatorGreater : OperatorEvaluatorBoolOf<A, B, greater_of<A, B>> {};
template <typename A, typename B>
struct OperatorEvaluatorGreaterEqual : OperatorEvaluatorBoolOf<A, B, greater_equal_of<A, B>> {};

template <bool VALUE>
struct OperatorEvaluatorConstant {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = VALUE;
    }
    static void ptr_evaluate(const void *, const void *, void *r_ret) { ptr_write_bool(r_ret, VALUE); }
};

struct OperatorEvaluatorAlwaysTrue : OperatorEvaluatorConstant<true> {};
struct OperatorEvaluatorAlwaysFalse : OperatorEvaluatorConstant<false> {};

// Objects compare by the live object each value resolves to; a freed object
// is null. The pointer form compares the slots' pointers as they are.
Object *resolve(const Variant *p_value) {
    return p_value->get_validated_object();
}
Object *ptr_object(const void *p_slot) {
    return p_slot ? *static_cast<Object *const *>(p_slot) : nullptr;
}

template <bool EQUAL>
struct OperatorEvaluatorObjectIdentity {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = (resolve(p_left) == resolve(p_right)) == EQUAL;
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        ptr_write_bool(r_ret, (ptr_object(p_left) == ptr_object(p_right)) == EQUAL);
    }
};

// Object against Nil: equal when the object side resolves to null.
template <bool EQUAL, bool OBJECT_LEFT>
struct OperatorEvaluatorObjectNilIdentity {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        *VariantInternal::get<bool>(r_ret) = (resolve(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL;
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        ptr_write_bool(r_ret, (ptr_object(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL);
    }
};

struct OperatorEvaluatorEqualObject : OperatorEvaluatorObjectIdentity<true> {};
struct OperatorEvaluatorNotEqualObject : OperatorEvaluatorObjectIdentity<false> {};
struct OperatorEvaluatorEqualObjectNil : OperatorEvaluatorObjectNilIdentity<true, true> {};
struct OperatorEvaluatorNotEqualObjectNil : OperatorEvaluatorObjectNilIdentity<false, true> {};
struct OperatorEvaluatorEqualNilObject : OperatorEvaluatorObjectNilIdentity<true, false> {};
struct OperatorEvaluatorNotEqualNilObject : OperatorEvaluatorObjectNilIdentity<false, false> {};

template <typename E>
void register_operator(Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
    operator_return_types[p_op][p_a][p_b] = E::get_result_type();
    operator_evaluators[p_op][p_a][p_b] = CommonEvaluate<E>::evaluate;
    validated_operator_evaluators[p_op][p_a][p_b] = E::validated_evaluate;
    ptr_operator_evaluators[p_op][p_a][p_b] = E::ptr_evaluate;
}

template <typename A, typename B>
void register_equality() {
    constexpr Variant::Type a = VariantTypeOf<A>::value;
    constexpr Variant::Type b = VariantTypeOf<B>::value;
    register_operator<OperatorEvaluatorEqual<A, B>>(Variant::OP_EQUAL, a, b);
    register_operator<OperatorEvaluatorNotEqual<A, B>>(Variant::OP_NOT_EQUAL, a, b);
}

template <typename A, typename B>
void register_ordering(bool p_with_or_equal = true) {
    constexpr Variant::Type a = VariantTypeOf<A>::value;
    constexpr Variant::Type b = VariantTypeOf<B>::value;
    register_operator<OperatorEvaluatorLess<A, B>>(Variant::OP_LESS, a, b);
    register_operator<OperatorEvaluatorGreater<A, B>>(Variant::OP_GREATER, a, b);
    if (p_with_or_equal) {
        register_operator<OperatorEvaluatorLessEqual<A, B>>(Variant::OP_LESS_EQUAL, a, b);
        register_operator<OperatorEvaluatorGreaterEqual<A, B>>(Variant::OP_GREATER_EQUAL, a, b);
    }
}

void register_equality_cells() {
    register_operator<OperatorEvaluatorAlwaysTrue>(Variant::OP_EQUAL, Variant::NIL, Variant::NIL);
    register_operator<OperatorEvaluatorAlwaysFalse>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::NIL);
    for (int i = Variant::BOOL; i < Variant::VARIANT_MAX; i++) {
        if (i == Variant::OBJECT) {
            continue;
        }
        const Variant::Type t = Variant::Type(i);
        register_operator<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, t, Variant::NIL);
        register_operator<OperatorEvaluatorAlwaysFalse>(Variant::OP_EQUAL, Variant::NIL, t);
        register_operator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, t, Variant::NIL);
        register_operator<OperatorEvaluatorAlwaysTrue>(Variant::OP_NOT_EQUAL, Variant::NIL, t);
    }

    register_operator<OperatorEvaluatorEqualNilObject>(Variant::OP_EQUAL, Variant::NIL, Variant::OBJECT);
    register_operator<OperatorEvaluatorNotEqualNilObject>(Variant::OP_NOT_EQUAL, Variant::NIL, Variant::OBJECT);
    register_operator<OperatorEvaluatorEqualObjectNil>(Variant::OP_EQUAL, Variant::OBJECT, Variant::NIL);
    register_operator<OperatorEvaluatorNotEqualObjectNil>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::NIL);
    register_operator<OperatorEvaluatorEqualObject>(Variant::OP_EQUAL, Variant::OBJECT, Variant::OBJECT);
    register_operator<OperatorEvaluatorNotEqualObject>(Variant::OP_NOT_EQUAL, Variant::OBJECT, Variant::OBJECT);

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
    // false before true, but no <= or >= for bool.
    register_ordering<bool, bool>(false);
    register_ordering<int64_t, int64_t>();
    register_ordering<int64_t, double>();
    register_ordering<double, int64_t>();
    register_ordering<double, double>();
    register_ordering<String, String>();
    register_ordering<StringName, StringName>();
    register_ordering<Vector2, Vector2>();
    register_ordering<Vector2i, Vector2i>();
    register_ordering<Vector3, Vector3>();
    register_ordering<Vector3i, Vector3i>();
    register_ordering<Vector4, Vector4>();
    register_ordering<Vector4i, Vector4i>();
    register_ordering<::RID, ::RID>();
    register_ordering<Array, Array>();
}

} // namespace variant_op

void Variant::_register_variant_operators() {
    std::memset(static_cast<void *>(variant_op::operator_return_types), 0, sizeof(variant_op::operator_return_types));
    std::memset(static_cast<void *>(variant_op::operator_evaluators), 0, sizeof(variant_op::operator_evaluators));
    std::memset(static_cast<void *>(variant_op::validated_operator_evaluators), 0,
                sizeof(variant_op::validated_operator_evaluators));
    std::memset(static_cast<void *>(variant_op::ptr_operator_evaluators), 0,
                sizeof(variant_op::ptr_operator_evaluators));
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

    if (const EvaluateFn evaluator = variant_op::operator_evaluators[p_op][type_a][type_b]) {
        evaluator(p_a, p_b, &r_ret, r_valid);
        return;
    }
    // An empty cell: the operator is not defined for these operand types.
    r_ret = Variant();
    r_valid = false;
}

Variant::Type Variant::get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, Variant::NIL);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, Variant::NIL);
    return variant_op::operator_return_types[p_operator][p_type_a][p_type_b];
}

Variant::ValidatedEvaluateFn Variant::get_validated_operator_evaluator(Operator p_operator, Type p_type_a,
                                                                       Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::validated_operator_evaluators[p_operator][p_type_a][p_type_b];
}

Variant::PtrEvaluateFn Variant::get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b) {
    ERR_FAIL_INDEX_V(p_operator, Variant::OP_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_a, Variant::VARIANT_MAX, nullptr);
    ERR_FAIL_INDEX_V(p_type_b, Variant::VARIANT_MAX, nullptr);
    return variant_op::ptr_operator_evaluators[p_operator][p_type_a][p_type_b];
}

String Variant::get_operator_name(Operator p_op) {
    ERR_FAIL_INDEX_V(p_op, OP_MAX, String());
    return String(variant_op::operator_names[p_op]);
}
