#pragma once

#include "core/math/vector2.h"

class String;
struct Rect2i;

// Spans position to position + size; the operations assume a non-negative size.
struct [[nodiscard]] Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    constexpr Rect2(const Vector2 &p_position, const Vector2 &p_size) : position(p_position), size(p_size) {}

    Vector2 get_end() const { return position + size; }

    bool is_equal_approx(const Rect2 &p_rect) const {
        return position.is_equal_approx(p_rect.position) && size.is_equal_approx(p_rect.size);
    }
    bool is_same(const Rect2 &p_rect) const { return position.is_same(p_rect.position) && size.is_same(p_rect.size); }
    bool is_finite() const { return position.is_finite() && size.is_finite(); }

    constexpr bool operator==(const Rect2 &p_rect) const { return position == p_rect.position && size == p_rect.size; }
    constexpr bool operator!=(const Rect2 &p_rect) const { return position != p_rect.position || size != p_rect.size; }

    // Position and size are truncated separately, so the end is not kept.
    operator Rect2i() const;
    operator String() const;
};
