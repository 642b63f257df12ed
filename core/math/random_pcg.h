#pragma once

#include "core/math/math_funcs.h"
#include "core/templates/vector.h"

#include <pcg.h>

// The engine's one pseudo-random generator: a PCG32 stream plus the seed it
// was last started from. Not locked.
class RandomPCG {
    pcg32_random_t pcg;
    uint64_t current_seed;
    uint64_t current_inc;

public:
    static constexpr uint64_t DEFAULT_SEED = 12047754176567800795ULL;
    static constexpr uint64_t DEFAULT_INC = 1442695040888963407ULL;

    RandomPCG(uint64_t p_seed = DEFAULT_SEED, uint64_t p_inc = DEFAULT_INC);

    void seed(uint64_t p_seed);
    uint64_t get_seed() const { return current_seed; }
    // Reading and writing the state resumes a stream without touching the seed.
    void set_state(uint64_t p_state) { pcg.state = p_state; }
    uint64_t get_state() const { return pcg.state; }
    // Seeds from the clock mixed with the current state.
    void randomize();

    uint32_t rand() { return pcg32_random_r(&pcg); }
    uint32_t rand(uint32_t p_bound) { return pcg32_boundedrand_r(&pcg, p_bound); }

    // In [0, 1]; leading zero bits of a first draw extend the exponent, so the
    // resolution near zero is far finer than 2^-32.
    float randf();
    double randd();
    // Box-Muller; the first uniform is kept off zero so the result stays finite.
    float randfn(float p_mean, float p_deviation);
    double randfn(double p_mean, double p_deviation);

    double random(double p_from, double p_to) { return randd() * (p_to - p_from) + p_from; }
    float random(float p_from, float p_to) { return randf() * (p_to - p_from) + p_from; }
    // Both bounds included, in either order.
    int32_t random(int32_t p_from, int32_t p_to);

    // An index drawn with probability proportional to its weight; -1 when none can be.
    int64_t rand_weighted(const Vector<float> &p_weights);
};
