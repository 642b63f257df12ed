/*
 * Implements the PCG32-based generator: seeding, clock reseeding, uniform floats built from raw
 * 32-bit draws, Box-Muller normals, inclusive integer ranges and weighted index draws. Every draw
 * advances the one pcg state, so the call order fixes the sequence for a given seed.
 */
#include "core/math/random_pcg.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"

#include <chrono>

namespace {

// The clock reading that randomize mixes into the state: whole Unix seconds
// plus monotonic microseconds, from the OS when one exists.
uint64_t random_pcg_clock_mix() {
    // Without an OS singleton, std::chrono supplies the same two readings.
    if (const OS *os = OS::get_singleton()) {
        return uint64_t(os->get_unix_time()) + os->get_ticks_usec();
    }
    using namespace std::chrono;
    const uint64_t unix_seconds = uint64_t(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    const uint64_t ticks = uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
    return unix_seconds + ticks;
}

} // namespace

RandomPCG::RandomPCG(uint64_t p_seed, uint64_t p_inc) : pcg{0, 0}, current_seed(p_seed), current_inc(p_inc) {
    pcg32_srandom_r(&pcg, current_seed, current_inc);
}

void RandomPCG::seed(uint64_t p_seed) {
    current_seed = p_seed;
    pcg32_srandom_r(&pcg, current_seed, current_inc);
}

void RandomPCG::randomize() {
    // Mixing in the current state lets generators reseeded at the same instant diverge when their
    // states differ; the mixed value becomes the reported seed.
    seed(random_pcg_clock_mix() * pcg.state + DEFAULT_INC);
}

float RandomPCG::randf() {
    const uint32_t exponent_bits = rand();
    if (exponent_bits == 0) {
        return 0;
    }
    const float mantissa = float(rand() | 0x80000001u);
    // The mantissa lies in [2^31, 2^32), and each leading zero of the first draw halves the scale:
    // three leading zeros give a value in [1/16, 1/8).
    return std::ldexp(mantissa, -32 - __builtin_clz(exponent_bits));
}

double RandomPCG::randd() {
    const uint32_t exponent_bits = rand();
    if (exponent_bits == 0) {
        return 0;
    }
    uint64_t mantissa_bits = uint64_t(rand()) << 32;
    mantissa_bits |= rand();
    const double mantissa = double(mantissa_bits | 0x8000000000000001ull);
    return std::ldexp(mantissa, -64 - __builtin_clz(exponent_bits));
}

float RandomPCG::randfn(float p_mean, float p_deviation) {
    float u1 = randf();
    const float u2 = randf();
    if (u1 < float(CMP_EPSILON)) {
        u1 += float(CMP_EPSILON);
    }
    const float angle_cos = Math::cos(float(Math::TAU) * u2);
    const float log_u1 = Math::log(u1);
    return float(double(p_mean) + double(p_deviation) * (double(angle_cos) * Math::sqrt(-2.0 * double(log_u1))));
}

double RandomPCG::randfn(double p_mean, double p_deviation) {
    double u1 = randd();
    const double u2 = randd();
    if (u1 < CMP_EPSILON) {
        u1 += CMP_EPSILON;
    }
    return p_mean + p_deviation * (Math::cos(Math::TAU * u2) * Math::sqrt(-2.0 * Math::log(u1)));
}

int32_t RandomPCG::random(int32_t p_from, int32_t p_to) {
    if (p_from == p_to) {
        return p_from;
    }
    // Widening to 64 bits keeps high - low from overflowing across the whole int32 range. From 5
    // to -3 gives low -3, span 8 and an offset in [0, 8].
    const int64_t low = Math::min<int64_t>(p_from, p_to);
    const int64_t high = Math::max<int64_t>(p_from, p_to);
    const uint32_t span = uint32_t(high - low);
    // A full span would make span + 1 wrap to zero, so a raw draw covers it instead.
    const uint32_t offset = span == 0xFFFFFFFFu ? rand() : rand(span + 1);
    return int32_t(uint32_t(low) + offset);
}

int64_t RandomPCG::rand_weighted(const Vector<float> &p_weights) {
    ERR_FAIL_COND_V_MSG(p_weights.is_empty(), -1, "Weights array is empty.");
    const int64_t count = p_weights.size();
    const float *weights = p_weights.ptr();

    float sum = 0;
    for (int64_t i = 0; i < count; i++) {
        sum += weights[i];
    }
    // Walks the running total down: weights {1, 3} with randf() = 0.5 give 2, then 1, then -2, so
    // index 1.
    float remaining = randf() * sum;
    for (int64_t i = 0; i < count; i++) {
        remaining -= weights[i];
        if (remaining < 0) {
            return i;
        }
    }
    // Rounding left a remainder: fall back on the last index that can be drawn.
    for (int64_t i = count - 1; i >= 0; i--) {
        if (weights[i] > 0) {
            return i;
        }
    }
    return -1;
}
