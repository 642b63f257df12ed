/*
 * Implements the out-of-line Math helpers: an easing curve, a count of the decimals a step shows,
 * and thin wrappers over one file-local RandomPCG generator that seed, randomize, rand, random and
 * randfn all share. rand_from_seed builds its own generator from the caller's seed and writes the
 * advanced seed back, so it leaves the shared stream alone.
 */
#include "core/math/math_funcs.h"

#include "core/math/random_pcg.h"

namespace {

// Constructed during static initialisation, so the stream is the same on
// every run until something seeds it.
RandomPCG math_default_rand;

// Each entry sits just below a power of ten to absorb floating-point error.
constexpr double MATH_DECIMAL_STEPS[] = {
    0.9999,      0.09999,      0.009999,      0.0009999,      0.00009999,
    0.000009999, 0.0000009999, 0.00000009999, 0.000000009999, 0.0000000009999,
};

} // namespace

namespace Math {

// Clamps x to [0, 1]. A curve of 1 or more eases in (x to that power), a curve between 0 and 1
// eases out with the reciprocal power, a negative curve does both, and 0 yields 0. Example: at x
// 0.5, curve 2 gives 0.25 and curve 0.5 gives 1 - 0.5^2 = 0.75.
double ease(double p_x, double p_curve) {
    if (p_x < 0) {
        p_x = 0;
    } else if (p_x > 1.0) {
        p_x = 1.0;
    }
    if (p_curve > 0) {
        if (p_curve < 1.0) {
            return 1.0 - std::pow(1.0 - p_x, 1.0 / p_curve);
        }
        return std::pow(p_x, p_curve);
    }
    if (p_curve < 0) {
        // In and out, mirrored around the middle.
        if (p_x < 0.5) {
            return std::pow(p_x * 2.0, -p_curve) * 0.5;
        }
        return (1.0 - std::pow(1.0 - (p_x - 0.5) * 2.0, -p_curve)) * 0.5 + 0.5;
    }
    return 0;
}

// Only the fractional part counts; the result is the index of the first table entry it reaches.
// Example: 0.01 first reaches 0.009999 at index 2, so 2. Whole numbers and fractions below the
// last entry give 0.
int32_t step_decimals(double p_step) {
    const double value = std::fabs(p_step);
    const double fraction = value - double(int32_t(value));
    constexpr int32_t count = int32_t(sizeof(MATH_DECIMAL_STEPS) / sizeof(MATH_DECIMAL_STEPS[0]));
    for (int32_t i = 0; i < count; i++) {
        if (fraction >= MATH_DECIMAL_STEPS[i]) {
            return i;
        }
    }
    return 0;
}

int32_t range_step_decimals(double p_step) {
    // Zero, negative and near-zero steps report 16 decimals instead of going through the table.
    if (p_step < 0.0000000000001) {
        return 16;
    }
    return step_decimals(p_step);
}

void seed(uint64_t p_seed) {
    math_default_rand.seed(p_seed);
}

void randomize() {
    math_default_rand.randomize();
}

uint32_t rand() {
    return math_default_rand.rand();
}

uint32_t rand_from_seed(uint64_t &r_seed) {
    // The fixed default increment makes the same seed always give the same value and next seed.
    RandomPCG generator(r_seed, RandomPCG::DEFAULT_INC);
    const uint32_t value = generator.rand();
    r_seed = generator.get_seed();
    return value;
}

double random(double p_from, double p_to) {
    return math_default_rand.random(p_from, p_to);
}

float random(float p_from, float p_to) {
    return math_default_rand.random(p_from, p_to);
}

int32_t random(int32_t p_from, int32_t p_to) {
    return math_default_rand.random(p_from, p_to);
}

double randfn(double p_mean, double p_deviation) {
    return math_default_rand.randfn(p_mean, p_deviation);
}

} // namespace Math
