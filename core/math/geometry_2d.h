#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

// 2D geometry functions shared by the engine and the script-facing Geometry2D.
class Geometry2D {
public:
    // Monotone chain over the sorted points, collinear points dropped; the
    // first hull point is repeated at the end.
    static Vector<Vector2> convex_hull(Vector<Vector2> p_points);
    // Even-odd rule; false for fewer than three points.
    static bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
    static bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
    // Fraction along the segment of its first crossing with the circle, or -1.
    static real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos,
                                            real_t p_circle_radius);
    static bool segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b,
                                           const Vector2 &p_to_b, Vector2 *r_result = nullptr);
    // Three indices per triangle; empty when the polygon cannot be cut.
    static Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);

    // Packs the rectangles into one atlas of roughly square proportions and
    // writes their positions in input order; bad input is reported and leaves
    // both outputs untouched.
    static void make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size);
};
