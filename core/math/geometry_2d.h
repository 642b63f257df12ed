#pragma once

#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/templates/vector.h"

// 2D geometry functions shared by the engine and the script-facing Geometry2D.
class Geometry2D {
public:
    enum PolyBooleanOperation {
        OPERATION_UNION,
        OPERATION_DIFFERENCE,
        OPERATION_INTERSECTION,
        OPERATION_XOR,
    };
    enum PolyJoinType {
        JOIN_SQUARE,
        JOIN_ROUND,
        JOIN_MITER,
    };
    enum PolyEndType {
        END_POLYGON,
        END_JOINED,
        END_BUTT,
        END_SQUARE,
        END_ROUND,
    };

    // Boolean operation of path A against path B; with an open A only the
    // polylines of the result are returned. Even-odd fill.
    static Vector<Vector<Vector2>> _polypaths_do_operation(PolyBooleanOperation p_op,
                                                           const Vector<Vector2> &p_polypath_a,
                                                           const Vector<Vector2> &p_polypath_b,
                                                           bool p_is_a_open = false);
    static Vector<Vector<Vector2>> _polypath_offset(const Vector<Vector2> &p_polypath, real_t p_delta,
                                                    PolyJoinType p_join_type, PolyEndType p_end_type);

    static Vector<Vector<Vector2>> merge_polygons(const Vector<Vector2> &p_a, const Vector<Vector2> &p_b) {
        return _polypaths_do_operation(OPERATION_UNION, p_a, p_b);
    }
    static Vector<Vector<Vector2>> clip_polygons(const Vector<Vector2> &p_a, const Vector<Vector2> &p_b) {
        return _polypaths_do_operation(OPERATION_DIFFERENCE, p_a, p_b);
    }
    static Vector<Vector<Vector2>> intersect_polygons(const Vector<Vector2> &p_a, const Vector<Vector2> &p_b) {
        return _polypaths_do_operation(OPERATION_INTERSECTION, p_a, p_b);
    }
    static Vector<Vector<Vector2>> exclude_polygons(const Vector<Vector2> &p_a, const Vector<Vector2> &p_b) {
        return _polypaths_do_operation(OPERATION_XOR, p_a, p_b);
    }
    static Vector<Vector<Vector2>> clip_polyline_with_polygon(const Vector<Vector2> &p_polyline,
                                                              const Vector<Vector2> &p_polygon) {
        return _polypaths_do_operation(OPERATION_DIFFERENCE, p_polyline, p_polygon, true);
    }
    static Vector<Vector<Vector2>> intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline,
                                                                   const Vector<Vector2> &p_polygon) {
        return _polypaths_do_operation(OPERATION_INTERSECTION, p_polyline, p_polygon, true);
    }
    static Vector<Vector<Vector2>> offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta,
                                                  PolyJoinType p_join_type) {
        return _polypath_offset(p_polygon, p_delta, p_join_type, END_POLYGON);
    }
    static Vector<Vector<Vector2>> offset_polyline(const Vector<Vector2> &p_polyline, real_t p_delta,
                                                   PolyJoinType p_join_type, PolyEndType p_end_type) {
        return _polypath_offset(p_polyline, p_delta, p_join_type, p_end_type);
    }
    // Convex pieces covering the polygons less the holes; empty on failure.
    static Vector<Vector<Vector2>> decompose_many_polygons_in_convex(const Vector<Vector<Vector2>> &p_polygons,
                                                                     const Vector<Vector<Vector2>> &p_holes);
    static Vector<Vector<Vector2>> decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
        Vector<Vector<Vector2>> polygons;
        polygons.push_back(p_polygon);
        return decompose_many_polygons_in_convex(polygons, Vector<Vector<Vector2>>());
    }
    // Appends the outlines of the union to r_out_polygons and its holes to r_out_holes.
    static void merge_many_polygons(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_out_polygons,
                                    Vector<Vector<Vector2>> &r_out_holes);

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
