#pragma once

// The engine is built in single precision: every float component of the math
// value types is a real_t.
using real_t = float;

// Tolerance of the approximate comparisons (is_equal_approx, is_zero_approx).
inline constexpr double CMP_EPSILON = 0.00001;
// Tolerance of is_normalized, tested on the squared length.
inline constexpr double UNIT_EPSILON = 0.001;
