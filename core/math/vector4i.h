/*
 * A four-component 32-bit integer vector whose named fields share storage with an indexable array,
 * so axis indices and names reach the same values. Arithmetic goes component by component through
 * the Math::wrapping_* helpers, lengths and distances are computed in 64-bit and double precision,
 * and the ordering operators compare lexicographically from x to w. Conversions to the floating
 * Vector4 and to text are defined out of line, which lets this header get by with forward
 * declarations.
 */
#pragma once

#include "core/math/math_funcs.h"

#include <cstdint>

// Declared only; the conversions that use them live in the source file, so this header needn't
// include either.
class String;
struct Vector4;

struct [[nodiscard]] Vector4i {
    // Equals the length of coord and the number of Axis values.
    static constexpr int AXIS_COUNT = 4;

    // Each value is the coord index of its axis, so Axis(i) for i in 0 to 3 names coord[i].
    enum Axis {
        AXIS_X,
        AXIS_Y,
        AXIS_Z,
        AXIS_W,
    };

    // x, y, z and w alias coord[0] to coord[3]; writing through either view changes the other.
    union {
        struct {
            int32_t x;
            int32_t y;
            int32_t z;
            int32_t w;
        };
        int32_t coord[4];
    };

    constexpr Vector4i() : x(0), y(0), z(0), w(0) {}
    constexpr Vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) : x(p_x), y(p_y), z(p_z), w(p_w) {}
    // Each component truncated toward zero.
    explicit Vector4i(const Vector4 &p_v);

    // p_axis must be from 0 to 3; the index is not checked.
    int32_t &operator[](int p_axis) { return coord[p_axis]; }
    const int32_t &operator[](int p_axis) const { return coord[p_axis]; }

    // Each component is widened before squaring, so every square is exact: a component of 100000
    // squares to 10000000000, beyond 32 bits.
    int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y + int64_t(z) * z + int64_t(w) * w; }
    // Example: (3, 4, 0, 0) has squared length 25 and length 5.0.
    double length() const { return Math::sqrt(double(length_squared())); }
    // The differences wrap in 32 bits; the squares are summed in 64.
    int64_t distance_squared_to(const Vector4i &p_to) const { return (p_to - *this).length_squared(); }
    // The difference wraps as in distance_squared_to before its length is taken.
    double distance_to(const Vector4i &p_to) const { return (p_to - *this).length(); }

    // Ties go to the later axis for the minimum, the earlier for the maximum.
    Axis min_axis_index() const {
        int axis = AXIS_X;
        for (int i = 1; i < 4; i++) {
            // Trace for (2, 1, 1, 5): X holds 2, y = 1 <= 2 picks Y, z = 1 <= 1 picks Z, and w = 5
            // keeps Z.
            if (coord[i] <= coord[axis]) {
                axis = i;
            }
        }
        return Axis(axis);
    }
    Axis max_axis_index() const {
        int axis = AXIS_X;
        for (int i = 1; i < 4; i++) {
            // The strict test keeps the earlier axis on a tie: (5, 1, 5, 0) returns X.
            if (coord[i] > coord[axis]) {
                axis = i;
            }
        }
        return Axis(axis);
    }

    Vector4i sign() const { return Vector4i(Math::sign(x), Math::sign(y), Math::sign(z), Math::sign(w)); }
    // The smallest value has no positive counterpart and stays as it is.
    Vector4i abs() const {
        return Vector4i(x < 0 ? Math::wrapping_neg(x) : x, y < 0 ? Math::wrapping_neg(y) : y,
                        z < 0 ? Math::wrapping_neg(z) : z, w < 0 ? Math::wrapping_neg(w) : w);
    }
    // Chosen per component, so the result can mix both inputs: (1, 5, 0, 0).min((3, 2, 0, 0)) is
    // (1, 2, 0, 0).
    Vector4i min(const Vector4i &p_v) const {
        return Vector4i(Math::min(x, p_v.x), Math::min(y, p_v.y), Math::min(z, p_v.z), Math::min(w, p_v.w));
    }
    Vector4i max(const Vector4i &p_v) const {
        return Vector4i(Math::max(x, p_v.x), Math::max(y, p_v.y), Math::max(z, p_v.z), Math::max(w, p_v.w));
    }
    // Broadcasts the scalar to all four components and reuses the vector form; maxi, clampi and
    // snappedi do the same.
    Vector4i mini(int32_t p_s) const { return min(Vector4i(p_s, p_s, p_s, p_s)); }
    Vector4i maxi(int32_t p_s) const { return max(Vector4i(p_s, p_s, p_s, p_s)); }
    Vector4i clamp(const Vector4i &p_min, const Vector4i &p_max) const {
        return Vector4i(Math::clamp(x, p_min.x, p_max.x), Math::clamp(y, p_min.y, p_max.y),
                        Math::clamp(z, p_min.z, p_max.z), Math::clamp(w, p_min.w, p_max.w));
    }
    Vector4i clampi(int32_t p_min, int32_t p_max) const {
        return clamp(Vector4i(p_min, p_min, p_min, p_min), Vector4i(p_max, p_max, p_max, p_max));
    }
    // Each component is snapped to its own step, taken from the same component of p_step.
    Vector4i snapped(const Vector4i &p_step) const {
        return Vector4i(Math::snapped_int(x, p_step.x), Math::snapped_int(y, p_step.y), Math::snapped_int(z, p_step.z),
                        Math::snapped_int(w, p_step.w));
    }
    Vector4i snappedi(int32_t p_step) const { return snapped(Vector4i(p_step, p_step, p_step, p_step)); }

    // Example: 2147483647 + 1 in a component wraps to -2147483648.
    constexpr Vector4i operator+(const Vector4i &p_v) const {
        return Vector4i(Math::wrapping_add(x, p_v.x), Math::wrapping_add(y, p_v.y), Math::wrapping_add(z, p_v.z),
                        Math::wrapping_add(w, p_v.w));
    }
    constexpr Vector4i operator-(const Vector4i &p_v) const {
        return Vector4i(Math::wrapping_sub(x, p_v.x), Math::wrapping_sub(y, p_v.y), Math::wrapping_sub(z, p_v.z),
                        Math::wrapping_sub(w, p_v.w));
    }
    // Component-wise product, not a dot product: (1, 2, 3, 4) * (2, 2, 2, 2) is (2, 4, 6, 8).
    constexpr Vector4i operator*(const Vector4i &p_v) const {
        return Vector4i(Math::wrapping_mul(x, p_v.x), Math::wrapping_mul(y, p_v.y), Math::wrapping_mul(z, p_v.z),
                        Math::wrapping_mul(w, p_v.w));
    }
    constexpr Vector4i operator*(int32_t p_s) const {
        return Vector4i(Math::wrapping_mul(x, p_s), Math::wrapping_mul(y, p_s), Math::wrapping_mul(z, p_s),
                        Math::wrapping_mul(w, p_s));
    }
    // Arithmetic wraps around. Division truncates and the remainder takes the
    // dividend's sign; the divisor must not be zero.
    constexpr Vector4i operator/(const Vector4i &p_v) const {
        // Example: -7 / 2 gives -3, and -7 % 2 gives -1 in that component.
        return Vector4i(Math::wrapping_div(x, p_v.x), Math::wrapping_div(y, p_v.y), Math::wrapping_div(z, p_v.z),
                        Math::wrapping_div(w, p_v.w));
    }
    constexpr Vector4i operator/(int32_t p_s) const {
        return Vector4i(Math::wrapping_div(x, p_s), Math::wrapping_div(y, p_s), Math::wrapping_div(z, p_s),
                        Math::wrapping_div(w, p_s));
    }
    constexpr Vector4i operator%(const Vector4i &p_v) const {
        return Vector4i(Math::wrapping_mod(x, p_v.x), Math::wrapping_mod(y, p_v.y), Math::wrapping_mod(z, p_v.z),
                        Math::wrapping_mod(w, p_v.w));
    }
    constexpr Vector4i operator%(int32_t p_s) const {
        return Vector4i(Math::wrapping_mod(x, p_s), Math::wrapping_mod(y, p_s), Math::wrapping_mod(z, p_s),
                        Math::wrapping_mod(w, p_s));
    }
    constexpr Vector4i operator-() const {
        return Vector4i(Math::wrapping_neg(x), Math::wrapping_neg(y), Math::wrapping_neg(z), Math::wrapping_neg(w));
    }

    constexpr bool operator==(const Vector4i &p_v) const {
        return x == p_v.x && y == p_v.y && z == p_v.z && w == p_v.w;
    }
    constexpr bool operator!=(const Vector4i &p_v) const { return !(*this == p_v); }
    // Lexicographic: the first differing component decides, from x to w. (1, 2, 3, 4) < (1, 2, 4,
    // 0) because z decides.
    constexpr bool operator<(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w < p_v.w : z < p_v.z;
    }
    constexpr bool operator>(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w > p_v.w : z > p_v.z;
    }
    // Only the last step uses <=, since earlier components are compared only when they differ;
    // equal vectors give true.
    constexpr bool operator<=(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x < p_v.x;
        }
        if (y != p_v.y) {
            return y < p_v.y;
        }
        return z == p_v.z ? w <= p_v.w : z < p_v.z;
    }
    constexpr bool operator>=(const Vector4i &p_v) const {
        if (x != p_v.x) {
            return x > p_v.x;
        }
        if (y != p_v.y) {
            return y > p_v.y;
        }
        return z == p_v.z ? w >= p_v.w : z > p_v.z;
    }

    // Each component converted to the nearest single-precision value.
    operator Vector4() const;
    // Yields the components as "(x, y, z, w)", for example "(1, -2, 3, 0)".
    operator String() const;
};
