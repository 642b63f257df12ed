#pragma once

#include <cstdint>

// PCG32: a 64-bit linear congruential state whose output is permuted by an
// xorshift and a state-dependent rotation (M. E. O'Neill, "PCG: A Family of
// Simple Fast Space-Efficient Statistically Good Algorithms for Random
// Number Generation", 2014).
struct pcg32_random_t {
    uint64_t state;
    uint64_t inc; // Always odd: selects one of 2^63 streams.
};

// Starts the stream p_initseq at position p_initstate.
void pcg32_srandom_r(pcg32_random_t *p_rng, uint64_t p_initstate, uint64_t p_initseq);
uint32_t pcg32_random_r(pcg32_random_t *p_rng);
// Uniform in [0, p_bound) without modulo bias; p_bound must not be 0.
uint32_t pcg32_boundedrand_r(pcg32_random_t *p_rng, uint32_t p_bound);
