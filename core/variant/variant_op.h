/*
 * Defines the evaluator families that an operator table uses to compute binary and unary
 * operations on Variant values, such as comparison, arithmetic, transforms, logic, concatenation,
 * formatting and membership. Most families come from OperatorEvaluatorOf, which routes both fast
 * forms through one compute function: validated_evaluate reads operands with operand() and writes
 * with store(), while ptr_evaluate reads bare slots with bare() and writes with bare_store(). The
 * checked form comes from CommonEvaluate, which first gives the result the family's result type.
 * Families that can fail, such as zero divisors, bad format strings or a missing base object, have
 * their own evaluate, which puts an error string in the result and clears r_valid.
 */
#pragma once

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_numbers.h"
#include "core/variant/variant_op_math.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// The evaluator families of the operator table. Every family offers the three
// forms: validated_evaluate (operands of exactly the registered types, result
// already of the result type), ptr_evaluate (bare values) and the checked form,
// either its own evaluate or CommonEvaluate<Family>::evaluate.
namespace variant_op {

// ---------------------------------------------------------------------------
// Operand access.

template <typename T>
const T &operand(const Variant *p_value) {
    // Reads the payload in place, with no type check; the caller must have matched the Variant's
    // type to T already.
    return *VariantInternal::get<T>(p_value);
}

// A bare operand; a bare bool is one byte, true when nonzero.
template <typename T>
const T &bare(const void *p_ptr) {
    // The pointer is reinterpreted as T with no conversion, so the slot must hold exactly a T.
    return *static_cast<const T *>(p_ptr);
}
template <>
inline const bool &bare<bool>(const void *p_ptr) {
    static const bool values[2] = {false, true};
    // A reference has to be returned, so the byte selects one of two static bools. A byte holding
    // 2 gives values[1], which is true, and every nonzero byte reads the same way.
    return values[*static_cast<const uint8_t *>(p_ptr) != 0];
}

template <typename T>
void store(Variant *r_ret, const T &p_value) {
    *VariantInternal::get<T>(r_ret) = p_value;
}

template <typename T>
void bare_store(void *r_ret, const T &p_value) {
    // A bool result is written as exactly one byte holding 0 or 1, mirroring how bare<bool> reads
    // it.
    if constexpr (std::is_same_v<T, bool>) {
        *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0;
    } else {
        *static_cast<T *>(r_ret) = p_value;
    }
}

// An Object operand resolves to its live object; a freed one is null. The
// pointer form reads the slot as it is, a null slot pointer being null.
inline Object *live_object(const Variant *p_value) {
    // The Variant decides when its object counts as freed; this only passes its answer through.
    return p_value->get_validated_object();
}
inline Object *bare_object(const void *p_slot) {
    // The slot holds an Object pointer, and it is read as stored, with no check that the object is
    // still alive.
    return p_slot ? *static_cast<Object *const *>(p_slot) : nullptr;
}

// ---------------------------------------------------------------------------
// Checked forms.

// Gives the result a fresh payload of the type even when it already holds
// it: a packed result must not write into a record other values share.
inline void reinitialize(Variant *r_ret, Variant::Type p_type) {
    // Only payloads that own resources are cleared first, so a plain value such as an int is
    // simply overwritten by initialize.
    if (Variant::release_needed[r_ret->get_type()]) {
        r_ret->_clear_internal();
    }
    // Builds a new, empty payload of the type, so the validated_evaluate that follows writes into
    // storage no other Variant refers to.
    VariantInternal::initialize(r_ret, p_type);
}

// The checked form of every evaluator that cannot fail.
template <typename E>
struct CommonEvaluate {
    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        // The result type is fixed per family at compile time, so the branch below is picked once
        // for each instantiation.
        constexpr Variant::Type type = E::get_result_type();
        // Relies on the enum order: every type from PACKED_BYTE_ARRAY onward is treated as a
        // shared packed record and gets a fresh payload, while earlier types are only retyped.
        if constexpr (type >= Variant::PACKED_BYTE_ARRAY) {
            reinitialize(r_ret, type);
        } else {
            VariantInternal::retype(r_ret, type);
        }
        E::validated_evaluate(&p_left, &p_right, r_ret);
        r_valid = true;
    }
};

// A family computed by one function of the two operand values.
template <typename R, typename A, typename B, typename F>
struct OperatorEvaluatorOf {
    // Maps the C++ result type R to its Variant type tag, which CommonEvaluate uses to prepare the
    // result.
    static constexpr Variant::Type get_result_type() { return VariantTypeOf<R>::value; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // Both operands are read in place and the computed value is stored into a result that must
        // already be of type R.
        store<R>(r_ret, F::compute(operand<A>(p_left), operand<B>(p_right)));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // Same computation on bare slots; a bool result is normalized to one byte by bare_store.
        bare_store<R>(r_ret, F::compute(bare<A>(p_left), bare<B>(p_right)));
    }
};

// ---------------------------------------------------------------------------
// Equality and ordering.

template <typename A, typename B>
bool equal(const A &p_a, const B &p_b) {
    // Falls back to the types' own operator==, so each type's equality rules apply unchanged.
    return p_a == p_b;
}
inline bool equal(const String &p_a, const StringName &p_b) {
    // A String and a StringName are compared by text, after converting the name to a String.
    return p_a == String(p_b);
}
inline bool equal(const StringName &p_a, const String &p_b) {
    return String(p_a) == p_b;
}

// Plain-element packed arrays compare their bytes; the others element by
// element with the element's own exact equality.
template <typename T>
bool equal(const Vector<T> &p_a, const Vector<T> &p_b) {
    // Arrays of different sizes are unequal before any element is read.
    if (p_a.size() != p_b.size()) {
        return false;
    }
    if constexpr (std::is_arithmetic_v<T>) {
        // Arithmetic elements compare by raw bytes, so floats compare by bit pattern: identical
        // NaNs match and 0.0 differs from -0.0. The size test keeps memcmp away from the pointers
        // of empty arrays.
        return p_a.size() == 0 || std::memcmp(p_a.ptr(), p_b.ptr(), p_a.size() * sizeof(T)) == 0;
    } else {
        // Stops at the first element that differs; the != operator is never used, only negated ==.
        for (int i = 0; i < p_a.size(); i++) {
            if (!(p_a[i] == p_b[i])) {
                return false;
            }
        }
        return true;
    }
}

// Interned names order by their records' addresses, not by their text.
inline bool less(const StringName &p_a, const StringName &p_b) {
    // Gives a consistent total order for sorting and lookups, but "b" can sort before "a".
    return p_a.data_unique_pointer() < p_b.data_unique_pointer();
}
template <typename A, typename B>
bool less(const A &p_a, const B &p_b) {
    return p_a < p_b;
}
inline bool less_equal(const StringName &p_a, const StringName &p_b) {
    // Derived from less with its operands swapped, so <= on names uses the same address order.
    return !less(p_b, p_a);
}
template <typename A, typename B>
bool less_equal(const A &p_a, const B &p_b) {
    return p_a <= p_b;
}
inline bool greater_equal(const StringName &p_a, const StringName &p_b) {
    // Likewise derived from less, so >= agrees with < and <= on names.
    return !less(p_a, p_b);
}
template <typename A, typename B>
bool greater_equal(const A &p_a, const B &p_b) {
    return p_a >= p_b;
}

// Each use defines a compute struct m_nameOf<A, B> and a family OperatorEvaluatorm_name with a
// bool result, so one expression drives all three forms.
#define ZY_OP_COMPARISON(m_name, m_expression)                                                                         \
    template <typename A, typename B>                                                                                  \
    struct m_name##Of {                                                                                                \
        static bool compute(const A &p_a, const B &p_b) { return m_expression; }                                       \
    };                                                                                                                 \
    template <typename A, typename B>                                                                                  \
    struct OperatorEvaluator##m_name : OperatorEvaluatorOf<bool, A, B, m_name##Of<A, B>> {};

// Greater is written as less with its operands swapped, so StringName overloads also cover >.
ZY_OP_COMPARISON(Equal, equal(p_a, p_b))
ZY_OP_COMPARISON(NotEqual, !equal(p_a, p_b))
ZY_OP_COMPARISON(Less, less(p_a, p_b))
ZY_OP_COMPARISON(LessEqual, less_equal(p_a, p_b))
ZY_OP_COMPARISON(Greater, less(p_b, p_a))
ZY_OP_COMPARISON(GreaterEqual, greater_equal(p_a, p_b))

#undef ZY_OP_COMPARISON

template <bool VALUE>
struct OperatorEvaluatorConstant {
    // Families for operand pairs whose answer does not depend on the values, such as comparisons
    // between unrelated types.
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *, const Variant *, Variant *r_ret) { store<bool>(r_ret, VALUE); }
    static void ptr_evaluate(const void *, const void *, void *r_ret) { bare_store<bool>(r_ret, VALUE); }
};

// The operands are never read; both forms write the same constant.
struct OperatorEvaluatorAlwaysTrue : OperatorEvaluatorConstant<true> {};
struct OperatorEvaluatorAlwaysFalse : OperatorEvaluatorConstant<false> {};

// Objects compare by the live object each value resolves to; a freed object
// is null. The pointer form compares the slots' pointers as they are.
template <bool EQUAL>
struct OperatorEvaluatorObjectIdentity {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // Compares identity, not content. Two freed objects both resolve to null and so compare
        // equal in this form.
        store<bool>(r_ret, (live_object(p_left) == live_object(p_right)) == EQUAL);
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // Here a freed object is still compared by its stale pointer, so the two forms can
        // disagree on freed objects.
        bare_store<bool>(r_ret, (bare_object(p_left) == bare_object(p_right)) == EQUAL);
    }
};

// Object against Nil: equal when the object side resolves to null.
template <bool EQUAL, bool OBJECT_LEFT>
struct OperatorEvaluatorObjectNilIdentity {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // OBJECT_LEFT picks which operand holds the object; the Nil operand is never read.
        store<bool>(r_ret, (live_object(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL);
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        bare_store<bool>(r_ret, (bare_object(OBJECT_LEFT ? p_left : p_right) == nullptr) == EQUAL);
    }
};

struct OperatorEvaluatorEqualObject : OperatorEvaluatorObjectIdentity<true> {};
struct OperatorEvaluatorNotEqualObject : OperatorEvaluatorObjectIdentity<false> {};
struct OperatorEvaluatorEqualObjectNil : OperatorEvaluatorObjectNilIdentity<true, true> {};
struct OperatorEvaluatorNotEqualObjectNil : OperatorEvaluatorObjectNilIdentity<false, true> {};
struct OperatorEvaluatorEqualNilObject : OperatorEvaluatorObjectNilIdentity<true, false> {};
struct OperatorEvaluatorNotEqualNilObject : OperatorEvaluatorObjectNilIdentity<false, false> {};

// ---------------------------------------------------------------------------
// Arithmetic over numbers and the lanes of the math types.

template <typename T>
struct Lanes {
    using Scalar = void;
    // A count of 0 marks a type with no lanes; has_lanes tests this to choose arithmetic paths.
    static constexpr int count = 0;
};

// Declares a type to be a flat array of m_count scalars. The static_assert rejects any declaration
// whose lanes would leave bytes of the value uncovered.
#define ZY_OP_LANES(m_type, m_scalar, m_count)                                                                         \
    template <>                                                                                                        \
    struct Lanes<m_type> {                                                                                             \
        using Scalar = m_scalar;                                                                                       \
        static constexpr int count = m_count;                                                                          \
    };                                                                                                                 \
    static_assert(sizeof(m_type) == sizeof(m_scalar) * m_count, "Lanes must cover the whole value.");

// Color always has float lanes; the other float types use real_t, whose width the build chooses.
ZY_OP_LANES(Vector2, real_t, 2)
ZY_OP_LANES(Vector3, real_t, 3)
ZY_OP_LANES(Vector4, real_t, 4)
ZY_OP_LANES(Quaternion, real_t, 4)
ZY_OP_LANES(Color, float, 4)
ZY_OP_LANES(Plane, real_t, 4)
ZY_OP_LANES(Transform2D, real_t, 6)
ZY_OP_LANES(Basis, real_t, 9)
ZY_OP_LANES(Transform3D, real_t, 12)
ZY_OP_LANES(Vector2i, int32_t, 2)
ZY_OP_LANES(Vector3i, int32_t, 3)
ZY_OP_LANES(Vector4i, int32_t, 4)

#undef ZY_OP_LANES

template <typename T>
constexpr bool has_lanes = Lanes<T>::count > 0;

// The only two Variant number payloads; an int meeting a float in arithmetic is computed as
// double.
template <typename T>
constexpr bool is_number = std::is_same_v<T, int64_t> || std::is_same_v<T, double>;

template <typename T>
typename Lanes<T>::Scalar *lanes(T &p_value) {
    // Reinterprets the value as its array of lanes; this depends on the layouts checked by the
    // static_assert in ZY_OP_LANES.
    return reinterpret_cast<typename Lanes<T>::Scalar *>(&p_value);
}
template <typename T>
const typename Lanes<T>::Scalar *lanes(const T &p_value) {
    return reinterpret_cast<const typename Lanes<T>::Scalar *>(&p_value);
}

// A Variant number as one lane: an int goes straight to single precision or
// keeps its low 32 bits; a float is rounded to single precision.
template <typename S, typename N>
S number_to_lane(N p_number) {
    // Integer lanes take the number through low_int32; float lanes take a plain conversion to
    // their scalar.
    if constexpr (std::is_same_v<S, int32_t>) {
        return VariantNumbers::low_int32(p_number);
    } else {
        return S(p_number);
    }
}

// The value with the lanes of R: itself, or an integer vector made float.
template <typename R, typename A>
R to_lanes_of(const A &p_value) {
    // An identical type is returned unchanged. Otherwise every lane is converted: Vector2i(3, 4)
    // with R = Vector2 becomes (3.0, 4.0).
    if constexpr (std::is_same_v<R, A>) {
        return p_value;
    } else {
        R result;
        for (int i = 0; i < Lanes<R>::count; i++) {
            lanes(result)[i] = typename Lanes<R>::Scalar(lanes(p_value)[i]);
        }
        return result;
    }
}

// Integer lanes and ints use wrapping arithmetic from VariantNumbers, so overflow has a defined
// result; float lanes use plain IEEE arithmetic.
struct AddLane {
    template <typename T>
    static T apply(T p_a, T p_b) {
        if constexpr (std::is_integral_v<T>) {
            return VariantNumbers::wrapping_add(p_a, p_b);
        } else {
            return p_a + p_b;
        }
    }
};

struct SubLane {
    template <typename T>
    static T apply(T p_a, T p_b) {
        if constexpr (std::is_integral_v<T>) {
            return VariantNumbers::wrapping_sub(p_a, p_b);
        } else {
            return p_a - p_b;
        }
    }
};

struct MulLane {
    template <typename T>
    static T apply(T p_a, T p_b) {
        if constexpr (std::is_integral_v<T>) {
            return VariantNumbers::wrapping_mul(p_a, p_b);
        } else {
            return p_a * p_b;
        }
    }
};

struct DivLane {
    template <typename T>
    static T apply(T p_a, T p_b) {
        if constexpr (std::is_integral_v<T>) {
            // Integer division goes through safe_div; zero divisors are refused earlier only by
            // the checked form of OperatorEvaluatorNonZero.
            return VariantNumbers::safe_div(p_a, p_b);
        } else {
            return p_a / p_b;
        }
    }
};

struct ModLane {
    template <typename T>
    static T apply(T p_a, T p_b) {
        // Both integer and float lanes use safe_mod, unlike the other lane operations, which split
        // by kind.
        return VariantNumbers::safe_mod(p_a, p_b);
    }
};

// left OP right for numbers, same-typed lanes, lanes with a number on either
// side; an int meeting a float is made a double first.
template <typename R, typename A, typename B, typename OP>
struct ArithmeticOf {
    // The branch is chosen per operand pair at compile time: two numbers, two lane types, lanes on
    // the left, or lanes on the right.
    static R compute(const A &p_a, const B &p_b) {
        if constexpr (is_number<A> && is_number<B>) {
            // Both sides are converted to R first, so int 7 + float 0.5 with R = double computes
            // 7.0 + 0.5 = 7.5.
            return OP::apply(R(p_a), R(p_b));
        } else if constexpr (has_lanes<A> && has_lanes<B>) {
            R result;
            // Walks R's lanes and indexes A and B with the same count, so the two operands must
            // share R's lane layout.
            for (int i = 0; i < Lanes<R>::count; i++) {
                lanes(result)[i] = OP::apply(lanes(p_a)[i], lanes(p_b)[i]);
            }
            return result;
        } else if constexpr (has_lanes<A>) {
            using S = typename Lanes<R>::Scalar;
            // The number is converted once and reused for every lane.
            const S s = number_to_lane<S>(p_b);
            // An integer vector is made float here when R is a float vector: Vector2i(3, 4) * 0.5
            // becomes (3.0, 4.0) * 0.5 = (1.5, 2.0).
            R result = to_lanes_of<R>(p_a);
            for (int i = 0; i < Lanes<R>::count; i++) {
                lanes(result)[i] = OP::apply(lanes(result)[i], s);
            }
            return result;
        } else {
            using S = typename Lanes<R>::Scalar;
            // The number is kept as the left operand of OP, so order matters: 10 - Vector2(1, 2)
            // gives (9, 8), not (-9, -8).
            const S s = number_to_lane<S>(p_a);
            R result = to_lanes_of<R>(p_b);
            for (int i = 0; i < Lanes<R>::count; i++) {
                // Each lane is computed as scalar OP lane, keeping the number on the left.
                lanes(result)[i] = OP::apply(s, lanes(result)[i]);
            }
            return result;
        }
    }
};

template <typename R, typename A, typename B>
struct OperatorEvaluatorAdd : OperatorEvaluatorOf<R, A, B, ArithmeticOf<R, A, B, AddLane>> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorSub : OperatorEvaluatorOf<R, A, B, ArithmeticOf<R, A, B, SubLane>> {};

// Products: the same-typed quaternion, transform, basis and projection
// products compose; everything else multiplies lane by lane.
template <typename R, typename A, typename B>
struct ProductOf {
    static R compute(const A &p_a, const B &p_b) {
        // The same-typed products compose through VariantOpMath rather than multiplying each lane,
        // since these products mix lanes.
        if constexpr (std::is_same_v<A, B> && std::is_same_v<A, Quaternion>) {
            return VariantOpMath::quaternion_product(p_a, p_b);
        } else if constexpr (std::is_same_v<A, B> && std::is_same_v<A, Transform2D>) {
            return VariantOpMath::transform2d_product(p_a, p_b);
        } else if constexpr (std::is_same_v<A, B> && std::is_same_v<A, Basis>) {
            return VariantOpMath::basis_product(p_a, p_b);
        } else if constexpr (std::is_same_v<A, B> && std::is_same_v<A, Transform3D>) {
            return VariantOpMath::transform3d_product(p_a, p_b);
        } else if constexpr (std::is_same_v<A, B> && std::is_same_v<A, Projection>) {
            return VariantOpMath::projection_product(p_a, p_b);
        } else {
            // Covers lane types times numbers and same-typed lane types such as Vector2 * Vector2,
            // which multiply lane by lane: (2, 3) * (4, 5) = (8, 15).
            return ArithmeticOf<R, A, B, MulLane>::compute(p_a, p_b);
        }
    }
};

template <typename R, typename A, typename B>
struct OperatorEvaluatorMul : OperatorEvaluatorOf<R, A, B, ProductOf<R, A, B>> {};

// A quaternion divided by a number is scaled by the single-precision
// reciprocal; everything else divides lane by lane.
template <typename R, typename A, typename B>
struct QuotientOf {
    static R compute(const A &p_a, const B &p_b) {
        if constexpr (std::is_same_v<A, Quaternion> && is_number<B>) {
            // The reciprocal is computed once and multiplied into each lane, so quaternion / 2
            // scales all four lanes by 0.5.
            const real_t reciprocal = 1.0f / real_t(p_b);
            Quaternion result = p_a;
            // Runs over exactly four lanes, matching the Lanes<Quaternion> count.
            for (int i = 0; i < 4; i++) {
                lanes(result)[i] *= reciprocal;
            }
            return result;
        } else {
            return ArithmeticOf<R, A, B, DivLane>::compute(p_a, p_b);
        }
    }
};

template <typename R, typename A, typename B>
struct OperatorEvaluatorDiv : OperatorEvaluatorOf<R, A, B, QuotientOf<R, A, B>> {};

// Integer division and remainder: the checked form refuses a zero divisor and
// leaves the message as the result; the other forms divide without looking.
template <typename T>
bool is_zero_divisor(const T &p_value) {
    // Any zero lane counts: Vector2i(3, 0) as a divisor is refused even though one lane is
    // nonzero.
    if constexpr (has_lanes<T>) {
        for (int i = 0; i < Lanes<T>::count; i++) {
            if (lanes(p_value)[i] == 0) {
                return true;
            }
        }
        return false;
    } else {
        // A plain number is a zero divisor only when it equals 0.
        return p_value == 0;
    }
}

template <typename R, typename A, typename B, typename F, const char *MESSAGE>
struct OperatorEvaluatorNonZero : OperatorEvaluatorOf<R, A, B, F> {
    // The divisor is read before the left operand, and nothing is computed when it is refused.
    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        const B &divisor = operand<B>(&p_right);
        // On a zero divisor the result becomes the error string instead of a number, and the
        // caller must check r_valid before using it.
        if (is_zero_divisor(divisor)) {
            *r_ret = String(MESSAGE);
            r_valid = false;
            return;
        }
        *r_ret = Variant(F::compute(operand<A>(&p_left), divisor));
        r_valid = true;
    }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // A vector by a vector of its type retypes its result itself.
        if constexpr (std::is_same_v<A, B> && has_lanes<A>) {
            VariantInternal::retype(r_ret, VariantTypeOf<R>::value);
        }
        // Computes and stores without checking the divisor; callers of this form must have
        // excluded a zero divisor.
        OperatorEvaluatorOf<R, A, B, F>::validated_evaluate(p_left, p_right, r_ret);
    }
};

// Declared with external linkage so these arrays can serve as non-type template arguments of
// OperatorEvaluatorNonZero.
extern const char division_by_zero_message[];
extern const char modulo_by_zero_message[];

template <typename R, typename A, typename B>
struct OperatorEvaluatorDivNZ
    : OperatorEvaluatorNonZero<R, A, B, ArithmeticOf<R, A, B, DivLane>, division_by_zero_message> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorModNZ
    : OperatorEvaluatorNonZero<R, A, B, ArithmeticOf<R, A, B, ModLane>, modulo_by_zero_message> {};

// ---------------------------------------------------------------------------
// Transforms applied (transform on the left) and applied backwards.

template <typename R, typename A, typename B>
struct TransformOf;

#define ZY_OP_TRANSFORM(m_result, m_left, m_right, m_expression)                                                       \
    template <>                                                                                                        \
    struct TransformOf<m_result, m_left, m_right> {                                                                    \
        static m_result compute(const m_left &p_a, const m_right &p_b) { return m_expression; }                        \
    };

// Each specialization maps one (result, left, right) triple to one VariantOpMath call. Where the
// transform is on the right, the arguments are swapped so the transform comes first and the
// inverse form is used: Vector2 * Transform2D calls transform2d_xform_inv(transform, vector). A
// Vector3 times a Quaternion rotates by the quaternion with x, y, z negated and w kept.
ZY_OP_TRANSFORM(Vector2, Transform2D, Vector2, VariantOpMath::transform2d_xform(p_a, p_b))
ZY_OP_TRANSFORM(Rect2, Transform2D, Rect2, VariantOpMath::transform2d_xform_rect(p_a, p_b))
ZY_OP_TRANSFORM(Vector3, Transform3D, Vector3, VariantOpMath::transform3d_xform(p_a, p_b))
ZY_OP_TRANSFORM(Plane, Transform3D, Plane, VariantOpMath::transform3d_xform_plane(p_a, p_b))
ZY_OP_TRANSFORM(::AABB, Transform3D, ::AABB, VariantOpMath::transform3d_xform_aabb(p_a, p_b))
ZY_OP_TRANSFORM(Vector3, Basis, Vector3, VariantOpMath::basis_xform(p_a, p_b))
ZY_OP_TRANSFORM(Vector3, Quaternion, Vector3, VariantOpMath::quaternion_rotate(p_a, p_b))
ZY_OP_TRANSFORM(Vector4, Projection, Vector4, VariantOpMath::projection_xform(p_a, p_b))
ZY_OP_TRANSFORM(Vector2, Vector2, Transform2D, VariantOpMath::transform2d_xform_inv(p_b, p_a))
ZY_OP_TRANSFORM(Rect2, Rect2, Transform2D, VariantOpMath::transform2d_xform_inv_rect(p_b, p_a))
ZY_OP_TRANSFORM(Vector3, Vector3, Transform3D, VariantOpMath::transform3d_xform_inv(p_b, p_a))
ZY_OP_TRANSFORM(Plane, Plane, Transform3D, VariantOpMath::transform3d_xform_inv_plane(p_b, p_a))
ZY_OP_TRANSFORM(::AABB, ::AABB, Transform3D, VariantOpMath::transform3d_xform_inv_aabb(p_b, p_a))
ZY_OP_TRANSFORM(Vector3, Vector3, Basis, VariantOpMath::basis_xform_inv(p_b, p_a))
ZY_OP_TRANSFORM(Vector3, Vector3, Quaternion,
                VariantOpMath::quaternion_rotate(Quaternion(-p_b.x, -p_b.y, -p_b.z, p_b.w), p_a))
ZY_OP_TRANSFORM(Vector4, Vector4, Projection, VariantOpMath::projection_xform_inv(p_b, p_a))

#undef ZY_OP_TRANSFORM

// Packed arrays map every element into a new buffer of their own.
template <typename E, typename A, typename B>
struct TransformOf<Vector<E>, A, B> {
    static Vector<E> compute(const A &p_a, const B &p_b) {
        // Overload resolution on the operand types picks whichever side is the packed array.
        const Vector<E> &source = array_of(p_a, p_b);
        Vector<E> result;
        const int count = source.size();
        // An empty source returns an empty array without allocating; a failed resize also returns
        // the result as it stands, with no elements mapped.
        if (count == 0 || result.resize(count) != OK) {
            return result;
        }
        const E *from = source.ptr();
        E *to = result.ptrw();
        for (int i = 0; i < count; i++) {
            // The transform is applied once per element through the single-value specialization,
            // keeping the operand order of the original operation.
            to[i] = map(p_a, p_b, from[i]);
        }
        return result;
    }

private:
    // One overload matches for each array position, so an array on the left and a transform on the
    // right selects the first.
    static const Vector<E> &array_of(const Vector<E> &p_array, const B &) { return p_array; }
    static const Vector<E> &array_of(const A &, const Vector<E> &p_array) { return p_array; }
    // For an array on the left, each element is also on the left, which selects a backwards
    // single-value transform such as Vector2 * Transform2D.
    static E map(const Vector<E> &, const B &p_transform, const E &p_element) {
        return TransformOf<E, E, B>::compute(p_element, p_transform);
    }
    static E map(const A &p_transform, const Vector<E> &, const E &p_element) {
        return TransformOf<E, A, E>::compute(p_transform, p_element);
    }
};

// XForm and XFormInv share one computation; the direction is fixed by which TransformOf
// specialization the operand order selects.
template <typename R, typename A, typename B>
struct OperatorEvaluatorXForm : OperatorEvaluatorOf<R, A, B, TransformOf<R, A, B>> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorXFormInv : OperatorEvaluatorOf<R, A, B, TransformOf<R, A, B>> {};

// ---------------------------------------------------------------------------
// Unary arithmetic, power, bits and shifts. Unary operators ignore the right
// operand.

template <typename T>
struct NegationOf {
    // The second parameter is ignored; it exists so that the signature matches the binary compute
    // functions.
    static T compute(const T &p_value, const T &) {
        if constexpr (std::is_same_v<T, int64_t>) {
            return VariantNumbers::wrapping_neg(p_value);
        } else if constexpr (std::is_same_v<T, double>) {
            return -p_value;
        } else if constexpr (std::is_same_v<T, Color>) {
            // The complement, not a sign change.
            return Color(1.0f - p_value.r, 1.0f - p_value.g, 1.0f - p_value.b, 1.0f - p_value.a);
        } else {
            // Lane types negate each lane; integer lanes wrap, so negating INT32_MIN gives
            // INT32_MIN again.
            T result;
            for (int i = 0; i < Lanes<T>::count; i++) {
                if constexpr (std::is_integral_v<typename Lanes<T>::Scalar>) {
                    lanes(result)[i] = VariantNumbers::wrapping_neg(lanes(p_value)[i]);
                } else {
                    lanes(result)[i] = -lanes(p_value)[i];
                }
            }
            return result;
        }
    }
};

template <typename R, typename A>
struct OperatorEvaluatorNeg {
    static constexpr Variant::Type get_result_type() { return VariantTypeOf<R>::value; }
    static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
        // The left operand is passed twice only to fill the unused second parameter.
        store<R>(r_ret, NegationOf<A>::compute(operand<A>(p_left), operand<A>(p_left)));
    }
    static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
        bare_store<R>(r_ret, NegationOf<A>::compute(bare<A>(p_left), bare<A>(p_left)));
    }
};

template <typename R, typename A>
struct OperatorEvaluatorPos {
    static constexpr Variant::Type get_result_type() { return VariantTypeOf<R>::value; }
    static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
        // Unary plus copies the value unchanged.
        store<R>(r_ret, operand<A>(p_left));
    }
    static void ptr_evaluate(const void *p_left, const void *, void *r_ret) { bare_store<R>(r_ret, bare<A>(p_left)); }
};

template <typename R, typename A, typename B>
struct PowerOf {
    static R compute(const A &p_a, const B &p_b) {
        // Both operands go through double, so int powers above 2^53 lose precision: 2 ** 10
        // computes 1024.0 and then becomes 1024.
        const double value = std::pow(double(p_a), double(p_b));
        if constexpr (std::is_same_v<R, int64_t>) {
            // An int result is converted back from the double through float_to_int64.
            return VariantNumbers::float_to_int64(value);
        } else {
            return value;
        }
    }
};

template <typename R, typename A, typename B>
struct OperatorEvaluatorPow : OperatorEvaluatorOf<R, A, B, PowerOf<R, A, B>> {};

// Each use defines an int64_t-only compute struct for the bit operators.
#define ZY_OP_INT_BITS(m_name, m_expression)                                                                           \
    struct m_name##Of {                                                                                                \
        static int64_t compute(const int64_t &p_a, const int64_t &p_b) { return m_expression; }                        \
    };

// The count is taken modulo 64; the right shift keeps the sign.
ZY_OP_INT_BITS(ShiftLeft, int64_t(uint64_t(p_a) << (uint64_t(p_b) & 63)))
ZY_OP_INT_BITS(ShiftRight, p_a >> (uint64_t(p_b) & 63))
ZY_OP_INT_BITS(BitAnd, p_a &p_b)
ZY_OP_INT_BITS(BitOr, p_a | p_b)
ZY_OP_INT_BITS(BitXor, p_a ^ p_b)
ZY_OP_INT_BITS(BitNeg, ~p_a)

#undef ZY_OP_INT_BITS

// Shifts keep a checked form of their own, which always succeeds.
template <typename F>
struct OperatorEvaluatorShift : OperatorEvaluatorOf<int64_t, int64_t, int64_t, F> {
    // Assigning a new Variant sets the result to int, so the result need not be prepared as
    // CommonEvaluate would do.
    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        *r_ret = Variant(F::compute(operand<int64_t>(&p_left), operand<int64_t>(&p_right)));
        r_valid = true;
    }
};

// R, A and B are ignored; shifts and bit operators always work on two int64_t values. With the
// count masked by 63, 1 << 65 shifts by 1 and gives 2, and the left shift is done on uint64_t, so
// bits shifted past the top are dropped.
template <typename R, typename A, typename B>
struct OperatorEvaluatorShiftLeft : OperatorEvaluatorShift<ShiftLeftOf> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorShiftRight : OperatorEvaluatorShift<ShiftRightOf> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorBitAnd : OperatorEvaluatorOf<int64_t, int64_t, int64_t, BitAndOf> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorBitOr : OperatorEvaluatorOf<int64_t, int64_t, int64_t, BitOrOf> {};
template <typename R, typename A, typename B>
struct OperatorEvaluatorBitXor : OperatorEvaluatorOf<int64_t, int64_t, int64_t, BitXorOf> {};

template <typename R, typename A>
struct OperatorEvaluatorBitNeg {
    // The right operand is never read; the result is always an int.
    static constexpr Variant::Type get_result_type() { return Variant::INT; }
    static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
        store<int64_t>(r_ret, ~operand<int64_t>(p_left));
    }
    static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
        bare_store<int64_t>(r_ret, ~bare<int64_t>(p_left));
    }
};

// ---------------------------------------------------------------------------
// Logic. Each operand is reduced to its truth value; both are always read.

struct TruthNil {
    // Nil is always false in every logic operator.
    static bool of(const Variant *) { return false; }
    static bool of_bare(const void *) { return false; }
};
struct TruthBool {
    static bool of(const Variant *p_value) { return operand<bool>(p_value); }
    static bool of_bare(const void *p_ptr) { return bare<bool>(p_ptr); }
};
struct TruthInt {
    static bool of(const Variant *p_value) { return operand<int64_t>(p_value) != 0; }
    static bool of_bare(const void *p_ptr) { return bare<int64_t>(p_ptr) != 0; }
};
struct TruthFloat {
    // A NaN is true: it is not equal to 0.0.
    static bool of(const Variant *p_value) { return operand<double>(p_value) != 0.0; }
    static bool of_bare(const void *p_ptr) { return bare<double>(p_ptr) != 0.0; }
};
struct TruthObject {
    // An object is true only while it resolves to a live object; a freed object is false in this
    // form but, for a stale slot, true in of_bare.
    static bool of(const Variant *p_value) { return live_object(p_value) != nullptr; }
    static bool of_bare(const void *p_ptr) { return bare_object(p_ptr) != nullptr; }
};

struct LogicAnd {
    static bool combine(bool p_a, bool p_b) { return p_a && p_b; }
};
struct LogicOr {
    static bool combine(bool p_a, bool p_b) { return p_a || p_b; }
};
struct LogicXor {
    static bool combine(bool p_a, bool p_b) { return p_a != p_b; }
};

template <typename LEFT, typename RIGHT, typename OP>
struct OperatorEvaluatorLogic {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // Both truth values are computed before combining, so neither side is skipped: false and X
        // still evaluates X's truth.
        const bool left = LEFT::of(p_left);
        const bool right = RIGHT::of(p_right);
        store<bool>(r_ret, OP::combine(left, right));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        const bool left = LEFT::of_bare(p_left);
        const bool right = RIGHT::of_bare(p_right);
        bare_store<bool>(r_ret, OP::combine(left, right));
    }
};

// One named family per operand pair and operator, e.g. OperatorEvaluatorBoolXIntAnd.
#define ZY_OP_LOGIC_PAIR(m_left, m_right)                                                                              \
    struct OperatorEvaluator##m_left##X##m_right##And                                                                  \
        : OperatorEvaluatorLogic<Truth##m_left, Truth##m_right, LogicAnd> {};                                          \
    struct OperatorEvaluator##m_left##X##m_right##Or                                                                   \
        : OperatorEvaluatorLogic<Truth##m_left, Truth##m_right, LogicOr> {};                                           \
    struct OperatorEvaluator##m_left##X##m_right##Xor                                                                  \
        : OperatorEvaluatorLogic<Truth##m_left, Truth##m_right, LogicXor> {};

#define ZY_OP_LOGIC_ROW(m_left)                                                                                        \
    ZY_OP_LOGIC_PAIR(m_left, Bool)                                                                                     \
    ZY_OP_LOGIC_PAIR(m_left, Int)                                                                                      \
    ZY_OP_LOGIC_PAIR(m_left, Float)                                                                                    \
    ZY_OP_LOGIC_PAIR(m_left, Object)

// Each row gives left Nil, Bool, Int, Float or Object against right Bool, Int, Float or Object;
// the four pairs below add Nil on the right. That makes 24 pairs and 72 families, with no family
// for Nil against Nil.
ZY_OP_LOGIC_ROW(Nil)
ZY_OP_LOGIC_ROW(Bool)
ZY_OP_LOGIC_ROW(Int)
ZY_OP_LOGIC_ROW(Float)
ZY_OP_LOGIC_ROW(Object)
ZY_OP_LOGIC_PAIR(Bool, Nil)
ZY_OP_LOGIC_PAIR(Int, Nil)
ZY_OP_LOGIC_PAIR(Float, Nil)
ZY_OP_LOGIC_PAIR(Object, Nil)

#undef ZY_OP_LOGIC_ROW
#undef ZY_OP_LOGIC_PAIR

template <typename TRUTH>
struct OperatorEvaluatorNotOf {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
        // not inverts the operand's truth, so not 0.0 is true and not NaN is false.
        store<bool>(r_ret, !TRUTH::of(p_left));
    }
    static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
        bare_store<bool>(r_ret, !TRUTH::of_bare(p_left));
    }
};

struct OperatorEvaluatorNotBool : OperatorEvaluatorNotOf<TruthBool> {};
struct OperatorEvaluatorNotInt : OperatorEvaluatorNotOf<TruthInt> {};
struct OperatorEvaluatorNotFloat : OperatorEvaluatorNotOf<TruthFloat> {};
struct OperatorEvaluatorNotObject : OperatorEvaluatorNotOf<TruthObject> {};

// True when the value is its type's default, compared exactly; a packed array
// when it is empty.
template <typename T>
bool is_default_value(const T &p_value) {
    // Relies on the enum order, as in CommonEvaluate: types from PACKED_BYTE_ARRAY onward are
    // tested only for emptiness.
    if constexpr (VariantTypeOf<T>::value >= Variant::PACKED_BYTE_ARRAY) {
        return p_value.is_empty();
    } else {
        // Every other type is passed to variant_value_is_zero, which decides what counts as zero
        // for it.
        return variant_value_is_zero(p_value);
    }
}

template <typename T>
struct OperatorEvaluatorNot {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *, Variant *r_ret) {
        // not value is true exactly when the value is its type's default, so not Vector2(0, 0) is
        // true.
        store<bool>(r_ret, is_default_value(operand<T>(p_left)));
    }
    static void ptr_evaluate(const void *p_left, const void *, void *r_ret) {
        bare_store<bool>(r_ret, is_default_value(bare<T>(p_left)));
    }
};

// ---------------------------------------------------------------------------
// Text, array and packed-array concatenation.

template <typename T>
String text_of(const T &p_value) {
    // A String is returned as is; other text types such as StringName are converted through the
    // String constructor.
    if constexpr (std::is_same_v<T, String>) {
        return p_value;
    } else {
        return String(p_value);
    }
}

template <typename A, typename B>
struct ConcatenationOf {
    // Both sides become Strings before joining, so a String plus a StringName yields a String.
    static String compute(const A &p_a, const B &p_b) { return text_of(p_a) + text_of(p_b); }
};

template <typename A, typename B>
struct OperatorEvaluatorStringConcat : OperatorEvaluatorOf<String, A, B, ConcatenationOf<A, B>> {};

// A new, writable array of the left's elements then the right's; typed only
// when both sides share one element typing.
struct ArrayConcatenation {
    static Array compute(const Array &p_a, const Array &p_b) {
        Array result;
        // A typed left array and a right array of the same typing give a typed result; in every
        // other case, including a typed left with an untyped right, the result is untyped.
        if (p_a.is_typed() && p_a.is_same_typed(p_b)) {
            result.set_typed(p_a.get_typed_builtin(), p_a.get_typed_class_name(), p_a.get_typed_script());
        }
        const int left_count = p_a.size();
        const int right_count = p_b.size();
        // Sized once to the combined count, then filled by index; an empty pair of operands gives
        // an empty array.
        result.resize(left_count + right_count);
        const Span<Variant> left = p_a.span();
        const Span<Variant> right = p_b.span();
        for (int i = 0; i < left_count; i++) {
            // Elements are assigned one by one into the new array, so later changes to the result
            // do not reach either operand array.
            result[i] = left[i];
        }
        for (int i = 0; i < right_count; i++) {
            result[left_count + i] = right[i];
        }
        return result;
    }
};

struct OperatorEvaluatorAddArray : OperatorEvaluatorOf<Array, Array, Array, ArrayConcatenation> {};

template <typename E>
struct PackedConcatenation {
    // An empty right side leaves the result sharing the left's buffer.
    static Vector<E> compute(const Vector<E> &p_a, const Vector<E> &p_b) {
        // Starts from a copy of the left array and appends the right's elements, so the left
        // operand itself is not changed.
        Vector<E> result = p_a;
        result.append_array(p_b);
        return result;
    }
};

template <typename E>
struct OperatorEvaluatorAppendArray : OperatorEvaluatorOf<Vector<E>, Vector<E>, Vector<E>, PackedConcatenation<E>> {};

// ---------------------------------------------------------------------------
// String formatting: the left text formats the right operand's values.

template <typename L, typename R>
struct OperatorEvaluatorStringFormat {
    static constexpr Variant::Type get_result_type() { return Variant::STRING; }

    // An Array is the argument list itself; any other value is one argument.
    static String format(const String &p_format, const Variant &p_right, bool *r_error) {
        // Chosen at compile time from R: an Array passes its elements, an Object passes its live
        // object, and anything else is wrapped as a one-element argument list.
        if constexpr (std::is_same_v<R, Array>) {
            return p_format.sprintf(operand<Array>(&p_right).span(), r_error);
        } else if constexpr (std::is_same_v<R, Object>) {
            // The object is resolved before formatting, so a freed object is formatted as it
            // resolves, not through its stale pointer.
            const Array arguments = {Variant(live_object(&p_right))};
            return p_format.sprintf(arguments.span(), r_error);
        } else {
            const Array arguments = {p_right};
            return p_format.sprintf(arguments.span(), r_error);
        }
    }
    // The bare form reports no errors: it passes nullptr for the error flag, and a failure is not
    // signalled to the caller.
    static String format_bare(const String &p_format, const void *p_right) {
        if constexpr (std::is_same_v<R, Array>) {
            return p_format.sprintf(bare<Array>(p_right).span(), nullptr);
        } else if constexpr (std::is_same_v<R, Object>) {
            const Array arguments = {Variant(bare_object(p_right))};
            return p_format.sprintf(arguments.span(), nullptr);
        } else if constexpr (std::is_same_v<R, void>) {
            // A Nil right operand has no slot to read, so one Nil argument is passed.
            const Array arguments = {Variant()};
            return p_format.sprintf(arguments.span(), nullptr);
        } else {
            const Array arguments = {Variant(bare<R>(p_right))};
            return p_format.sprintf(arguments.span(), nullptr);
        }
    }

    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        bool error = false;
        // L may be String or another text type; text_of turns it into the format string.
        String text = format(text_of(operand<L>(&p_left)), p_right, &error);
        *r_ret = std::move(text);
        // On an error the formatted text is still stored and r_valid is cleared, so the caller can
        // report the string as the error.
        r_valid = !error;
    }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        const String format_text = text_of(operand<L>(p_left));
        bool error = false;
        String text = format(format_text, *p_right, &error);
        // On an error the result keeps the unformatted left text, and the formatting output is
        // only placed in the logged message; ERR_FAIL_MSG then returns.
        if (error) {
            store<String>(r_ret, format_text);
            ERR_FAIL_MSG(vformat("String formatting error: %s.", text));
        }
        store<String>(r_ret, text);
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // The left text is converted and formatted in one step; the result slot must hold a
        // String.
        bare_store<String>(r_ret, format_bare(text_of(bare<L>(p_left)), p_right));
    }
};

// ---------------------------------------------------------------------------
// Membership: the left value sought in the right container.

// Whether the text holds the sought text at some position; an empty sought
// text is never found.
inline bool text_contains(const String &p_text, const String &p_sought) {
    // Uses String::find, which returns -1 when the text is absent: "b" in "abc" finds index 1 and
    // is true, and "" in "abc" is false.
    return !p_sought.is_empty() && p_text.find(p_sought) != -1;
}

template <typename A, typename B>
struct InStringFindOf {
    // The operands are swapped for the search: the left is sought and the right is searched.
    static bool compute(const A &p_a, const B &p_b) { return text_contains(text_of(p_b), text_of(p_a)); }
};

template <typename A, typename B>
struct OperatorEvaluatorInStringFind : OperatorEvaluatorOf<bool, A, B, InStringFindOf<A, B>> {};

template <typename T>
Variant sought_value(const T &p_value) {
    // void stands for a Nil operand, which has no value to wrap.
    if constexpr (std::is_same_v<T, void>) {
        return Variant();
    } else {
        return Variant(p_value);
    }
}

template <typename T>
struct OperatorEvaluatorInDictionaryHas {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // The left Variant is passed as it is, so the dictionary's own key matching decides the
        // result.
        store<bool>(r_ret, operand<Dictionary>(p_right).has(*p_left));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // The bare value is wrapped in a new Variant before the lookup.
        bare_store<bool>(r_ret, bare<Dictionary>(p_right).has(Variant(bare<T>(p_left))));
    }
};

struct OperatorEvaluatorInDictionaryHasNil {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *, const Variant *p_right, Variant *r_ret) {
        // Looks up a Nil key; the left operand is never read.
        store<bool>(r_ret, operand<Dictionary>(p_right).has(Variant()));
    }
    static void ptr_evaluate(const void *, const void *p_right, void *r_ret) {
        bare_store<bool>(r_ret, bare<Dictionary>(p_right).has(Variant()));
    }
};

struct OperatorEvaluatorInDictionaryHasObject {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        // The Variant is passed as it is, so it keeps whatever object state it holds.
        store<bool>(r_ret, operand<Dictionary>(p_right).has(*p_left));
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // The stored pointer is wrapped in a Variant before the lookup.
        bare_store<bool>(r_ret, bare<Dictionary>(p_right).has(Variant(bare_object(p_left))));
    }
};

// The left value converted once to a packed array's element type.
template <typename E, typename T>
E to_element(const T &p_value) {
    if constexpr (std::is_same_v<E, uint8_t>) {
        if constexpr (std::is_same_v<T, double>) {
            // A float reaches a byte through float_to_int32 and then a truncating cast to uint8_t.
            return uint8_t(VariantNumbers::float_to_int32(p_value));
        } else {
            // The cast keeps only the low 8 bits: int 257 becomes 1, so 257 is found in a byte
            // array containing 1.
            return uint8_t(p_value);
        }
    } else if constexpr (std::is_same_v<E, int32_t>) {
        if constexpr (std::is_same_v<T, double>) {
            return VariantNumbers::float_to_int32(p_value);
        } else {
            // An int is reduced to the element type through low_int32 rather than through a plain
            // cast.
            return VariantNumbers::low_int32(p_value);
        }
    } else if constexpr (std::is_same_v<E, int64_t>) {
        if constexpr (std::is_same_v<T, double>) {
            return VariantNumbers::float_to_int64(p_value);
        } else {
            return p_value;
        }
    } else if constexpr (std::is_same_v<E, String>) {
        return text_of(p_value);
    } else {
        return E(p_value);
    }
}

// Packed elements compare exactly: no NaN matches, 0.0 matches -0.0.
template <typename E>
bool packed_contains(const Vector<E> &p_array, const E &p_value) {
    // A linear scan that stops at the first match; an empty array returns false without reading
    // any element.
    const E *elements = p_array.ptr();
    for (int i = 0; i < p_array.size(); i++) {
        if (elements[i] == p_value) {
            return true;
        }
    }
    return false;
}

template <typename T, typename C>
struct OperatorEvaluatorInArrayFind {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static bool contains(const T &p_value, const C &p_container) {
        if constexpr (std::is_same_v<C, Array>) {
            // An Array is searched with the value wrapped as a Variant, using the Array's own
            // find.
            return p_container.find(Variant(p_value)) != -1;
        } else {
            using E = std::remove_cv_t<std::remove_reference_t<decltype(*p_container.ptr())>>;
            // The element type is taken from the container's ptr(), and the value is converted
            // once before the scan, not once per element.
            return packed_contains<E>(p_container, to_element<E>(p_value));
        }
    }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        if constexpr (std::is_same_v<C, Array>) {
            // The validated form passes the left Variant straight to find, with no rewrapping.
            store<bool>(r_ret, operand<Array>(p_right).find(*p_left) != -1);
        } else {
            store<bool>(r_ret, contains(operand<T>(p_left), operand<C>(p_right)));
        }
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // The bare form wraps or converts the value through contains, just as the packed branch
        // does.
        bare_store<bool>(r_ret, contains(bare<T>(p_left), bare<C>(p_right)));
    }
};

struct OperatorEvaluatorInArrayFindNil {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *, const Variant *p_right, Variant *r_ret) {
        // Searches for a Nil element; the left operand is never read.
        store<bool>(r_ret, operand<Array>(p_right).find(Variant()) != -1);
    }
    static void ptr_evaluate(const void *, const void *p_right, void *r_ret) {
        bare_store<bool>(r_ret, bare<Array>(p_right).find(Variant()) != -1);
    }
};

struct OperatorEvaluatorInArrayFindObject {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        store<bool>(r_ret, operand<Array>(p_right).find(*p_left) != -1);
    }
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        // The stored object pointer is wrapped in a Variant and then searched for.
        bare_store<bool>(r_ret, bare<Array>(p_right).find(Variant(bare_object(p_left))) != -1);
    }
};

// A property name sought in an object: present when the object's getter
// resolves it (its value is read and dropped). A null or freed object is an
// error of the checked and validated forms.
template <typename L>
struct OperatorEvaluatorObjectHasProperty {
    static constexpr Variant::Type get_result_type() { return Variant::BOOL; }

    static bool has_property(const Object *p_object, const L &p_name) {
        bool valid = false;
        // The name is converted to a StringName for the lookup; the value that is read is
        // discarded, and only the valid flag matters.
        p_object->get(StringName(p_name), &valid);
        return valid;
    }
    static void evaluate(const Variant &p_left, const Variant &p_right, Variant *r_ret, bool &r_valid) {
        // The right operand is the object; a null or freed one is refused before any property
        // lookup.
        const Object *object = live_object(&p_right);
        if (object == nullptr) {
            *r_ret = String("Invalid base object for 'in'");
            r_valid = false;
            return;
        }
        *r_ret = has_property(object, operand<L>(&p_left));
        r_valid = true;
    }
    static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
        const Object *object = live_object(p_right);
        if (object == nullptr) {
            // False is stored before ERR_FAIL_MSG returns, so the result is still a bool after the
            // error.
            store<bool>(r_ret, false);
            ERR_FAIL_MSG("Invalid base object for 'in'.");
        }
        store<bool>(r_ret, has_property(object, operand<L>(p_left)));
    }
    // The slot is trusted as native callers pass it; a null object has nothing.
    static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
        const Object *object = bare_object(p_right);
        // The && skips the lookup when the slot is null, so a null object gives false here with no
        // error.
        bare_store<bool>(r_ret, object != nullptr && has_property(object, bare<L>(p_left)));
    }
};

// Two named families so that String and StringName property names each have their own table entry.
struct OperatorEvaluatorObjectHasPropertyString : OperatorEvaluatorObjectHasProperty<String> {};
struct OperatorEvaluatorObjectHasPropertyStringName : OperatorEvaluatorObjectHasProperty<StringName> {};

} // namespace variant_op
