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

} // namespace Math
