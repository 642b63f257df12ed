#include "pcg.h"

namespace {

constexpr uint64_t PCG32_MULTIPLIER = 6364136223846793005ULL;

void pcg32_advance_state(pcg32_random_t *p_rng) {
    p_rng->state = p_rng->state * PCG32_MULTIPLIER + p_rng->inc;
}

// XSH RR: the top bits pick the rotation of an xorshifted middle slice.
uint32_t pcg32_permute(uint64_t p_state) {
    const uint32_t mixed = uint32_t(((p_state >> 18u) ^ p_state) >> 27u);
    const uint32_t rotation = uint32_t(p_state >> 59u);
    return (mixed >> rotation) | (mixed << ((0u - rotation) & 31u));
}

} // namespace

void pcg32_srandom_r(pcg32_random_t *p_rng, uint64_t p_initstate, uint64_t p_initseq) {
    p_rng->state = 0;
    p_rng->inc = (p_initseq << 1u) | 1u;
    pcg32_advance_state(p_rng);
    p_rng->state += p_initstate;
    pcg32_advance_state(p_rng);
}

uint32_t pcg32_random_r(pcg32_random_t *p_rng) {
    const uint64_t previous = p_rng->state;
    pcg32_advance_state(p_rng);
    return pcg32_permute(previous);
}

uint32_t pcg32_boundedrand_r(pcg32_random_t *p_rng, uint32_t p_bound) {
    // Outputs below 2^32 mod bound would make the low residues more likely.
    const uint32_t threshold = (0u - p_bound) % p_bound;
    for (;;) {
        const uint32_t value = pcg32_random_r(p_rng);
        if (value >= threshold) {
            return value % p_bound;
        }
    }
}
