/*
 * Exposes the 2D geometry routines to scripts through the Geometry2D object. Some methods forward
 * to the engine's ::Geometry2D routines, and others compute the answer here. Results that may be
 * absent come back as a null Variant rather than a value. Every polygon-list result is repacked by
 * geometry_2d_polygon_list into an Array typed as packed Vector2 arrays. The anonymous-namespace
 * helpers hold no state, and _bind_methods registers each method and enum constant with ClassDB,
 * which is how scripts reach them.
 */
#include "core/bind/geometry_2d_bind.h"

#include "core/math/delaunay_2d.h"

#include <cstdlib>

namespace CoreBind {

namespace {

// Copies each polygon, in order, into an Array typed as PACKED_VECTOR2_ARRAY, so scripts receive a
// typed list; an empty input gives an empty typed Array.
Array geometry_2d_polygon_list(const Vector<Vector<Vector2>> &p_polygons) {
    Array list;
    list.set_typed(Variant::PACKED_VECTOR2_ARRAY, StringName(), Variant());
    for (int i = 0; i < p_polygons.size(); i++) {
        list.push_back(p_polygons[i]);
    }
    return list;
}

// Returns 1, -1 or 0 by the sign of the value; bresenham_line uses it as the step per axis, which
// is 0 when that axis does not change.
int32_t geometry_2d_sign(int32_t p_value) {
    return p_value > 0 ? 1 : (p_value < 0 ? -1 : 0);
}

// Clamps into [0, 1]: negatives give 0 and values above 1 give 1, e.g. 1.7 gives 1.
real_t geometry_2d_clamp01(real_t p_value) {
    return p_value < 0 ? 0 : MIN(p_value, real_t(1));
}

// Projects the point onto the line through a and b, where u is its position along a→b as a
// fraction of the segment length. For a=(0,0), b=(4,0) and point (1,3), u is 4/16=0.25, giving
// (1,0). With p_capped, u at or outside [0, 1] snaps to the nearer end, so point (-2,1) gives a
// when capped and (-2,0) when uncapped.
Vector2 geometry_2d_closest_on_line(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b, bool p_capped) {
    const Vector2 n = p_b - p_a;
    const real_t l2 = n.length_squared();
    // A segment whose end points (nearly) coincide has no direction and dividing by l2 would blow
    // up, so a is returned.
    if (l2 < 1e-20f) {
        return p_a;
    }
    const real_t u = n.dot(p_point - p_a) / l2;
    if (p_capped && u <= 0) {
        return p_a;
    }
    if (p_capped && u >= 1) {
        return p_b;
    }
    return p_a + n * u;
}

} // namespace

// Clears the shared pointer only when it still names this object, so destroying a later instance
// leaves the first one published.
Geometry2D::~Geometry2D() {
    if (singleton == this) {
        singleton = nullptr;
    }
}

// Compares squared distances to avoid a square root; a point exactly on the circle counts as
// inside.
bool Geometry2D::is_point_in_circle(const Vector2 &p_point, const Vector2 &p_circle_pos, real_t p_circle_radius) {
    return p_point.distance_squared_to(p_circle_pos) <= p_circle_radius * p_circle_radius;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos,
                                             real_t p_circle_radius) {
    return ::Geometry2D::segment_intersects_circle(p_from, p_to, p_circle_pos, p_circle_radius);
}

// Returns the crossing point, or a null Variant when the routine reports no crossing, so scripts
// test the result against null.
Variant Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b,
                                               const Vector2 &p_to_b) {
    Vector2 result;
    if (::Geometry2D::segment_intersects_segment(p_from_a, p_to_a, p_from_b, p_to_b, &result)) {
        return result;
    }
    return Variant();
}

// Treats both inputs as infinite lines, each given by a point and a direction. denom is the cross
// product of the two directions; near zero the lines are parallel and a null Variant is returned.
// Example: from_a (0,0), dir_a (1,0), from_b (2,-1) and dir_b (0,1) give denom 1, t 2 and the
// point (2,0).
Variant Geometry2D::line_intersects_line(const Vector2 &p_from_a, const Vector2 &p_dir_a, const Vector2 &p_from_b,
                                         const Vector2 &p_dir_b) {
    const real_t denom = p_dir_b.y * p_dir_a.x - p_dir_b.x * p_dir_a.y;
    if (Math::abs(denom) < 0.00001f) {
        return Variant();
    }
    const real_t t = (p_dir_b.x * (p_from_a.y - p_from_b.y) - p_dir_b.y * (p_from_a.x - p_from_b.x)) / denom;
    return p_from_a + p_dir_a * t;
}

// Finds s on p1→q1 and t on p2→q2 that bring the two points closest, and returns [point on first,
// point on second]. Zero-length segments are handled first. If both are degenerate the start
// points are returned; if one is, its parameter stays 0 and the other's projection is clamped.
// Otherwise s is the clamped general solution and t follows from s. If t leaves [0, 1], it is
// clamped and s is recomputed for that end.
Vector<Vector2> Geometry2D::get_closest_points_between_segments(const Vector2 &p1, const Vector2 &q1, const Vector2 &p2,
                                                                const Vector2 &q2) {
    const Vector2 d1 = q1 - p1;
    const Vector2 d2 = q2 - p2;
    const Vector2 r = p1 - p2;
    const real_t a = d1.dot(d1);
    const real_t e = d2.dot(d2);
    const real_t f = d2.dot(r);
    real_t s = 0;
    real_t t = 0;
    constexpr real_t EPSILON = 0.00001f;
    if (a <= EPSILON && e <= EPSILON) {
        return Vector<Vector2>({p1, p2});
    }
    if (a <= EPSILON) {
        t = geometry_2d_clamp01(f / e);
    } else {
        const real_t c = d1.dot(r);
        if (e <= EPSILON) {
            s = geometry_2d_clamp01(-c / a);
        } else {
            const real_t b = d1.dot(d2);
            const real_t denom = a * e - b * b;
            // denom is zero for parallel segments; s then starts at 0, and t is derived from it
            // and clamped below.
            s = denom != 0 ? geometry_2d_clamp01((b * f - c * e) / denom) : 0;
            // t is the projection of the point at s onto the second segment's line, so it may
            // still lie outside [0, 1].
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = geometry_2d_clamp01(-c / a);
            } else if (t > 1) {
                t = 1;
                s = geometry_2d_clamp01((b - c) / a);
            }
        }
    }
    return Vector<Vector2>({p1 + d1 * s, p2 + d2 * t});
}

// Capped: the result always lies between p_a and p_b inclusive.
Vector2 Geometry2D::get_closest_point_to_segment(const Vector2 &p_point, const Vector2 &p_a, const Vector2 &p_b) {
    return geometry_2d_closest_on_line(p_point, p_a, p_b, true);
}

// Uncapped: the result may lie beyond either end, anywhere on the infinite line.
Vector2 Geometry2D::get_closest_point_to_segment_uncapped(const Vector2 &p_point, const Vector2 &p_a,
                                                          const Vector2 &p_b) {
    return geometry_2d_closest_on_line(p_point, p_a, p_b, false);
}

// The point is inside when the three cross products of the corner vectors seen from s share one
// sign, so either winding order works. A zero product counts as not positive. A point on an edge
// is therefore accepted only when the other two products are also not positive.
bool Geometry2D::point_is_inside_triangle(const Vector2 &s, const Vector2 &a, const Vector2 &b,
                                          const Vector2 &c) const {
    const Vector2 an = a - s;
    const Vector2 bn = b - s;
    const Vector2 cn = c - s;
    const bool orientation = an.cross(bn) > 0;
    if ((bn.cross(cn) > 0) != orientation) {
        return false;
    }
    return (cn.cross(an) > 0) == orientation;
}

// Sums (x2 - x1)(y2 + y1) over each edge, wrapping the last point to the first, and a positive sum
// is reported as clockwise. Example: (0,0), (0,1), (1,1), (1,0) gives 0 + 2 + 0 + 0 = 2, so true.
// Fewer than three points give false.
bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
    const int count = p_polygon.size();
    if (count < 3) {
        return false;
    }
    real_t sum = 0;
    for (int i = 0; i < count; i++) {
        const Vector2 &current = p_polygon[i];
        const Vector2 &next = p_polygon[(i + 1) % count];
        sum += (next.x - current.x) * (next.y + current.y);
    }
    return sum > 0;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
    return ::Geometry2D::is_point_in_polygon(p_point, p_polygon);
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
    return ::Geometry2D::triangulate_polygon(p_polygon);
}

// Flattens the triangles into one index list with three entries per triangle, so triangle i
// occupies entries 3i to 3i+2.
Vector<int> Geometry2D::triangulate_delaunay(const Vector<Vector2> &p_points) {
    const Vector<DelaunayTriangulator2D::Triangle> triangles = DelaunayTriangulator2D::triangulate(p_points);
    Vector<int> indices;
    indices.resize(triangles.size() * 3);
    int *write = indices.ptrw();
    for (int i = 0; i < triangles.size(); i++) {
        for (int k = 0; k < 3; k++) {
            write[i * 3 + k] = triangles[i].points[k];
        }
    }
    return indices;
}

Vector<Vector2> Geometry2D::convex_hull(const Vector<Vector2> &p_points) {
    return ::Geometry2D::convex_hull(p_points);
}

// The polygon-list result is repacked into a typed Array by the helper; the boolean and polyline
// methods below do the same.
Array Geometry2D::decompose_polygon_in_convex(const Vector<Vector2> &p_polygon) {
    return geometry_2d_polygon_list(::Geometry2D::decompose_polygon_in_convex(p_polygon));
}

Array Geometry2D::merge_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
    return geometry_2d_polygon_list(::Geometry2D::merge_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::clip_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
    return geometry_2d_polygon_list(::Geometry2D::clip_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::intersect_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
    return geometry_2d_polygon_list(::Geometry2D::intersect_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::exclude_polygons(const Vector<Vector2> &p_polygon_a, const Vector<Vector2> &p_polygon_b) {
    return geometry_2d_polygon_list(::Geometry2D::exclude_polygons(p_polygon_a, p_polygon_b));
}

Array Geometry2D::clip_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
    return geometry_2d_polygon_list(::Geometry2D::clip_polyline_with_polygon(p_polyline, p_polygon));
}

Array Geometry2D::intersect_polyline_with_polygon(const Vector<Vector2> &p_polyline, const Vector<Vector2> &p_polygon) {
    return geometry_2d_polygon_list(::Geometry2D::intersect_polyline_with_polygon(p_polyline, p_polygon));
}

// The script enum is cast straight to the routine's enum, which relies on the mirrored values. The
// end type is fixed to END_POLYGON, so the path is treated as closed.
Array Geometry2D::offset_polygon(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type) {
    return geometry_2d_polygon_list(::Geometry2D::_polypath_offset(
        p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::END_POLYGON));
}

Array Geometry2D::offset_polyline(const Vector<Vector2> &p_polygon, real_t p_delta, PolyJoinType p_join_type,
                                  PolyEndType p_end_type) {
    // END_POLYGON belongs to offset_polygon; here it is refused and nothing is offset.
    if (p_end_type == END_POLYGON) {
        // The report of a failed condition check, in its fixed shape; the
        // script still gets a typed empty list.
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "Condition \"p_end_type == END_POLYGON\" is true. Returning: Vector<Vector<Point2>>()",
                         "Attempt to offset a polyline like a polygon (use offset_polygon instead).");
        return geometry_2d_polygon_list(Vector<Vector<Vector2>>());
    }
    return geometry_2d_polygon_list(::Geometry2D::_polypath_offset(
        p_polygon, p_delta, ::Geometry2D::PolyJoinType(p_join_type), ::Geometry2D::PolyEndType(p_end_type)));
}

// Converts each rectangle size to Vector2i. ::Geometry2D::make_atlas then fills the positions and
// the total atlas size, and the positions are converted back to Vector2. The Dictionary holds the
// positions under "points" and the atlas size under "size".
Dictionary Geometry2D::make_atlas(const Vector<Vector2> &p_rects) {
    Vector<Vector2i> sizes;
    sizes.resize(p_rects.size());
    Vector2i *write = sizes.ptrw();
    for (int i = 0; i < p_rects.size(); i++) {
        write[i] = Vector2i(p_rects[i]);
    }
    Vector<Vector2i> positions;
    Vector2i size;
    ::Geometry2D::make_atlas(sizes, positions, size);

    Vector<Vector2> points;
    points.resize(positions.size());
    Vector2 *points_write = points.ptrw();
    for (int i = 0; i < positions.size(); i++) {
        points_write[i] = Vector2(positions[i]);
    }
    Dictionary atlas;
    atlas["points"] = points;
    atlas["size"] = size;
    return atlas;
}

// Steps one cell at a time along the axis with the larger change, using doubled deltas so the
// error term stays an integer. Example (0,0) to (3,1): delta is (6,2) and err starts at 3. err
// falls to 1, then to -1, which moves y up and adds 6. The points are (0,0), (1,0), (2,1), (3,1).
// Equal end points give a single point, and equal deltas make y the major axis.
Array Geometry2D::bresenham_line(const Vector2i &p_from, const Vector2i &p_to) {
    const Vector2i difference = p_to - p_from;
    const Vector2i delta = Vector2i(std::abs(difference.x), std::abs(difference.y)) * 2;
    const Vector2i step = Vector2i(geometry_2d_sign(difference.x), geometry_2d_sign(difference.y));
    Vector2i current = p_from;

    LocalVector<Vector2i> points;
    // The major axis advances every step; the minor one when the error runs out.
    const int major = delta.x > delta.y ? 0 : 1;
    const int minor = 1 - major;
    int err = std::abs(difference[major]);
    // The loop stops before recording the point whose major coordinate matches p_to, so that last
    // point is pushed after the loop.
    while (current[major] != p_to[major]) {
        points.push_back(current);
        err -= delta[minor];
        if (err < 0) {
            current[minor] += step[minor];
            err += delta[major];
        }
        current[major] += step[major];
    }
    points.push_back(current);

    // Copies into an Array typed as VECTOR2I so scripts get a typed list.
    Array line;
    line.set_typed(Variant::VECTOR2I, StringName(), Variant());
    line.resize(int(points.size()));
    for (uint32_t i = 0; i < points.size(); i++) {
        line[int(i)] = points[i];
    }
    return line;
}

// Registers each script-visible method by name; DEFVAL supplies defaults for trailing parameters,
// so offset_polyline accepts two, three or four arguments from scripts. The enum constants are
// then exposed under their own names.
void Geometry2D::_bind_methods() {
    ClassDB::bind_method("is_point_in_circle", &Geometry2D::is_point_in_circle);
    ClassDB::bind_method("segment_intersects_circle", &Geometry2D::segment_intersects_circle);
    ClassDB::bind_method("segment_intersects_segment", &Geometry2D::segment_intersects_segment);
    ClassDB::bind_method("line_intersects_line", &Geometry2D::line_intersects_line);
    ClassDB::bind_method("get_closest_points_between_segments", &Geometry2D::get_closest_points_between_segments);
    ClassDB::bind_method("get_closest_point_to_segment", &Geometry2D::get_closest_point_to_segment);
    ClassDB::bind_method("get_closest_point_to_segment_uncapped", &Geometry2D::get_closest_point_to_segment_uncapped);
    ClassDB::bind_method("point_is_inside_triangle", &Geometry2D::point_is_inside_triangle);
    ClassDB::bind_method("is_polygon_clockwise", &Geometry2D::is_polygon_clockwise);
    ClassDB::bind_method("is_point_in_polygon", &Geometry2D::is_point_in_polygon);
    ClassDB::bind_method("triangulate_polygon", &Geometry2D::triangulate_polygon);
    ClassDB::bind_method("triangulate_delaunay", &Geometry2D::triangulate_delaunay);
    ClassDB::bind_method("convex_hull", &Geometry2D::convex_hull);
    ClassDB::bind_method("decompose_polygon_in_convex", &Geometry2D::decompose_polygon_in_convex);
    ClassDB::bind_method("merge_polygons", &Geometry2D::merge_polygons);
    ClassDB::bind_method("clip_polygons", &Geometry2D::clip_polygons);
    ClassDB::bind_method("intersect_polygons", &Geometry2D::intersect_polygons);
    ClassDB::bind_method("exclude_polygons", &Geometry2D::exclude_polygons);
    ClassDB::bind_method("clip_polyline_with_polygon", &Geometry2D::clip_polyline_with_polygon);
    ClassDB::bind_method("intersect_polyline_with_polygon", &Geometry2D::intersect_polyline_with_polygon);
    ClassDB::bind_method("offset_polygon", &Geometry2D::offset_polygon, DEFVAL(JOIN_SQUARE));
    ClassDB::bind_method("offset_polyline", &Geometry2D::offset_polyline, DEFVAL(JOIN_SQUARE), DEFVAL(END_SQUARE));
    ClassDB::bind_method("make_atlas", &Geometry2D::make_atlas);
    ClassDB::bind_method("bresenham_line", &Geometry2D::bresenham_line);

    BIND_ENUM_CONSTANT(OPERATION_UNION);
    BIND_ENUM_CONSTANT(OPERATION_DIFFERENCE);
    BIND_ENUM_CONSTANT(OPERATION_INTERSECTION);
    BIND_ENUM_CONSTANT(OPERATION_XOR);

    BIND_ENUM_CONSTANT(JOIN_SQUARE);
    BIND_ENUM_CONSTANT(JOIN_ROUND);
    BIND_ENUM_CONSTANT(JOIN_MITER);

    BIND_ENUM_CONSTANT(END_POLYGON);
    BIND_ENUM_CONSTANT(END_JOINED);
    BIND_ENUM_CONSTANT(END_BUTT);
    BIND_ENUM_CONSTANT(END_SQUARE);
    BIND_ENUM_CONSTANT(END_ROUND);
}

} // namespace CoreBind
