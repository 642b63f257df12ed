#pragma once

#include "core/math/vector3.h"

class String;

// Axis-aligned box from position (the minimum corner) to position + size.
struct [[nodiscard]] AABB {
    Vector3 position;
    Vector3 size;

    constexpr AABB() = default;
    constexpr AABB(const Vector3 &p_position, const Vector3 &p_size) : position(p_position), size(p_size) {}

    Vector3 get_end() const { return position + size; }

    bool is_equal_approx(const AABB &p_aabb) const {
        return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size);
    }
    bool is_same(const AABB &p_aabb) const { return position.is_same(p_aabb.position) && size.is_same(p_aabb.size); }
    bool is_finite() const { return position.is_finite() && size.is_finite(); }

    constexpr bool operator==(const AABB &p_aabb) const { return position == p_aabb.position && size == p_aabb.size; }
    constexpr bool operator!=(const AABB &p_aabb) const { return position != p_aabb.position || size != p_aabb.size; }

    operator String() const;
};
