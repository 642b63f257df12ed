#pragma once

// Shortest round-trip decimal digits of a binary floating-point value (Grisu2).
// The value is digits × 10^decimal_exponent. Only finite, strictly positive values are accepted.
namespace Grisu2 {

// Large enough for the 17 significant digits of a double.
constexpr int MAX_DIGITS = 20;

void digits_of(double p_value, char *r_digits, int &r_length, int &r_decimal_exponent);
// Uses the rounding boundaries of the 24-bit significand, so a float gets its own short form.
void digits_of(float p_value, char *r_digits, int &r_length, int &r_decimal_exponent);

} // namespace Grisu2
