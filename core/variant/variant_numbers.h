#pragma once

#include <cstdint>

// The number rules the constructor and operator tables share: integers wrap in
// their width, floats truncate toward zero, and a float that is NaN, infinite or
// out of range becomes the most negative value of the target width.
namespace VariantNumbers {

inline int64_t float_to_int64(double p_value) {
    // The negated test also catches NaN.
    if (!(p_value >= -9223372036854775808.0 && p_value < 9223372036854775808.0)) {
        return INT64_MIN;
    }
    return int64_t(p_value);
}

inline int32_t float_to_int32(double p_value) {
    if (!(p_value > -2147483649.0 && p_value < 2147483648.0)) {
        return INT32_MIN;
    }
    return int32_t(p_value);
}

// The low 32 bits, read as signed.
inline int32_t low_int32(int64_t p_value) {
    return int32_t(uint32_t(uint64_t(p_value)));
}

inline int64_t wrap_add(int64_t p_a, int64_t p_b) {
    return int64_t(uint64_t(p_a) + uint64_t(p_b));
}
inline int64_t wrap_sub(int64_t p_a, int64_t p_b) {
    return int64_t(uint64_t(p_a) - uint64_t(p_b));
}
inline int64_t wrap_mul(int64_t p_a, int64_t p_b) {
    return int64_t(uint64_t(p_a) * uint64_t(p_b));
}
inline int64_t wrap_neg(int64_t p_a) {
    return int64_t(0 - uint64_t(p_a));
}
inline int32_t wrap_add(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) + uint32_t(p_b));
}
inline int32_t wrap_sub(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) - uint32_t(p_b));
}
inline int32_t wrap_mul(int32_t p_a, int32_t p_b) {
    return int32_t(uint32_t(p_a) * uint32_t(p_b));
}
inline int32_t wrap_neg(int32_t p_a) {
    return int32_t(0 - uint32_t(p_a));
}

// Division and remainder that never trap: the forms without a zero test still
// meet zero divisors, and the smallest value divided by -1 does not fit. A zero
// divisor gives 0; the smallest value by -1 wraps (quotient itself, remainder 0).
template <typename T>
T safe_div(T p_a, T p_b) {
    if (p_b == 0) {
        return 0;
    }
    if (p_b == -1) {
        return wrap_neg(p_a);
    }
    return p_a / p_b;
}
template <typename T>
T safe_mod(T p_a, T p_b) {
    if (p_b == 0 || p_b == -1) {
        return 0;
    }
    return p_a % p_b;
}

} // namespace VariantNumbers
