/*
 * Implements the Rect2 operations that are not inline: conversions, overlap tests, intersection
 * and union, growth, segment clipping and a separating-axis test against a transformed rectangle.
 * All edges come from position and position + size, so the results assume a non-negative size.
 */
#include "core/math/rect2.h"

#include "core/math/rect2i.h"
#include "core/math/segment_slab_clip.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

Rect2::operator Rect2i() const {
    return Rect2i(Vector2i(position), Vector2i(size));
}

Rect2::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}

bool Rect2::intersects(const Rect2 &p_rect, bool p_include_borders) const {
    const Vector2 end = get_end();
    const Vector2 other_end = p_rect.get_end();
    if (p_include_borders) {
        // With borders, (0, 0, 1, 1) and (1, 0, 1, 1) overlap because 1 > 1 is false; without them
        // 1 >= 1 rejects the pair.
        return !(position.x > other_end.x || p_rect.position.x > end.x || position.y > other_end.y ||
                 p_rect.position.y > end.y);
    }
    return !(position.x >= other_end.x || p_rect.position.x >= end.x || position.y >= other_end.y ||
             p_rect.position.y >= end.y);
}

Rect2 Rect2::intersection(const Rect2 &p_rect) const {
    // The default excludes borders, so rectangles that only touch give the empty rectangle.
    if (!intersects(p_rect)) {
        return Rect2();
    }
    // The other rectangle's edge wins only when strictly inside.
    const Vector2 begin = p_rect.position.max(position);
    const Vector2 end = p_rect.get_end().min(get_end());
    // (0, 0, 4, 4) with (2, 1, 4, 4) gives begin (2, 1), end (4, 4) and size (2, 3).
    return Rect2(begin, end - begin);
}

Rect2 Rect2::merge(const Rect2 &p_rect) const {
    // The other rectangle's edge wins only when strictly outside.
    const Vector2 begin = p_rect.position.min(position);
    const Vector2 end = p_rect.get_end().max(get_end());
    return Rect2(begin, end - begin);
}

Rect2 Rect2::expand(const Vector2 &p_vector) const {
    Rect2 r = *this;
    r.expand_to(p_vector);
    return r;
}

void Rect2::expand_to(const Vector2 &p_vector) {
    // The point moves an edge only when strictly outside it.
    const Vector2 begin = p_vector.min(position);
    const Vector2 end = p_vector.max(get_end());
    position = begin;
    // Rectangle (0, 0, 2, 2) and point (3, -1) give begin (0, -1) and end (3, 2), so size (3, 3).
    size = end - begin;
}

Rect2 Rect2::grow_side(Side p_side, real_t p_amount) const {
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
    return *this;
}

Rect2 Rect2::grow_individual(real_t p_left, real_t p_top, real_t p_right, real_t p_bottom) const {
    // Left and top move the position back and all four add to the size; negative amounts shrink.
    // grow(1) on (0, 0, 2, 2) gives (-1, -1, 4, 4).
    return Rect2(position - Vector2(p_left, p_top), size + Vector2(p_left + p_right, p_top + p_bottom));
}

bool Rect2::intersects_segment(const Vector2 &p_from, const Vector2 &p_to, Vector2 *r_pos, Vector2 *r_normal) const {
    real_t fraction, sign;
    int axis;
    if (!segment_slab_clip<2>(p_from, p_to, position, position + size, fraction, axis, sign)) {
        return false;
    }
    if (r_normal) {
        Vector2 normal;
        // The normal is set in the component of the crossed axis, with the sign the clip returned.
        normal[axis] = sign;
        *r_normal = normal;
    }
    // The hit point lies at that fraction along the segment.
    if (r_pos) {
        *r_pos = p_from + (p_to - p_from) * fraction;
    }
    return true;
}

namespace {

void rect2_project_range(const Vector2 &p_axis, const Vector2 *p_points, real_t &r_min, real_t &r_max) {
    // Needs exactly four points; the first seeds both bounds.
    r_min = r_max = p_axis.dot(p_points[0]);
    for (int i = 1; i < 4; i++) {
        const real_t d = p_axis.dot(p_points[i]);
        r_min = Math::min(r_min, d);
        r_max = Math::max(r_max, d);
    }
}

} // namespace

bool Rect2::intersects_transformed(const Transform2D &p_xform, const Rect2 &p_rect) const {
    const Vector2 own[4] = {
        position,
        Vector2(position.x + size.x, position.y),
        Vector2(position.x, position.y + size.y),
        position + size,
    };
    const Vector2 other[4] = {
        p_xform.xform(p_rect.position),
        p_xform.xform(Vector2(p_rect.position.x + p_rect.size.x, p_rect.position.y)),
        p_xform.xform(Vector2(p_rect.position.x, p_rect.position.y + p_rect.size.y)),
        p_xform.xform(p_rect.position + p_rect.size),
    };

    // Quick rejection on this rectangle's own axes.
    bool above = false, below = false, right = false, left = false;
    // Each flag records whether some transformed corner lies on the inner side of one edge. If any
    // flag stays false, all corners lie at or beyond that edge and the rectangles are apart.
    for (const Vector2 &p : other) {
        above = above || p.y > position.y;
        below = below || p.y < position.y + size.y;
        right = right || p.x > position.x;
        left = left || p.x < position.x + size.x;
    }
    if (!above || !below || !right || !left) {
        return false;
    }

    // The remaining separating axes are the transformed rectangle's edge directions, the columns
    // of p_xform. Overlapping projections on these and the two own axes mean the rectangles meet.
    for (int axis = 0; axis < 2; axis++) {
        real_t min_a, max_a, min_b, max_b;
        rect2_project_range(p_xform.columns[axis], own, min_a, max_a);
        rect2_project_range(p_xform.columns[axis], other, min_b, max_b);
        if (min_a > max_b || min_b > max_a) {
            return false;
        }
    }
    return true;
}
