/*
 * An axis-aligned integer rectangle stored as a corner position and a size. Its end is always
 * derived as position plus size, and that end is exclusive. Queries such as containment and
 * overlap, and builders such as intersection, merge, expand and grow, all compute the end on the
 * fly, so changing the position or the size also moves the end. The overlap and containment tests
 * compare edges as given, so they expect non-negative sizes. abs() turns a rectangle with a
 * negative size into the one that covers the same cells.
 */
#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2i.h"

class String;
struct Rect2;

struct [[nodiscard]] Rect2i {
    Vector2i position;
    Vector2i size;

    constexpr Rect2i() = default;
    constexpr Rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height)
        : position(p_x, p_y), size(p_width, p_height) {}
    constexpr Rect2i(const Vector2i &p_position, const Vector2i &p_size) : position(p_position), size(p_size) {}

    Vector2i get_end() const { return position + size; }
    // Keeps the position and changes the size: position (2,3) with end (5,7) gives size (3,4).
    void set_end(const Vector2i &p_end) { size = p_end - position; }
    // Integer halving truncates toward zero, so size (5,3) puts the centre at position plus (2,1).
    Vector2i get_center() const { return position + size / 2; }
    // A 32-bit product: it wraps like the rest of the integer arithmetic.
    int64_t get_area() const { return Math::wrapping_mul(size.x, size.y); }
    // A zero or negative size on either axis counts as empty.
    bool has_area() const { return size.x > 0 && size.y > 0; }
    // The end is exclusive.
    bool has_point(const Vector2i &p_point) const {
        const Vector2i end = get_end();
        return !(p_point.x < position.x || p_point.y < position.y || p_point.x >= end.x || p_point.y >= end.y);
    }
    // Edges may coincide, so a rectangle encloses itself.
    bool encloses(const Rect2i &p_rect) const {
        const Vector2i end = get_end();
        const Vector2i other_end = p_rect.get_end();
        return p_rect.position.x >= position.x && p_rect.position.y >= position.y && other_end.x <= end.x &&
               other_end.y <= end.y;
    }
    // Rectangles that only touch do not overlap.
    bool intersects(const Rect2i &p_rect) const {
        const Vector2i end = get_end();
        const Vector2i other_end = p_rect.get_end();
        return !(position.x >= other_end.x || end.x <= p_rect.position.x || position.y >= other_end.y ||
                 end.y <= p_rect.position.y);
    }
    // Inputs that do not overlap give the default rectangle, not a zero-size one at the shared
    // edge. For (0,0,4,4) and (2,1,5,5), begin is (2,1) and end is (min(4,7), min(4,6)) = (4,4),
    // so the size is (2,3).
    Rect2i intersection(const Rect2i &p_rect) const {
        if (!intersects(p_rect)) {
            return Rect2i();
        }
        const Vector2i begin(Math::max(position.x, p_rect.position.x), Math::max(position.y, p_rect.position.y));
        const Vector2i end(Math::min(get_end().x, p_rect.get_end().x), Math::min(get_end().y, p_rect.get_end().y));
        return Rect2i(begin, end - begin);
    }
    // The bounding rectangle of both, even when they are far apart: (0,0,2,2) and (5,5,1,1) give
    // (0,0,6,6).
    Rect2i merge(const Rect2i &p_rect) const {
        const Vector2i begin(Math::min(position.x, p_rect.position.x), Math::min(position.y, p_rect.position.y));
        const Vector2i end(Math::max(get_end().x, p_rect.get_end().x), Math::max(get_end().y, p_rect.get_end().y));
        return Rect2i(begin, end - begin);
    }
    // Grows the rectangle just enough to reach the point: (0,0,2,2) expanded to (5,-1) has begin
    // (0,-1) and end (5,2), so it becomes (0,-1,5,3).
    Rect2i expand(const Vector2i &p_vector) const {
        const Vector2i begin(Math::min(position.x, p_vector.x), Math::min(position.y, p_vector.y));
        const Vector2i end(Math::max(get_end().x, p_vector.x), Math::max(get_end().y, p_vector.y));
        return Rect2i(begin, end - begin);
    }
    // Moves the position back by any negative size so the covered cells stay the same: position
    // (5,5) with size (-3,2) becomes position (2,5) with size (3,2).
    Rect2i abs() const { return Rect2i(position + Vector2i(Math::min(size.x, 0), Math::min(size.y, 0)), size.abs()); }
    // Each side moves outward by the amount, and a negative amount shrinks the rectangle; the size
    // changes by twice the amount on each axis.
    Rect2i grow(int32_t p_amount) const { return grow_individual(p_amount, p_amount, p_amount, p_amount); }
    Rect2i grow_side(Side p_side, int32_t p_amount) const {
        switch (p_side) {
            case SIDE_LEFT:
                return grow_individual(p_amount, 0, 0, 0);
            case SIDE_TOP:
                return grow_individual(0, p_amount, 0, 0);
            case SIDE_RIGHT:
                return grow_individual(0, 0, p_amount, 0);
            case SIDE_BOTTOM:
                return grow_individual(0, 0, 0, p_amount);
        }
        // Reached only for a Side value outside the four handled cases.
        return *this;
    }
    // Any side number outside the enumeration leaves the rectangle as it is.
    Rect2i grow_side_bind(uint32_t p_side, int32_t p_amount) const {
        return p_side <= SIDE_BOTTOM ? grow_side(Side(p_side), p_amount) : *this;
    }
    // Left and top move the position back while all four amounts add to the size, so positive
    // values push each side outward. (0,0,4,4) grown by 1 on the left and 2 on the right becomes
    // (-1,0,7,4).
    Rect2i grow_individual(int32_t p_left, int32_t p_top, int32_t p_right, int32_t p_bottom) const {
        return Rect2i(position - Vector2i(p_left, p_top),
                      size + Vector2i(Math::wrapping_add(p_left, p_right), Math::wrapping_add(p_top, p_bottom)));
    }

    constexpr bool operator==(const Rect2i &p_rect) const { return position == p_rect.position && size == p_rect.size; }
    constexpr bool operator!=(const Rect2i &p_rect) const { return position != p_rect.position || size != p_rect.size; }

    operator Rect2() const;
    operator String() const;
};
