/*
 * Implements the script-facing utility functions over Variant: scalar math, rounding and snapping,
 * interpolation, wrapping and bounds, random numbers, object identity, conversion and
 * serialization, and printing and error reporting. Most double-typed functions hand straight to
 * std or Math. The Variant-typed ones check argument types and report a refusal through
 * Callable::CallError, giving the argument index and the expected type. Helpers in anonymous
 * namespaces hold one rule per operation. utility_round_family applies a float rule and an int
 * rule across every roundable vector type, and utility_truncate gives a fixed answer for values
 * that do not fit an integer.
 */
#include "core/variant/variant_utility.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/rid_alloc.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility_binding.h"
#include "core/variant/variant_writer.h"

#include <cmath>
#include <cstring>
#include <limits>

// --- Scalar math ---------------------------------------------------------------

double VariantUtilityFunctions::sin(double p_x) {
    return std::sin(p_x);
}
double VariantUtilityFunctions::cos(double p_x) {
    return std::cos(p_x);
}
double VariantUtilityFunctions::tan(double p_x) {
    return std::tan(p_x);
}
double VariantUtilityFunctions::sinh(double p_x) {
    return std::sinh(p_x);
}
double VariantUtilityFunctions::cosh(double p_x) {
    return std::cosh(p_x);
}
double VariantUtilityFunctions::tanh(double p_x) {
    return std::tanh(p_x);
}
double VariantUtilityFunctions::asin(double p_x) {
    // Inputs below -1 or above 1 are clamped to minus or plus half of Math::PI and never reach
    // std::asin, so out-of-range input does not produce NaN; NaN input fails both tests and passes
    // through.
    return p_x < -1 ? -Math::PI / 2 : (p_x > 1 ? Math::PI / 2 : std::asin(p_x));
}
double VariantUtilityFunctions::acos(double p_x) {
    return Math::acos(p_x);
}
double VariantUtilityFunctions::atan(double p_x) {
    return std::atan(p_x);
}
double VariantUtilityFunctions::atan2(double p_y, double p_x) {
    return std::atan2(p_y, p_x);
}
double VariantUtilityFunctions::asinh(double p_x) {
    return std::asinh(p_x);
}
double VariantUtilityFunctions::acosh(double p_x) {
    // Any input below 1 returns 0.0 instead of reaching std::acosh; NaN fails the test and passes
    // through to std::acosh.
    return p_x < 1 ? 0.0 : std::acosh(p_x);
}
double VariantUtilityFunctions::atanh(double p_x) {
    // Inputs at or beyond the ends of the open interval (-1, 1) map to signed infinity instead of
    // reaching std::atanh.
    if (p_x <= -1) {
        return -std::numeric_limits<double>::infinity();
    }
    return p_x >= 1 ? std::numeric_limits<double>::infinity() : std::atanh(p_x);
}
double VariantUtilityFunctions::sqrt(double p_x) {
    return std::sqrt(p_x);
}
double VariantUtilityFunctions::fmod(double p_x, double p_y) {
    return std::fmod(p_x, p_y);
}
double VariantUtilityFunctions::fposmod(double p_x, double p_y) {
    return Math::fposmod(p_x, p_y);
}
// The result takes the sign of the divisor; a zero divisor logs an error and returns 0.
int64_t VariantUtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
    ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
    // The one overflowing division has remainder 0.
    int64_t value = p_y == -1 ? 0 : p_x % p_y;
    // C++ % truncates toward zero, so a remainder whose sign differs from the divisor is shifted
    // by one divisor. Example: posmod(-7, 3) gives -7 % 3 = -1, then -1 + 3 = 2; posmod(7, -3)
    // gives 1, then 1 - 3 = -2.
    if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
        value += p_y;
    }
    return value;
}
double VariantUtilityFunctions::pow(double p_base, double p_exp) {
    return std::pow(p_base, p_exp);
}
double VariantUtilityFunctions::log(double p_x) {
    return std::log(p_x);
}
double VariantUtilityFunctions::exp(double p_x) {
    return std::exp(p_x);
}
bool VariantUtilityFunctions::is_nan(double p_x) {
    // NaN is the only value that compares unequal to itself, so this detects it without calling
    // std::isnan.
    return p_x != p_x;
}
bool VariantUtilityFunctions::is_inf(double p_x) {
    return Math::is_inf(p_x);
}
bool VariantUtilityFunctions::is_equal_approx(double p_a, double p_b) {
    return Math::is_equal_approx(p_a, p_b);
}
bool VariantUtilityFunctions::is_zero_approx(double p_x) {
    return Math::is_zero_approx(p_x);
}
bool VariantUtilityFunctions::is_finite(double p_x) {
    return Math::is_finite(p_x);
}
// Both arguments narrow to float before Math::ease, so any double precision beyond float is lost.
double VariantUtilityFunctions::ease(float p_x, float p_curve) {
    return Math::ease(p_x, p_curve);
}
int32_t VariantUtilityFunctions::step_decimals(float p_step) {
    return Math::step_decimals(p_step);
}
double VariantUtilityFunctions::deg_to_rad(double p_deg) {
    return p_deg * 0.017453292519943295;
}
double VariantUtilityFunctions::rad_to_deg(double p_rad) {
    return p_rad * 57.29577951308232;
}
// No guard on p_linear: std::log of zero gives negative infinity and of a negative value NaN, and
// either passes straight through the product.
double VariantUtilityFunctions::linear_to_db(double p_linear) {
    return std::log(p_linear) * 8.685889638065037;
}
double VariantUtilityFunctions::db_to_linear(double p_db) {
    return std::exp(p_db * 0.11512925464970228);
}

// --- Rounding, sign and snapping -----------------------------------------------

namespace {

// Shared refusal text for functions that accept only the types listed in utility_is_roundable; it
// is handed back as the call's result value alongside the CallError.
const char *const utility_roundable_message = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", "
                                              "\"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

// Truncates toward zero; NaN, the infinities and values that do not fit give
// the most negative integer of the width.
template <typename I>
I utility_truncate(double p_value) {
    // limit is the magnitude of the type's minimum, 2147483648 for int32, so 2147483647.9
    // truncates to 2147483647 while 2147483648.0 falls outside; the lower bound -limit - 1 lets
    // -2147483648.7 truncate to the minimum.
    constexpr double limit = -double(std::numeric_limits<I>::min());
    // The test is written negated so NaN, which fails every comparison, lands in the fallback.
    if (!(p_value > -limit - 1.0 && p_value < limit)) {
        return std::numeric_limits<I>::min();
    }
    return I(p_value);
}

// Negates through uint64_t so the most negative value wraps back to itself instead of overflowing:
// abs(-5) computes 0 - 5 modulo 2^64, which reads back as 5, while INT64_MIN stays INT64_MIN.
int64_t utility_abs_int(int64_t p_value) {
    return p_value < 0 ? int64_t(uint64_t(0) - uint64_t(p_value)) : p_value;
}
// Same unsigned negation at 32 bits, used for the components of integer vectors.
int32_t utility_abs_int32(int32_t p_value) {
    return p_value < 0 ? int32_t(uint32_t(0) - uint32_t(p_value)) : p_value;
}

// Zero, negative zero and NaN all give 0.0, since each fails both comparisons.
double utility_sign_float(double p_value) {
    return p_value > 0 ? 1.0 : (p_value < 0 ? -1.0 : 0.0);
}

// Accepted types for floor, ceil, round, abs, sign and snapped; every other type is refused as
// argument 0.
bool utility_is_roundable(Variant::Type p_type) {
    switch (p_type) {
        case Variant::INT:
        case Variant::FLOAT:
        case Variant::VECTOR2:
        case Variant::VECTOR2I:
        case Variant::VECTOR3:
        case Variant::VECTOR3I:
        case Variant::VECTOR4:
        case Variant::VECTOR4I:
            return true;
        default:
            return false;
    }
}

// Fills r_error as an invalid-argument failure for the given index and expected type, and hands
// back p_result so a caller can refuse in one return statement.
Variant utility_refuse(Callable::CallError &r_error, int p_argument, int p_expected, const Variant &p_result) {
    r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
    r_error.argument = p_argument;
    r_error.expected = p_expected;
    return p_result;
}

// One rounding operation over every roundable type: the float rule and the
// int rule, applied per component.
template <typename FloatOp, typename IntOp, typename Int32Op>
Variant utility_round_family(const Variant &p_x, Callable::CallError &r_error, FloatOp p_float, IntOp p_int,
                             Int32Op p_int32) {
    // CALL_OK is set up front and overwritten only by the refusal in the default branch.
    r_error.error = Callable::CallError::CALL_OK;
    // Float-vector components go through double so one double rule serves both scalars and the
    // float-based vectors; each result narrows back to float.
    auto fl = [&](float v) { return float(p_float(double(v))); };
    switch (p_x.get_type()) {
        case Variant::INT:
            // An int input stays an int: floor, ceil and round pass it through unchanged, while
            // abs and sign apply their own int rule.
            return p_int(int64_t(p_x));
        case Variant::FLOAT:
            // A float input gives a float result, so floor(2.7) returns 2.0, not 2.
            return p_float(double(p_x));
        case Variant::VECTOR2: {
            const Vector2 v = p_x;
            return Vector2(fl(v.x), fl(v.y));
        }
        case Variant::VECTOR3: {
            const Vector3 v = p_x;
            return Vector3(fl(v.x), fl(v.y), fl(v.z));
        }
        case Variant::VECTOR4: {
            const Vector4 v = p_x;
            return Vector4(fl(v.x), fl(v.y), fl(v.z), fl(v.w));
        }
        case Variant::VECTOR2I: {
            // Integer-vector components use the 32-bit rule, matching the int32_t components of
            // Vector2i, Vector3i and Vector4i.
            const Vector2i v = p_x;
            return Vector2i(p_int32(v.x), p_int32(v.y));
        }
        case Variant::VECTOR3I: {
            const Vector3i v = p_x;
            return Vector3i(p_int32(v.x), p_int32(v.y), p_int32(v.z));
        }
        case Variant::VECTOR4I: {
            const Vector4i v = p_x;
            return Vector4i(p_int32(v.x), p_int32(v.y), p_int32(v.z), p_int32(v.w));
        }
        default:
            // The refusal reports argument 0 with expected type NIL and returns the message as the
            // value.
            return utility_refuse(r_error, 0, Variant::NIL, String(utility_roundable_message));
    }
}

// Identity int rules for floor, ceil and round, where an integer is already whole.
auto utility_keep_int = [](int64_t p_value) { return p_value; };
auto utility_keep_int32 = [](int32_t p_value) { return p_value; };

} // namespace

Variant VariantUtilityFunctions::floor(const Variant &p_x, Callable::CallError &r_error) {
    return utility_round_family(
        p_x, r_error, [](double v) { return std::floor(v); }, utility_keep_int, utility_keep_int32);
}
double VariantUtilityFunctions::floorf(double p_x) {
    return std::floor(p_x);
}
// Floors in double and then converts, so floori(-2.5) is -3, while NaN or a result beyond int64
// range gives INT64_MIN through utility_truncate.
int64_t VariantUtilityFunctions::floori(double p_x) {
    return utility_truncate<int64_t>(std::floor(p_x));
}
Variant VariantUtilityFunctions::ceil(const Variant &p_x, Callable::CallError &r_error) {
    return utility_round_family(
        p_x, r_error, [](double v) { return std::ceil(v); }, utility_keep_int, utility_keep_int32);
}
double VariantUtilityFunctions::ceilf(double p_x) {
    return std::ceil(p_x);
}
int64_t VariantUtilityFunctions::ceili(double p_x) {
    return utility_truncate<int64_t>(std::ceil(p_x));
}
// std::round sends halfway cases away from zero, so round(2.5) is 3.0 and round(-2.5) is -3.0.
Variant VariantUtilityFunctions::round(const Variant &p_x, Callable::CallError &r_error) {
    return utility_round_family(
        p_x, r_error, [](double v) { return std::round(v); }, utility_keep_int, utility_keep_int32);
}
double VariantUtilityFunctions::roundf(double p_x) {
    return std::round(p_x);
}
int64_t VariantUtilityFunctions::roundi(double p_x) {
    return utility_truncate<int64_t>(std::round(p_x));
}
Variant VariantUtilityFunctions::abs(const Variant &p_x, Callable::CallError &r_error) {
    // abs on an int uses utility_abs_int, so abs(INT64_MIN) stays INT64_MIN instead of
    // overflowing.
    return utility_round_family(
        p_x, r_error, [](double v) { return std::fabs(v); }, utility_abs_int, utility_abs_int32);
}
double VariantUtilityFunctions::absf(double p_x) {
    return std::fabs(p_x);
}
int64_t VariantUtilityFunctions::absi(int64_t p_x) {
    return utility_abs_int(p_x);
}
Variant VariantUtilityFunctions::sign(const Variant &p_x, Callable::CallError &r_error) {
    // Float sign goes through utility_sign_float, so NaN gives 0.0; int and int32 components use
    // Math::sign.
    return utility_round_family(
        p_x, r_error, utility_sign_float, [](int64_t v) { return Math::sign(v); },
        [](int32_t v) { return Math::sign(v); });
}
double VariantUtilityFunctions::signf(double p_x) {
    return utility_sign_float(p_x);
}
int64_t VariantUtilityFunctions::signi(int64_t p_x) {
    return Math::sign(p_x);
}

namespace {

// Snaps in double and converts back through utility_truncate, so a snapped component beyond int32
// range becomes INT32_MIN.
int32_t utility_snap_component(int32_t p_value, int32_t p_step) {
    return utility_truncate<int32_t>(Math::snapped(double(p_value), double(p_step)));
}
// Float overload for Vector2, Vector3 and Vector4 components; overload resolution on the component
// type picks this one or the int32 one.
float utility_snap_component(float p_value, float p_step) {
    return float(Math::snapped(double(p_value), double(p_step)));
}

} // namespace

// Snaps p_x by p_step. Scalars accept either numeric step; vectors need a step of exactly the same
// vector type, and each component is snapped by the matching step component.
Variant VariantUtilityFunctions::snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error) {
    const Variant::Type type = p_x.get_type();
    // The value type is checked first, so an unsupported x is reported as argument 0 even when the
    // step is also wrong.
    if (!utility_is_roundable(type)) {
        return utility_refuse(r_error, 0, Variant::NIL, String(utility_roundable_message));
    }
    const Variant::Type step_type = p_step.get_type();
    const bool scalar = type == Variant::INT || type == Variant::FLOAT;
    if (scalar) {
        if (step_type != Variant::INT && step_type != Variant::FLOAT) {
            return utility_refuse(r_error, 1, Variant::NIL, String("Argument \"step\" must be \"int\" or \"float\"."));
        }
        r_error.error = Callable::CallError::CALL_OK;
        // A scalar takes the step's type.
        const double snapped_value = Math::snapped(double(p_x), double(p_step));
        // An int step's result goes through utility_truncate, so a snapped value beyond int64
        // range becomes INT64_MIN; a float step returns the double as is, even for an int x.
        if (step_type == Variant::INT) {
            return utility_truncate<int64_t>(snapped_value);
        }
        return snapped_value;
    }
    // A Vector2 x with a Vector2i step is refused as argument 1, reporting x's type as the
    // expected one.
    if (step_type != type) {
        return utility_refuse(r_error, 1, type, Variant());
    }
    r_error.error = Callable::CallError::CALL_OK;
    switch (type) {
        case Variant::VECTOR2: {
            const Vector2 v = p_x, s = p_step;
            return Vector2(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y));
        }
        case Variant::VECTOR3: {
            const Vector3 v = p_x, s = p_step;
            return Vector3(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y),
                           utility_snap_component(v.z, s.z));
        }
        case Variant::VECTOR4: {
            const Vector4 v = p_x, s = p_step;
            return Vector4(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y),
                           utility_snap_component(v.z, s.z), utility_snap_component(v.w, s.w));
        }
        case Variant::VECTOR2I: {
            const Vector2i v = p_x, s = p_step;
            return Vector2i(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y));
        }
        case Variant::VECTOR3I: {
            const Vector3i v = p_x, s = p_step;
            return Vector3i(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y),
                            utility_snap_component(v.z, s.z));
        }
        // Only Vector4i reaches this branch, since utility_is_roundable and the scalar branch have
        // already filtered out every other type.
        default: {
            const Vector4i v = p_x, s = p_step;
            return Vector4i(utility_snap_component(v.x, s.x), utility_snap_component(v.y, s.y),
                            utility_snap_component(v.z, s.z), utility_snap_component(v.w, s.w));
        }
    }
}
double VariantUtilityFunctions::snappedf(double p_x, double p_step) {
    return Math::snapped(p_x, p_step);
}
// The step becomes double for the snap, and the result passes through utility_truncate, so
// out-of-range results give INT64_MIN.
int64_t VariantUtilityFunctions::snappedi(double p_x, int64_t p_step) {
    return utility_truncate<int64_t>(Math::snapped(p_x, double(p_step)));
}

// --- Interpolation ---------------------------------------------------------------

namespace {

constexpr double utility_full_turn = 6.283185307179586;

// Weights outside 0..1 extrapolate; lerp(2, 6, 0.25) = 4 * 0.25 + 2 = 3.
double utility_lerp(double p_from, double p_to, double p_weight) {
    return (p_to - p_from) * p_weight + p_from;
}
// Float twin used for float-based vectors and colors, so their components are blended in float
// precision.
float utility_lerp32(float p_from, float p_to, float p_weight) {
    return (p_to - p_from) * p_weight + p_from;
}

// Signed shortest turn from p_from to p_to, within a half turn either way. Example: from 0 to
// 4.712 gives difference 4.712; fmod(9.425, full turn) = 3.142, and 3.142 - 4.712 = -1.571, a
// quarter turn backward instead of three quarters forward.
double utility_angle_difference(double p_from, double p_to) {
    const double difference = std::fmod(p_to - p_from, utility_full_turn);
    return std::fmod(difference + difference, utility_full_turn) - difference;
}

// The sample moved by whole turns to lie within a half turn of the reference.
double utility_unwrap(double p_sample, double p_reference) {
    // Same arithmetic as utility_angle_difference with the reference added, so the result equals
    // p_reference plus the signed shortest difference from p_reference to p_sample.
    const double difference = std::fmod(p_sample - p_reference, utility_full_turn);
    return (std::fmod(difference + difference, utility_full_turn) + p_reference) - difference;
}

// Cubic through four samples, where pre and post shape the tangents at from and to. Weight 0
// returns from, and weight 1 sums a + b + c to 2 * to, so halving gives to.
double utility_cubic(double p_from, double p_to, double p_pre, double p_post, double p_weight) {
    const double w2 = p_weight * p_weight;
    const double w3 = w2 * p_weight;
    // a holds the constant and linear terms, b the coefficient of the squared weight and c that of
    // the cubed weight; all three are halved together at the end.
    const double a = (p_to - p_pre) * p_weight + (p_from + p_from);
    const double b = ((p_pre + p_pre - 5 * p_from) + 4 * p_to) - p_post;
    const double c = ((3 * p_from - p_pre) - 3 * p_to) + p_post;
    return 0.5 * ((a + b * w2) + c * w3);
}

// Division guarded against a zero denominator: the given fallback is returned instead of dividing,
// so coincident times do not yield NaN or infinity.
double utility_ratio(double p_num, double p_den, double p_fallback) {
    return p_den == 0 ? p_fallback : p_num / p_den;
}

// Cubic with samples at uneven times: from sits at time 0, to at p_to_t, pre at p_pre_t and post
// at p_post_t, and the weight scales time across 0..p_to_t. Three linear blends feed two, which
// feed one, each weighted by where t falls between the times of its two inputs.
double utility_cubic_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight, double p_to_t,
                             double p_pre_t, double p_post_t) {
    // t is the time reached at this weight; weight 0.5 with p_to_t 2 gives t = 1.
    const double t = 0 + p_to_t * p_weight;
    const double w1 = utility_ratio(t - p_pre_t, -p_pre_t, 0);
    // w2 serves both the middle first-level blend and the final blend, and falls back to 0.5 when
    // p_to_t is zero.
    const double w2 = utility_ratio(t, p_to_t, 0.5);
    const double w3 = utility_ratio(t - p_to_t, p_post_t - p_to_t, 1);
    const double w4 = utility_ratio(t - p_pre_t, p_to_t - p_pre_t, 0);
    const double w5 = utility_ratio(t, p_post_t, 1);
    const double a1 = utility_lerp(p_pre, p_from, w1);
    const double a2 = utility_lerp(p_from, p_to, w2);
    const double a3 = utility_lerp(p_to, p_post, w3);
    const double b1 = utility_lerp(a1, a2, w4);
    const double b2 = utility_lerp(a2, a3, w5);
    return utility_lerp(b1, b2, w2);
}

struct UnwrappedAngles {
    double from, to, pre, post;
};
// from is first reduced by fmod to within one full turn. pre and to are then moved by whole turns
// to lie within a half turn of it, and post within a half turn of the unwrapped to, so the cubic
// does not spin the long way around.
UnwrappedAngles utility_unwrap_angles(double p_from, double p_to, double p_pre, double p_post) {
    UnwrappedAngles angles;
    angles.from = std::fmod(p_from, utility_full_turn);
    angles.pre = utility_unwrap(p_pre, angles.from);
    angles.to = utility_unwrap(p_to, angles.from);
    angles.post = utility_unwrap(p_post, angles.to);
    return angles;
}

} // namespace

Variant VariantUtilityFunctions::lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight,
                                      Callable::CallError &r_error) {
    // The weight is read as double before any type check, then narrowed once for the float-based
    // types.
    const double weight = p_weight.operator double();
    const float w32 = float(weight);
    const Variant::Type type = p_from.get_type();
    // This first switch only validates the from type; the second one computes the blend.
    switch (type) {
        case Variant::INT:
        case Variant::FLOAT:
        case Variant::VECTOR2:
        case Variant::VECTOR3:
        case Variant::VECTOR4:
        case Variant::COLOR:
        case Variant::QUATERNION:
        case Variant::BASIS:
        case Variant::TRANSFORM2D:
        case Variant::TRANSFORM3D:
            break;
        default:
            return utility_refuse(r_error, 0, Variant::NIL,
                                  String("Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", "
                                         "\"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or "
                                         "\"Transform3D\"."));
    }
    // to must have exactly from's type; an int from with a float to is refused as argument 1, with
    // from's type reported as expected.
    if (p_to.get_type() != type) {
        return utility_refuse(r_error, 1, type, Variant());
    }
    r_error.error = Callable::CallError::CALL_OK;
    switch (type) {
        case Variant::INT:
        case Variant::FLOAT:
            // Int and float inputs both return a float, so lerp(0, 10, 0.5) gives 5.0.
            return utility_lerp(double(p_from), double(p_to), weight);
        case Variant::VECTOR2: {
            const Vector2 a = p_from, b = p_to;
            return Vector2(utility_lerp32(a.x, b.x, w32), utility_lerp32(a.y, b.y, w32));
        }
        case Variant::VECTOR3: {
            const Vector3 a = p_from, b = p_to;
            return Vector3(utility_lerp32(a.x, b.x, w32), utility_lerp32(a.y, b.y, w32), utility_lerp32(a.z, b.z, w32));
        }
        // Vector4 uses its own lerp method, while Vector2, Vector3 and Color are blended
        // componentwise here.
        case Variant::VECTOR4:
            return Vector4(p_from).lerp(Vector4(p_to), w32);
        case Variant::COLOR: {
            const Color a = p_from, b = p_to;
            return Color(utility_lerp32(a.r, b.r, w32), utility_lerp32(a.g, b.g, w32), utility_lerp32(a.b, b.b, w32),
                         utility_lerp32(a.a, b.a, w32));
        }
        // Rotation and transform types interpolate through their own slerp or interpolate_with
        // methods rather than componentwise.
        case Variant::QUATERNION:
            return Quaternion(p_from).slerp(Quaternion(p_to), w32);
        case Variant::BASIS:
            return Basis(p_from).slerp(Basis(p_to), w32);
        case Variant::TRANSFORM2D:
            return Transform2D(p_from).interpolate_with(Transform2D(p_to), w32);
        default:
            return Transform3D(p_from).interpolate_with(Transform3D(p_to), w32);
    }
}
double VariantUtilityFunctions::lerpf(double p_from, double p_to, double p_weight) {
    return utility_lerp(p_from, p_to, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate(double p_from, double p_to, double p_pre, double p_post,
                                                  double p_weight) {
    return utility_cubic(p_from, p_to, p_pre, p_post, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post,
                                                        double p_weight) {
    // Angles are unwrapped first so the plain cubic sees a continuous sequence without full-turn
    // jumps.
    const UnwrappedAngles a = utility_unwrap_angles(p_from, p_to, p_pre, p_post);
    return utility_cubic(a.from, a.to, a.pre, a.post, p_weight);
}
double VariantUtilityFunctions::cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post,
                                                          double p_weight, double p_to_t, double p_pre_t,
                                                          double p_post_t) {
    return utility_cubic_in_time(p_from, p_to, p_pre, p_post, p_weight, p_to_t, p_pre_t, p_post_t);
}
double VariantUtilityFunctions::cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post,
                                                                double p_weight, double p_to_t, double p_pre_t,
                                                                double p_post_t) {
    const UnwrappedAngles a = utility_unwrap_angles(p_from, p_to, p_pre, p_post);
    return utility_cubic_in_time(a.from, a.to, a.pre, a.post, p_weight, p_to_t, p_pre_t, p_post_t);
}
// Cubic Bernstein form: at t 0 only the start term survives and at t 1 only the end term, while
// the controls are weighted 3u²t and 3ut².
double VariantUtilityFunctions::bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end,
                                                   double p_t) {
    const double u = 1 - p_t;
    const double u2 = u * u;
    const double u3 = u * u2;
    const double t2 = p_t * p_t;
    const double t3 = p_t * t2;
    return ((p_start * u3 + p_control_1 * u2 * p_t * 3) + p_control_2 * u * t2 * 3) + p_end * t3;
}
// Derivative with respect to p_t of the curve in bezier_interpolate, built from the three
// differences between neighbouring points.
double VariantUtilityFunctions::bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end,
                                                  double p_t) {
    const double u = 1 - p_t;
    const double u2 = u * u;
    const double t2 = p_t * p_t;
    return ((p_control_1 - p_start) * 3 * u2 + (p_control_2 - p_control_1) * 6 * u * p_t) +
           (p_end - p_control_2) * 3 * t2;
}
double VariantUtilityFunctions::angle_difference(double p_from, double p_to) {
    return utility_angle_difference(p_from, p_to);
}
// Adds the shortest signed difference scaled by the weight, so lerp_angle(0, 4.712, 0.5) moves to
// about -0.785 rather than 2.356; the result is not reduced into any range.
double VariantUtilityFunctions::lerp_angle(double p_from, double p_to, double p_weight) {
    return utility_angle_difference(p_from, p_to) * p_weight + p_from;
}
// Inverse of lerpf: a value equal to from gives 0 and one equal to to gives 1, and values outside
// extrapolate; inverse_lerp(2, 6, 3) is 1 / 4 = 0.25.
double VariantUtilityFunctions::inverse_lerp(double p_from, double p_to, double p_weight) {
    return (p_weight - p_from) / (p_to - p_from);
}
// Maps p_value's position within istart..istop to the same position within ostart..ostop; remap(5,
// 0, 10, 100, 200) is 100 * 0.5 + 100 = 150, and values outside the input range extrapolate.
double VariantUtilityFunctions::remap(double p_value, double p_istart, double p_istop, double p_ostart,
                                      double p_ostop) {
    return (p_ostop - p_ostart) * ((p_value - p_istart) / (p_istop - p_istart)) + p_ostart;
}
double VariantUtilityFunctions::smoothstep(double p_from, double p_to, double p_x) {
    // For nearly equal edges the curve becomes a step at the edge, so no division by a tiny span
    // is made; the orientation test picks which side reads 1.
    if (Math::is_equal_approx(p_from, p_to)) {
        if (p_from <= p_to) {
            return p_x <= p_from ? 0.0 : 1.0;
        }
        return p_x <= p_to ? 1.0 : 0.0;
    }
    // s is the clamped position between the edges, and (3 - 2s) * s² eases it: s 0.5 gives 2 *
    // 0.25 = 0.5, and s 0.25 gives 2.5 * 0.0625 = 0.15625.
    double s = (p_x - p_from) / (p_to - p_from);
    s = s < 0 ? 0.0 : (s > 1 ? 1.0 : s);
    return (3 - (s + s)) * (s * s);
}
double VariantUtilityFunctions::move_toward(double p_from, double p_to, double p_delta) {
    // Once delta covers the remaining distance the target itself is returned, so repeated calls
    // land exactly on p_to without overshooting; a negative delta never passes this test and moves
    // away from p_to.
    if (p_delta >= std::fabs(p_to - p_from)) {
        return p_to;
    }
    return p_from + utility_sign_float(p_to - p_from) * p_delta;
}
// Turns from p_from by p_delta in the shortest direction toward p_to, stopping on it.
double VariantUtilityFunctions::rotate_toward(double p_from, double p_to, double p_delta) {
    const double difference = utility_angle_difference(p_from, p_to);
    const double magnitude = std::fabs(difference);
    double step = p_delta;
    // The step is clamped to magnitude - PI .. magnitude. The upper bound stops at the target, and
    // the lower bound lets a negative delta turn away only until p_to is a half turn behind: a
    // difference of 1 with delta -5 gives step 1 - 3.142 = -2.142.
    if (step < magnitude - Math::PI) {
        step = magnitude - Math::PI;
    } else if (magnitude < step) {
        step = magnitude;
    }
    // The sign of the difference picks the turning direction, and a negative step reverses it.
    return difference >= 0 ? p_from + step : p_from - step;
}

// --- Wrapping, bounding and comparison -----------------------------------------

namespace {

// The result lies in [min, max), with max itself wrapping to min. Example: value 7, min 0, max 5
// gives range 5, offset 7, r = 7 % 5 = 2, then (2 + 5) % 5 = 2. Value -1 gives r = -1, then (-1 +
// 5) % 5 = 4.
int64_t utility_wrap_int(int64_t p_value, int64_t p_min, int64_t p_max) {
    if (p_min == p_max) {
        return p_min;
    }
    // Unsigned arithmetic wraps where a signed difference would overflow.
    const int64_t range = int64_t(uint64_t(p_max) - uint64_t(p_min));
    const int64_t offset = int64_t(uint64_t(p_value) - uint64_t(p_min));
    // With a range of -1, % would overflow for the most negative offset, so that case is set to 0
    // outright.
    int64_t r = range == -1 ? 0 : offset % range;
    // Adding range and taking % again moves a negative C++ remainder onto the non-negative side
    // when the range is positive.
    r = range == -1 ? 0 : int64_t(uint64_t(r) + uint64_t(range)) % range;
    return int64_t(uint64_t(p_min) + uint64_t(r));
}

// A range near zero returns min; otherwise the value moves by whole ranges into [min, max).
// Example: 7 in [0, 5) gives floor(7 / 5) = 1, so 7 - 5 = 2, and -1 gives floor(-0.2) = -1, so -1
// + 5 = 4.
double utility_wrap_float(double p_value, double p_min, double p_max) {
    const double range = p_max - p_min;
    if (Math::is_zero_approx(range)) {
        return p_min;
    }
    const double result = p_value - std::floor((p_value - p_min) / range) * range;
    // A result that rounding leaves approximately at max is reported as min, which keeps max
    // excluded.
    return Math::is_equal_approx(result, p_max) ? p_min : result;
}

bool utility_is_number(const Variant &p_value) {
    return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// Shared body of max and min. Each later argument replaces the current best when best p_op
// argument evaluates true. Ties and NaN comparisons keep the earlier value, and the winner keeps
// its own type, so max(1, 2.0) returns the float 2.0.
Variant utility_extreme(const Variant **p_args, int p_argcount, Callable::CallError &r_error, Variant::Operator p_op) {
    if (p_argcount < 2) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 2;
        return Variant();
    }
    // Every argument must be an int or float; the first non-number is refused with its index and
    // FLOAT as the expected type.
    if (!utility_is_number(*p_args[0])) {
        return utility_refuse(r_error, 0, Variant::FLOAT, Variant());
    }
    Variant best = *p_args[0];
    for (int i = 1; i < p_argcount; i++) {
        if (!utility_is_number(*p_args[i])) {
            return utility_refuse(r_error, i, Variant::FLOAT, Variant());
        }
        bool valid = true;
        Variant better;
        Variant::evaluate(p_op, best, *p_args[i], better, valid);
        if (better.booleanize()) {
            best = *p_args[i];
        }
    }
    r_error.error = Callable::CallError::CALL_OK;
    return best;
}

} // namespace

// The int path is taken only when all three arguments are ints, so any float argument makes the
// result a float.
Variant VariantUtilityFunctions::wrap(const Variant &p_value, const Variant &p_min, const Variant &p_max,
                                      Callable::CallError &r_error) {
    if (!utility_is_number(p_value)) {
        return utility_refuse(r_error, 0, Variant::FLOAT, Variant());
    }
    if (!utility_is_number(p_min)) {
        // Bad bounds are refused with the value's own type reported as expected.
        return utility_refuse(r_error, 1, p_value.get_type(), Variant());
    }
    if (!utility_is_number(p_max)) {
        return utility_refuse(r_error, 2, p_value.get_type(), Variant());
    }
    r_error.error = Callable::CallError::CALL_OK;
    if (p_value.get_type() == Variant::INT && p_min.get_type() == Variant::INT && p_max.get_type() == Variant::INT) {
        // The general form works on 32-bit values, where no step overflows.
        return utility_wrap_int(int(p_value), int(p_min), int(p_max));
    }
    return utility_wrap_float(double(p_value), double(p_min), double(p_max));
}
int64_t VariantUtilityFunctions::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
    return utility_wrap_int(p_value, p_min, p_max);
}
double VariantUtilityFunctions::wrapf(double p_value, double p_min, double p_max) {
    return utility_wrap_float(p_value, p_min, p_max);
}
Variant VariantUtilityFunctions::max(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    return utility_extreme(p_args, p_argcount, r_error, Variant::OP_LESS);
}
int64_t VariantUtilityFunctions::maxi(int64_t p_a, int64_t p_b) {
    return p_a > p_b ? p_a : p_b;
}
double VariantUtilityFunctions::maxf(double p_a, double p_b) {
    return p_a > p_b ? p_a : p_b;
}
Variant VariantUtilityFunctions::min(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    return utility_extreme(p_args, p_argcount, r_error, Variant::OP_GREATER);
}
int64_t VariantUtilityFunctions::mini(int64_t p_a, int64_t p_b) {
    return p_a < p_b ? p_a : p_b;
}
double VariantUtilityFunctions::minf(double p_a, double p_b) {
    return p_a < p_b ? p_a : p_b;
}
// Clamps through the Variant comparison operators, so any types they can compare are accepted. min
// is applied first and max second, so with min above max the result is max: clamp(5, 10, 3) moves
// to 10, then 10 > 3 moves it to 3.
Variant VariantUtilityFunctions::clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max,
                                       Callable::CallError &r_error) {
    Variant best = p_value;
    bool valid = true;
    Variant outside;
    Variant::evaluate(Variant::OP_LESS, best, p_min, outside, valid);
    // An invalid comparison is refused as argument 1, reporting best's type as expected.
    if (!valid) {
        return utility_refuse(r_error, 1, best.get_type(), Variant());
    }
    if (outside.booleanize()) {
        best = p_min;
    }
    // Compares the possibly replaced best, so a value just raised to min is still checked against
    // max.
    Variant::evaluate(Variant::OP_GREATER, best, p_max, outside, valid);
    if (!valid) {
        return utility_refuse(r_error, 2, best.get_type(), Variant());
    }
    if (outside.booleanize()) {
        best = p_max;
    }
    r_error.error = Callable::CallError::CALL_OK;
    return best;
}
int64_t VariantUtilityFunctions::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
    // Returns min as soon as the value is below it, without checking max, so clampi(5, 10, 3)
    // gives 10.
    return p_value < p_min ? p_min : (p_max < p_value ? p_max : p_value);
}
double VariantUtilityFunctions::clampf(double p_value, double p_min, double p_max) {
    return p_value < p_min ? p_min : (p_max < p_value ? p_max : p_value);
}
// Rounds up to a power of two by smearing the highest set bit of value - 1 into every lower bit,
// then adding 1. Example: 5 gives x = 4 (100), smeared to 7 (111), plus 1 is 8; an exact power
// such as 8 gives 7, then 8. Value 1 gives 1, while 0 and -1 smear to all ones and wrap to 0.
int64_t VariantUtilityFunctions::nearest_po2(int64_t p_value) {
    uint64_t x = uint64_t(p_value) - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    x |= x >> 32;
    return int64_t(x + 1);
}
// Bounces the value between 0 and length with a period of twice the length. Example: value 3,
// length 2 gives t = (3 - 2) / 4 = 0.25, fraction 0.25, and |0.25 * 4 - 2| = 1. A zero length
// returns 0.0.
double VariantUtilityFunctions::pingpong(double p_value, double p_length) {
    if (p_length == 0) {
        return 0.0;
    }
    const double t = (p_value - p_length) / (p_length + p_length);
    // t - floor(t) keeps the fraction in [0, 1) for negative values too, where a cast would
    // truncate toward zero.
    const double fraction = t - std::floor(t);
    return std::fabs(fraction * p_length * 2 - p_length);
}

// --- Random numbers ----------------------------------------------------------------

void VariantUtilityFunctions::randomize() {
    Math::randomize();
}
int64_t VariantUtilityFunctions::randi() {
    return int64_t(Math::rand());
}
double VariantUtilityFunctions::randf() {
    // The multiply happens in float, so the result carries only float precision even though it is
    // returned as double.
    return double(float(Math::rand()) * 2.3283064e-10f);
}
int64_t VariantUtilityFunctions::randi_range(int64_t p_from, int64_t p_to) {
    // Both bounds are narrowed to int32_t before the draw.
    return Math::random(int32_t(p_from), int32_t(p_to));
}
double VariantUtilityFunctions::randf_range(double p_from, double p_to) {
    return Math::random(p_from, p_to);
}
double VariantUtilityFunctions::randfn(double p_mean, double p_deviation) {
    return Math::randfn(p_mean, p_deviation);
}
void VariantUtilityFunctions::seed(int64_t p_base) {
    // The cast to uint64_t keeps the bit pattern, so negative seeds are accepted.
    Math::seed(uint64_t(p_base));
}
// Returns a two-element array with the draw at index 0 and p_seed at index 1; the draw is widened
// from uint32_t, so it is never negative.
PackedInt64Array VariantUtilityFunctions::rand_from_seed(int64_t p_seed) {
    uint64_t seed = uint64_t(p_seed);
    const uint32_t draw = Math::rand_from_seed(seed);
    PackedInt64Array result;
    result.resize(2);
    result.write[0] = int64_t(draw);
    result.write[1] = p_seed;
    return result;
}

// --- Objects and identity ---------------------------------------------------------

Variant VariantUtilityFunctions::weakref(const Variant &p_obj, Callable::CallError &r_error) {
    // Nil gives a WeakRef that refers to nothing, and the call succeeds.
    if (p_obj.get_type() == Variant::NIL) {
        r_error.error = Callable::CallError::CALL_OK;
        Ref<WeakRef> empty;
        empty.instantiate();
        return empty;
    }
    if (p_obj.get_type() != Variant::OBJECT) {
        return utility_refuse(r_error, 0, Variant::OBJECT, Variant());
    }
    r_error.error = Callable::CallError::CALL_OK;
    Ref<WeakRef> reference;
    reference.instantiate();
    // RefCounted targets are stored through set_ref and other objects through set_obj; when no
    // live object is found, neither setter runs and the returned WeakRef stays empty.
    if (p_obj.is_ref_counted()) {
        const Ref<RefCounted> target = Object::cast_to<RefCounted>(p_obj.get_validated_object());
        if (target.is_valid()) {
            reference->set_ref(target);
        }
    } else if (Object *target = p_obj.get_validated_object()) {
        reference->set_obj(target);
    }
    return reference;
}
// The Variant::Type is returned as its integer value.
int64_t VariantUtilityFunctions::_typeof(const Variant &p_value) {
    return p_value.get_type();
}
namespace {

// The value through the conversion operator of T; Nil and Object are
// answered before this is reached.
template <typename T>
Variant utility_convert_to(const Variant &p_variant) {
    // The void and Variant::ObjData rows of the type list have no conversion operator to call, so
    // those instantiations return Nil; if constexpr keeps the operator call from being compiled
    // for them.
    if constexpr (std::is_void_v<T> || std::is_same_v<T, Variant::ObjData>) {
        return Variant();
    } else {
        return Variant(p_variant.operator T());
    }
}

} // namespace

// Converts p_variant to the type numbered p_type. Type value 0 returns an empty Variant,
// VARIANT_MAX logs an error and returns the input, and any larger value returns the input without
// a message.
Variant VariantUtilityFunctions::type_convert(const Variant &p_variant, Variant::Type p_type) {
    // Widened to unsigned so a negative p_type compares above VARIANT_MAX and takes the silent
    // pass-through.
    const uint32_t type = uint32_t(p_type);
    if (type == 0) {
        return Variant();
    }
    if (type == uint32_t(Variant::VARIANT_MAX)) {
        ERR_PRINT("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted "
                  "Variant.");
        return p_variant;
    }
    if (type > uint32_t(Variant::VARIANT_MAX)) {
        return p_variant;
    }
    // Object is answered here through get_validated_object, before the generic rows are reached.
    if (type == Variant::OBJECT) {
        return Variant(p_variant.get_validated_object());
    }
    switch (Variant::Type(type)) {
// One case per row of ZY_VARIANT_TYPE_LIST, each converting through that row's C++ type.
#define ZY_UTILITY_CONVERT_ROW(m_type, m_cpp, m_storage, m_name)                                                       \
    case Variant::m_type:                                                                                              \
        return utility_convert_to<m_cpp>(p_variant);
        ZY_VARIANT_TYPE_LIST(ZY_UTILITY_CONVERT_ROW)
#undef ZY_UTILITY_CONVERT_ROW
        default:
            return p_variant;
    }
}
String VariantUtilityFunctions::var_to_str(const Variant &p_var) {
    String text;
    // The writer's return status is not checked; whatever text it produced is returned.
    VariantWriter::write_to_string(p_var, text, nullptr, nullptr, true);
    return text;
}
Variant VariantUtilityFunctions::str_to_var(const String &p_text) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    Variant result;
    String error_text;
    int line = 0;
    // The parse status, error text and line are all discarded; the caller gets result as parse
    // left it, with no signal of failure.
    VariantParser::parse(&stream, result, error_text, line);
    return result;
}
namespace {

// Measures, then writes straight into an array of exactly that size.
PackedByteArray utility_encode(const Variant &p_var, bool p_full_objects) {
    int length = 0;
    // Any failure in measuring, resizing or writing gives an empty array, never a partially filled
    // one.
    if (encode_variant(p_var, nullptr, length, p_full_objects) != OK) {
        return PackedByteArray();
    }
    PackedByteArray bytes;
    if (bytes.resize(length) != OK) {
        return PackedByteArray();
    }
    if (encode_variant(p_var, bytes.ptrw(), length, p_full_objects) != OK) {
        return PackedByteArray();
    }
    return bytes;
}

Variant utility_decode(const PackedByteArray &p_bytes, bool p_allow_objects) {
    Variant value;
    // A failed decode returns Nil, discarding anything decode_variant may have stored in value.
    if (decode_variant(value, p_bytes.ptr(), int(p_bytes.size()), nullptr, p_allow_objects) != OK) {
        return Variant();
    }
    return value;
}

} // namespace

PackedByteArray VariantUtilityFunctions::var_to_bytes(const Variant &p_var) {
    // Passes false for full objects; var_to_bytes_with_objects is the variant that passes true.
    return utility_encode(p_var, false);
}
Variant VariantUtilityFunctions::bytes_to_var(const PackedByteArray &p_bytes) {
    return utility_decode(p_bytes, false);
}
PackedByteArray VariantUtilityFunctions::var_to_bytes_with_objects(const Variant &p_var) {
    return utility_encode(p_var, true);
}
Variant VariantUtilityFunctions::bytes_to_var_with_objects(const PackedByteArray &p_bytes) {
    return utility_decode(p_bytes, true);
}
int64_t VariantUtilityFunctions::hash(const Variant &p_value) {
    // The unsigned hash passes through uint64_t so its bits carry over unchanged into the signed
    // result.
    return int64_t(uint64_t(p_value.hash()));
}
Object *VariantUtilityFunctions::instance_from_id(int64_t p_id) {
    // The id keeps its bit pattern through uint64_t; is_instance_id_valid uses the same lookup and
    // tests the result against null.
    return ObjectDB::get_instance(ObjectID(uint64_t(p_id)));
}
bool VariantUtilityFunctions::is_instance_id_valid(int64_t p_id) {
    return ObjectDB::get_instance(ObjectID(uint64_t(p_id))) != nullptr;
}
bool VariantUtilityFunctions::is_instance_valid(const Variant &p_instance) {
    // Non-object types give false before any object lookup is made.
    return p_instance.get_type() == Variant::OBJECT && p_instance.get_validated_object() != nullptr;
}
int64_t VariantUtilityFunctions::rid_allocate_id() {
    return int64_t(RID_AllocBase::_gen_id());
}
RID VariantUtilityFunctions::rid_from_int64(uint64_t p_base) {
    return RID::from_uint64(p_base);
}
bool VariantUtilityFunctions::is_same(const Variant &p_a, const Variant &p_b) {
    return p_a.identity_compare(p_b);
}

// --- Text, printing and error reporting ----------------------------------------

namespace {

// Concatenates each argument's String form, inserting p_separator only between neighbours; a null
// separator joins them directly, and zero arguments give an empty string.
String utility_join(const Variant **p_args, int p_argcount, const char *p_separator) {
    String joined;
    for (int i = 0; i < p_argcount; i++) {
        if (i > 0 && p_separator != nullptr) {
            joined += p_separator;
        }
        joined += p_args[i]->operator String();
    }
    return joined;
}

} // namespace

String VariantUtilityFunctions::str(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    // At least one argument is required; fewer fails with too-few-arguments and an empty string.
    if (p_argcount < 1) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        return String();
    }
    return utility_join(p_args, p_argcount, nullptr);
}
String VariantUtilityFunctions::error_string(Error p_error) {
    // The unsigned comparison also catches negative codes, which wrap above ERR_MAX, before
    // error_names is indexed.
    if (uint32_t(p_error) >= uint32_t(ERR_MAX)) {
        return String("(invalid error code)");
    }
    return String(error_names[p_error]);
}
String VariantUtilityFunctions::type_string(Variant::Type p_type) {
    // Out-of-range types log an error and return "<invalid type>" instead of indexing the type
    // names.
    ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>",
                         "Invalid type argument to type_string(), use the TYPE_* constants.");
    return Variant::get_type_name(p_type);
}
// The print functions accept any number of arguments, including none, and each sets CALL_OK after
// printing.
void VariantUtilityFunctions::print(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    __print_line(utility_join(p_args, p_argcount, nullptr));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    __print_line_rich(utility_join(p_args, p_argcount, nullptr));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    print_error(utility_join(p_args, p_argcount, nullptr));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    // printt separates arguments with tabs and prints with spaces; the other print functions join
    // with no separator.
    __print_line(utility_join(p_args, p_argcount, "\t"));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    __print_line(utility_join(p_args, p_argcount, " "));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    print_raw(utility_join(p_args, p_argcount, nullptr));
    r_error.error = Callable::CallError::CALL_OK;
}
void VariantUtilityFunctions::_print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    // Tested first, so a silent call converts nothing.
    if (OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose()) {
        __print_line(utility_join(p_args, p_argcount, nullptr));
    }
    r_error.error = Callable::CallError::CALL_OK;
}

namespace {

// Joins the arguments into one message and passes it to _err_print_error with the given function
// name and kind. The file and line recorded are this helper's own. Zero arguments fail with
// too-few-arguments and report nothing.
void utility_push_report(const char *p_function, const Variant **p_args, int p_argcount, Callable::CallError &r_error,
                         ErrorHandlerType p_kind) {
    if (p_argcount < 1) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        return;
    }
    _err_print_error(p_function, __FILE__, __LINE__, utility_join(p_args, p_argcount, nullptr), false, p_kind);
    r_error.error = Callable::CallError::CALL_OK;
}

} // namespace

void VariantUtilityFunctions::push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    utility_push_report("push_error", p_args, p_argcount, r_error, ERR_HANDLER_ERROR);
}
void VariantUtilityFunctions::push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    utility_push_report("push_warning", p_args, p_argcount, r_error, ERR_HANDLER_WARNING);
}
