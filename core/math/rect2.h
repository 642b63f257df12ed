#pragma once

#include "core/math/vector2.h"

class String;
struct Rect2i;
struct Transform2D;

// Sides of a rectangle, as grow_side takes them.
enum Side {
    SIDE_LEFT,
    SIDE_TOP,
    SIDE_RIGHT,
    SIDE_BOTTOM,
};

// Spans position to position + size; the operations assume a non-negative size.
struct [[nodiscard]] Rect2 {
    Vector2 position;
    Vector2 size;

    constexpr Rect2() = default;
    constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    constexpr Rect2(const Vector2 &p_position, const Vector2 &p_size) : position(p_position), size(p_size) {}

    Vector2 get_end() const { return position + size; }
    void set_end(const Vector2 &p_end) { size = p_end - position; }
    Vector2 get_center() const { return position + size * 0.5f; }
    real_t get_area() const { return size.width * size.height; }
    bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // The far edges are exclusive.
    // Rejection tests: a NaN coordinate rejects nothing.
    bool has_point(const Vector2 &p_point) const {
        const Vector2 end = get_end();
        return !(p_point.x < position.x || p_point.y < position.y || p_point.x >= end.x || p_point.y >= end.y);
    }
    bool encloses(const Rect2 &p_rect) const {
        return p_rect.position.x >= position.x && p_rect.position.y >= position.y &&
               p_rect.position.x + p_rect.size.x <= position.x + size.x &&
               p_rect.position.y + p_rect.size.y <= position.y + size.y;
    }
    // Touching edges overlap only with p_include_borders.
    bool intersects(const Rect2 &p_rect, bool p_include_borders = false) const;
    // The overlap, or an empty rectangle when there is none.
    Rect2 intersection(const Rect2 &p_rect) const;
    Rect2 merge(const Rect2 &p_rect) const;
    Rect2 expand(const Vector2 &p_vector) const;
    void expand_to(const Vector2 &p_vector);
    // A negative size moves the position to the far edge; others keep it bit for bit.
    Rect2 abs() const {
        return Rect2(
            Vector2(size.x < 0 ? position.x + size.x : position.x, size.y < 0 ? position.y + size.y : position.y),
            size.abs());
    }
    // The corner furthest along the direction; zero or NaN picks the lower edge.
    Vector2 get_support(const Vector2 &p_direction) const {
        return Vector2(p_direction.x > 0 ? position.x + size.x : position.x,
                       p_direction.y > 0 ? position.y + size.y : position.y);
    }
    Rect2 grow(real_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
    Rect2 grow_side(Side p_side, real_t p_amount) const;
    // Any side number outside the enumeration leaves the rectangle as it is.
    Rect2 grow_side_bind(uint32_t p_side, real_t p_amount) const {
        return p_side <= SIDE_BOTTOM ? grow_side(Side(p_side), p_amount) : *this;
    }
    Rect2 grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const;

    // The optional outputs are written only when given.
    bool intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos = nullptr,
                            Vector2 *r_normal = nullptr) const;
    // Separating-axis test against p_rect placed by p_xform.
    bool intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const;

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
