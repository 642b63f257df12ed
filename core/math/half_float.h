#pragma once

#include <cstdint>
#include <cstring>

// IEEE 754 binary16 as the engine's streams and byte arrays store it.
namespace half_float {

// Exact for all 65536 patterns: subnormal halves become normal floats.
inline float to_float(uint16_t p_half) {
    const uint32_t sign = uint32_t(p_half & 0x8000) << 16;
    const uint32_t exponent = (p_half >> 10) & 0x1F;
    uint32_t mantissa = p_half & 0x3FF;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        uint32_t shifts = 0;
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            shifts++;
        }
        bits = sign | ((113 - shifts) << 23) | ((mantissa & 0x3FF) << 13);
    }
    float result;
    memcpy(&result, &bits, sizeof(result));
    return result;
}

// The fraction is truncated, not rounded; values below the smallest normal
// half become +0 whatever their sign, values from 65536 up become infinity,
// and every NaN becomes the quiet NaN 0x7FFF or 0xFFFF.
inline uint16_t from_float_truncated(float p_value) {
    uint32_t bits;
    memcpy(&bits, &p_value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000;
    const uint32_t exponent = (bits >> 23) & 0xFF;
    const uint32_t mantissa = bits & 0x7FFFFF;
    if (exponent >= 143) {
        const bool is_nan = exponent == 255 && mantissa != 0;
        return uint16_t(sign | 0x7C00 | (is_nan ? 0x3FF : 0));
    }
    if (exponent <= 112) {
        return 0;
    }
    return uint16_t(sign | ((exponent - 112) << 10) | (mantissa >> 13));
}

} // namespace half_float
