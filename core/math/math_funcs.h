#pragma once

#include "core/math/math_defs.h"

#include <cmath>
#include <cstdint>

namespace Math {

inline constexpr double PI = 3.1415926535897932384626433833;
inline constexpr double TAU = 6.2831853071795864769252867666;

inline bool is_nan(float p_val) {
    return std::isnan(p_val);
}
inline bool is_nan(double p_val) {
    return std::isnan(p_val);
}
inline bool is_inf(float p_val) {
    return std::isinf(p_val);
}
inline bool is_inf(double p_val) {
    return std::isinf(p_val);
}
inline bool is_finite(float p_val) {
    return std::isfinite(p_val);
}
inline bool is_finite(double p_val) {
    return std::isfinite(p_val);
}

inline float abs(float p_val) {
    return std::fabs(p_val);
}
inline double abs(double p_val) {
    return std::fabs(p_val);
}
inline float sqrt(float p_val) {
    return std::sqrt(p_val);
}
inline double sqrt(double p_val) {
    return std::sqrt(p_val);
}

// The tolerance scales with the first argument only, so the test is not
// symmetric; exact equality first makes equal infinities equal.
inline bool is_equal_approx(float p_left, float p_right) {
    if (p_left == p_right) {
        return true;
    }
    float tolerance = float(CMP_EPSILON) * abs(p_left);
    if (tolerance < float(CMP_EPSILON)) {
        tolerance = float(CMP_EPSILON);
    }
    return abs(p_left - p_right) < tolerance;
}

inline bool is_equal_approx(double p_left, double p_right) {
    if (p_left == p_right) {
        return true;
    }
    double tolerance = CMP_EPSILON * abs(p_left);
    if (tolerance < CMP_EPSILON) {
        tolerance = CMP_EPSILON;
    }
    return abs(p_left - p_right) < tolerance;
}

inline bool is_equal_approx(float p_left, float p_right, float p_tolerance) {
    return p_left == p_right || abs(p_left - p_right) < p_tolerance;
}

inline bool is_equal_approx(double p_left, double p_right, double p_tolerance) {
    return p_left == p_right || abs(p_left - p_right) < p_tolerance;
}

inline bool is_zero_approx(float p_val) {
    return abs(p_val) < float(CMP_EPSILON);
}
inline bool is_zero_approx(double p_val) {
    return abs(p_val) < CMP_EPSILON;
}

// Identity rather than equality: NaN is the same as NaN, and +0 the same as -0.
inline bool is_same(float p_left, float p_right) {
    return p_left == p_right || (is_nan(p_left) && is_nan(p_right));
}
inline bool is_same(double p_left, double p_right) {
    return p_left == p_right || (is_nan(p_left) && is_nan(p_right));
}

// Two's complement wrap-around for the 32-bit components of the integer
// vectors: overflow must neither be undefined nor stop the program.
constexpr int32_t wrapping_add(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) + uint32_t(p_b));
}
constexpr int32_t wrapping_sub(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) - uint32_t(p_b));
}
constexpr int32_t wrapping_mul(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) * uint32_t(p_b));
}
constexpr int32_t wrapping_neg(int32_t p_a) {
    return int32_t(0u - uint32_t(p_a));
}
// The smallest value divided by -1 wraps to itself with remainder 0 instead of
// trapping. A zero divisor is the caller's to reject.
constexpr int32_t wrapping_div(int32_t p_a, int32_t p_b) {
    return p_b == -1 ? wrapping_neg(p_a) : p_a / p_b;
}
constexpr int32_t wrapping_mod(int32_t p_a, int32_t p_b) {
    return p_b == -1 ? 0 : p_a % p_b;
}

inline float sin(float p_x) {
    return std::sin(p_x);
}
inline double sin(double p_x) {
    return std::sin(p_x);
}
inline float cos(float p_x) {
    return std::cos(p_x);
}
inline double cos(double p_x) {
    return std::cos(p_x);
}
inline float tan(float p_x) {
    return std::tan(p_x);
}
inline float atan2(float p_y, float p_x) {
    return std::atan2(p_y, p_x);
}
inline double atan2(double p_y, double p_x) {
    return std::atan2(p_y, p_x);
}
inline float asin(float p_x) {
    return std::asin(p_x);
}
inline float floor(float p_x) {
    return std::floor(p_x);
}
inline double floor(double p_x) {
    return std::floor(p_x);
}
inline float ceil(float p_x) {
    return std::ceil(p_x);
}
inline double ceil(double p_x) {
    return std::ceil(p_x);
}
// Halves away from zero.
inline float round(float p_x) {
    return std::round(p_x);
}
inline double round(double p_x) {
    return std::round(p_x);
}
inline float pow(float p_x, float p_y) {
    return std::pow(p_x, p_y);
}
inline double pow(double p_x, double p_y) {
    return std::pow(p_x, p_y);
}
inline float log(float p_x) {
    return std::log(p_x);
}
inline double log(double p_x) {
    return std::log(p_x);
}
inline float fmod(float p_x, float p_y) {
    return std::fmod(p_x, p_y);
}
inline double fmod(double p_x, double p_y) {
    return std::fmod(p_x, p_y);
}

template <typename T>
constexpr T sign(T p_val) {
    return p_val > T(0) ? T(1) : (p_val < T(0) ? T(-1) : T(0));
}

// Tests min first, so an inverted range yields min.
template <typename T>
constexpr T clamp(T p_val, T p_min, T p_max) {
    return p_val < p_min ? p_min : (p_val > p_max ? p_max : p_val);
}

template <typename T>
constexpr T min(T p_a, T p_b) {
    return p_a < p_b ? p_a : p_b;
}
template <typename T>
constexpr T max(T p_a, T p_b) {
    return p_a > p_b ? p_a : p_b;
}

// The remainder takes the divisor's sign; a negative zero comes out as +0.
template <typename T>
T fposmod(T p_x, T p_y) {
    T value = std::fmod(p_x, p_y);
    if ((value < 0 && p_y > 0) || (value > 0 && p_y < 0)) {
        value += p_y;
    }
    return value + T(0);
}

// Dot products of unit vectors drift slightly outside [-1, 1].
inline float acos(float p_x) {
    return p_x < -1 ? float(PI) : (p_x > 1 ? 0.0f : std::acos(p_x));
}
inline double acos(double p_x) {
    return p_x < -1 ? PI : (p_x > 1 ? 0.0 : std::acos(p_x));
}

template <typename T>
constexpr T lerp(T p_from, T p_to, T p_weight) {
    return p_from + (p_to - p_from) * p_weight;
}

template <typename T>
T lerp_angle(T p_from, T p_to, T p_weight) {
    const T full = T(TAU);
    const T difference = std::fmod(p_to - p_from, full);
    const T shortest = std::fmod(T(2) * difference, full) - difference;
    return p_from + shortest * p_weight;
}

template <typename T>
constexpr T cubic_interpolate(T p_from, T p_to, T p_pre, T p_post, T p_weight) {
    return T(0.5) * ((p_from * T(2)) + (-p_pre + p_to) * p_weight +
                     (T(2) * p_pre - T(5) * p_from + T(4) * p_to - p_post) * (p_weight * p_weight) +
                     (-p_pre + T(3) * p_from - T(3) * p_to + p_post) * (p_weight * p_weight * p_weight));
}

// Barry-Goldman: a Catmull-Rom curve whose knots sit at the given times.
template <typename T>
constexpr T cubic_interpolate_in_time(T p_from, T p_to, T p_pre, T p_post, T p_weight, T p_to_t, T p_pre_t,
                                      T p_post_t) {
    const T t = lerp(T(0), p_to_t, p_weight);
    const T a1 = lerp(p_pre, p_from, p_pre_t == 0 ? T(0) : (t - p_pre_t) / -p_pre_t);
    const T a2 = lerp(p_from, p_to, p_to_t == 0 ? T(0.5) : t / p_to_t);
    const T a3 = lerp(p_to, p_post, p_post_t - p_to_t == 0 ? T(1) : (t - p_to_t) / (p_post_t - p_to_t));
    const T b1 = lerp(a1, a2, p_to_t - p_pre_t == 0 ? T(0) : (t - p_pre_t) / (p_to_t - p_pre_t));
    const T b2 = lerp(a2, a3, p_post_t == 0 ? T(1) : t / p_post_t);
    return lerp(b1, b2, p_to_t == 0 ? T(0.5) : t / p_to_t);
}

// The products and sums run in this order so that single-precision results
// are the same wherever the curve is evaluated.
template <typename T>
constexpr T bezier_interpolate(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
    const T omt = T(1) - p_t;
    const T omt2 = omt * omt;
    const T omt3 = omt * omt2;
    const T t2 = p_t * p_t;
    const T t3 = t2 * p_t;
    return ((p_start * omt3 + ((p_control_1 * omt2) * p_t) * T(3)) + ((p_control_2 * omt) * t2) * T(3)) + p_end * t3;
}

template <typename T>
constexpr T bezier_derivative(T p_start, T p_control_1, T p_control_2, T p_end, T p_t) {
    const T omt = T(1) - p_t;
    return (((p_control_1 - p_start) * T(3)) * (omt * omt) + (((p_control_2 - p_control_1) * T(6)) * omt) * p_t) +
           ((p_end - p_control_2) * T(3)) * (p_t * p_t);
}

// Halves go towards +infinity; a zero step leaves the value alone.
inline double snapped(double p_value, double p_step) {
    if (p_step != 0) {
        p_value = std::floor(p_value / p_step + 0.5) * p_step;
    }
    return p_value;
}

// Integer components snap through doubles and truncate back; a zero step
// leaves them alone. Out-of-range results wrap rather than overflow.
inline int32_t snapped_int(int32_t p_value, int32_t p_step) {
    if (p_step == 0) {
        return p_value;
    }
    return int32_t(uint32_t(int64_t(snapped(double(p_value), double(p_step)))));
}

double ease(double p_x, double p_curve);
int32_t step_decimals(double p_step);
int32_t range_step_decimals(double p_step);

// The process-wide generator (see RandomPCG). Not locked.
void seed(uint64_t p_seed);
void randomize();
uint32_t rand();
uint32_t rand_from_seed(uint64_t &r_seed);
double random(double p_from, double p_to);
float random(float p_from, float p_to);
int32_t random(int32_t p_from, int32_t p_to);
double randfn(double p_mean, double p_deviation);

} // namespace Math
