/*
 * Declares the script-facing Geometry2D object, whose methods take and return engine value types
 * so ClassDB can bind them. Each method maps onto a ::Geometry2D routine or a local computation in
 * the matching source. The first instance constructed publishes itself as the singleton, and only
 * that instance's destructor clears it. The three enumerations mirror the routines' values, and
 * the VARIANT_ENUM_CAST lines let them pass through Variant in bound calls.
 */
#pragma once

#include "core/math/geometry_2d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace CoreBind {

// The script face of the 2D geometry routines; it holds no state.
class Geometry2D : public Object {
    ZYCLASS(Geometry2D, Object);

    // Set by the first constructor call only; get_singleton returns null before that and after
    // that instance is destroyed.
    static inline Geometry2D *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    // Same values as the routines' own enumerations, passed through unchanged.
    enum PolyBooleanOperation {
        OPERATION_UNION = ::Geometry2D::OPERATION_UNION,
        OPERATION_DIFFERENCE = ::Geometry2D::OPERATION_DIFFERENCE,
        OPERATION_INTERSECTION = ::Geometry2D::OPERATION_INTERSECTION,
        OPERATION_XOR = ::Geometry2D::OPERATION_XOR,
    };
    // Corner styles for offsetting; JOIN_SQUARE is the default in both offset methods.
    enum PolyJoinType {
        JOIN_SQUARE = ::Geometry2D::JOIN_SQUARE,
        JOIN_ROUND = ::Geometry2D::JOIN_ROUND,
        JOIN_MITER = ::Geometry2D::JOIN_MITER,
    };
    // END_POLYGON treats the path as closed; offset_polyline refuses it and points callers to
    // offset_polygon.
    enum PolyEndType {
        END_POLYGON = ::Geometry2D::END_POLYGON,
        END_JOINED = ::Geometry2D::END_JOINED,
        END_BUTT = ::Geometry2D::END_BUTT,
        END_SQUARE = ::Geometry2D::END_SQUARE,
        END_ROUND = ::Geometry2D::END_ROUND,
    };

    static Geometry2D *get_singleton() { return singleton; }

    bool is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius);
    real_t segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos,
                                     real_t p_circle_radius);
    Variant segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b,
                                       const Vector2 &p_to_b);
    Variant line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b,
                                 const Vector2 &p_dir_b);
    Vector<Vector2> get_closest_points_between_segments(const Vector2 &p1, const Vector2 &q1, const Vector2 &p2,
                                                        const Vector2 &q2);
    Vector2 get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
    Vector2 get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b);
    bool point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b, const Vector2 &c) const;
    bool is_polygon_clockwise(const Vector<Vector2> &p_polygon);
    bool is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon);
    Vector<int> triangulate_polygon(const Vector<Vector2> &p_polygon);
    Vector<int> triangulate_delaunay(const Vector<Vector2> &p_points);
    Vector<Vector2> convex_hull(const Vector<Vector2> &p_points);
    Array decompose_polygon_in_convex(const Vector<Vector2> &p_polygon);

    Array merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
    Array clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
    Array intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
    Array exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b);
    Array clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
    Array intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon);
    // These C++ defaults apply to direct calls; script calls get the DEFVAL values registered in
    // _bind_methods, which are the same.
    Array offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE);
    Array offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type = JOIN_SQUARE,
                          PolyEndType p_end_type = END_SQUARE);

    Dictionary make_atlas(const Vector<Vector2> &p_rects);
    Array bresenham_line(const Vector2i &p_from, const Vector2i &p_to);

    // Later instances leave the singleton alone, so the first one stays published.
    Geometry2D() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~Geometry2D() override;
};

} // namespace CoreBind

// Lets the three enums be used as parameter types of bound methods by passing them through
// Variant.
VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyBooleanOperation);
VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyJoinType);
VARIANT_ENUM_CAST(CoreBind::Geometry2D::PolyEndType);
