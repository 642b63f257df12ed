#pragma once

#include "core/templates/rid.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

template <typename T>
class Ref;

// Seed of a hash chain that has no running hash yet.
inline constexpr uint32_t HASH_MURMUR3_DEFAULT_SEED = 0x7F07C65;

// One MurmurHash3 (x86, 32-bit) block step, without finalisation, so that
// steps can be chained over the fields of a value.
constexpr uint32_t hash_murmur3_step_32(uint32_t p_in, uint32_t p_seed) {
    uint32_t k = p_in * 0xCC9E2D51u;
    k = (k << 15) | (k >> 17);
    k *= 0x1B873593u;
    uint32_t h = p_seed ^ k;
    h = (h << 13) | (h >> 19);
    return h * 5 + 0xE6546B64u;
}

constexpr uint32_t hash_murmur3_step_64(uint64_t p_in, uint32_t p_seed) {
    return hash_murmur3_step_32(uint32_t(p_in >> 32), hash_murmur3_step_32(uint32_t(p_in), p_seed));
}

constexpr uint32_t hash_murmur3_finalize(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// Thomas Wang's 64-bit to 32-bit integer hash.
constexpr uint32_t hash_wang_64_to_32(uint64_t p_in) {
    uint64_t v = p_in;
    v = (v << 18) - v - 1;
    v ^= v >> 31;
    v *= 21;
    v ^= v >> 11;
    v *= 65;
    v ^= v >> 22;
    return uint32_t(v);
}

// Equal floats must hash alike: both zeros share one pattern, and every NaN
// hashes as the canonical quiet NaN.
inline uint32_t hash_murmur3_one_float(float p_in, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
    uint32_t bits;
    if (p_in == 0.0f) {
        bits = 0;
    } else if (std::isnan(p_in)) {
        bits = 0x7FC00000u;
    } else {
        std::memcpy(&bits, &p_in, sizeof(bits));
    }
    return hash_murmur3_step_32(bits, p_seed);
}

inline uint32_t hash_murmur3_one_double(double p_in, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
    uint64_t bits;
    if (p_in == 0.0) {
        bits = 0;
    } else if (std::isnan(p_in)) {
        bits = 0x7FF8000000000000ull;
    } else {
        std::memcpy(&bits, &p_in, sizeof(bits));
    }
    return hash_murmur3_step_64(bits, p_seed);
}

// MurmurHash3_x86_32 of a byte buffer, blocks read little-endian.
inline uint32_t hash_murmur3_buffer(const void *p_data, int p_length, uint32_t p_seed = HASH_MURMUR3_DEFAULT_SEED) {
    const uint8_t *bytes = static_cast<const uint8_t *>(p_data);
    const int block_count = p_length / 4;
    uint32_t h = p_seed;

    for (int i = 0; i < block_count; i++) {
        const uint8_t *b = bytes + i * 4;
        const uint32_t k = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        h = hash_murmur3_step_32(k, h);
    }

    const uint8_t *tail = bytes + block_count * 4;
    uint32_t k = 0;
    switch (p_length & 3) {
        case 3:
            k ^= uint32_t(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k ^= uint32_t(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= 0xCC9E2D51u;
            k = (k << 15) | (k >> 17);
            k *= 0x1B873593u;
            h ^= k;
    }

    return hash_murmur3_finalize(h ^ uint32_t(p_length));
}

// Slot counts of the prime-sized hash tables.
inline constexpr int HASH_TABLE_SIZE_MAX = 29;

inline constexpr uint32_t hash_prime_capacities[HASH_TABLE_SIZE_MAX] = {
    5,       13,       23,       47,       97,        193,       389,       769,       1543,       3079,
    6151,    12289,    24593,    49157,    98317,     196613,    393241,    786433,    1572869,    3145739,
    6291469, 12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741,
};

// Per prime p, floor((2^64 - 1) / p) + 1: lets hash_fastmod() reduce without a division.
struct HashPrimeReciprocals {
    uint64_t values[HASH_TABLE_SIZE_MAX] = {};

    constexpr HashPrimeReciprocals() {
        for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
            values[i] = UINT64_MAX / hash_prime_capacities[i] + 1;
        }
    }

    constexpr uint64_t operator[](uint32_t p_idx) const { return values[p_idx]; }
};

inline constexpr HashPrimeReciprocals hash_prime_capacities_inv;

// p_hash mod p_divisor, given p_reciprocal = floor((2^64 - 1) / p_divisor) + 1 (Lemire's fastmod).
inline uint32_t hash_fastmod(uint32_t p_hash, uint64_t p_reciprocal, uint32_t p_divisor) {
    const uint64_t low_bits = p_reciprocal * p_hash;
    return uint32_t((static_cast<unsigned __int128>(low_bits) * p_divisor) >> 64);
}

namespace hashfuncs_detail {

template <typename T, typename = void>
struct HasHashMember : std::false_type {};

template <typename T>
struct HasHashMember<T, std::void_t<decltype(uint32_t(std::declval<const T &>().hash()))>> : std::true_type {};

template <typename T, typename = void>
struct HasIsSameMember : std::false_type {};

template <typename T>
struct HasIsSameMember<T, std::void_t<decltype(bool(std::declval<const T &>().is_same(std::declval<const T &>())))>>
    : std::true_type {};

} // namespace hashfuncs_detail

// Hash of a key for the hashed containers. Class types (the math vectors and
// ObjectID among them) hash through their own hash() member; integers, enums,
// pointers and floats are handled here.
struct HashMapHasherDefault {
    template <typename T, std::enable_if_t<hashfuncs_detail::HasHashMember<T>::value, int> = 0>
    static uint32_t hash(const T &p_key) {
        return p_key.hash();
    }

    template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    static uint32_t hash(T p_key) {
        if constexpr (sizeof(T) > sizeof(uint32_t)) {
            return hash_wang_64_to_32(uint64_t(p_key));
        } else {
            return hash_murmur3_finalize(uint32_t(p_key));
        }
    }

    template <typename T>
    static uint32_t hash(const T *p_pointer) {
        return hash_wang_64_to_32(uint64_t(reinterpret_cast<uintptr_t>(p_pointer)));
    }

    // References hash by the address they hold, as pointers do.
    template <typename T>
    static uint32_t hash(const Ref<T> &p_ref) {
        return hash_wang_64_to_32(uint64_t(reinterpret_cast<uintptr_t>(p_ref.ptr())));
    }

    static uint32_t hash(float p_key) { return hash_murmur3_finalize(hash_murmur3_one_float(p_key)); }
    static uint32_t hash(double p_key) { return hash_murmur3_finalize(hash_murmur3_one_double(p_key)); }

    static uint32_t hash(const RID &p_rid) { return hash_wang_64_to_32(p_rid.get_id()); }
};

// Key equality of the hashed containers. Value types that define is_same()
// (the float math types) compare through it, so that NaN components match
// themselves as the hashers require; floats compare NaN-equal for the same reason.
template <typename T>
struct HashMapComparatorDefault {
    static bool compare(const T &p_lhs, const T &p_rhs) {
        if constexpr (hashfuncs_detail::HasIsSameMember<T>::value) {
            return p_lhs.is_same(p_rhs);
        } else {
            return p_lhs == p_rhs;
        }
    }
};

template <>
struct HashMapComparatorDefault<float> {
    static bool compare(float p_lhs, float p_rhs) { return p_lhs == p_rhs || (std::isnan(p_lhs) && std::isnan(p_rhs)); }
};

template <>
struct HashMapComparatorDefault<double> {
    static bool compare(double p_lhs, double p_rhs) {
        return p_lhs == p_rhs || (std::isnan(p_lhs) && std::isnan(p_rhs));
    }
};
