/*
 * Implements Geometry2D's planar algorithms: a monotone-chain convex hull, crossing-count
 * containment, winding, circle and segment crossing tests, a skyline atlas packer, and polygon
 * booleans, offsets and convex decomposition. Boolean, offset and merge calls convert points to
 * integer paths through Geometry2DClipperScale, run the Clipper library and scale the results
 * back; a clipperException ends the call with no output. Convex decomposition hands the polygons
 * to the polypartition library instead. No function keeps state between calls.
 */
#include "core/math/geometry_2d.h"

#include "core/error/error_macros.h"
#include "core/math/triangulate.h"
#include "core/templates/local_vector.h"

#include <polyclipping/clipper.hpp>
#include <polypartition.h>

namespace {

// Twice the signed area of o, a, b: positive for a counter-clockwise turn.
real_t geometry_2d_turn(const Vector2 &p_o, const Vector2 &p_a, const Vector2 &p_b) {
    return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

} // namespace

Vector<Vector2> Geometry2D::convex_hull(Vector<Vector2> p_points) {
    const int n = p_points.size();
    // With fewer than three points there is no turn to test, so the input is returned unchanged.
    if (n < 3) {
        return p_points;
    }
    p_points.sort();
    const Vector2 *points = p_points.ptr();

    Vector<Vector2> hull;
    // Each chain adds at most n points, so 2n slots cannot overflow; resize(k) trims the unused
    // tail.
    hull.resize(2 * n);
    Vector2 *out = hull.ptrw();
    int k = 0;
    // Lower hull, then upper hull; a non-left turn pops the last point.
    for (int i = 0; i < n; i++) {
        while (k >= 2 && geometry_2d_turn(out[k - 2], out[k - 1], points[i]) <= 0) {
            k--;
        }
        out[k++] = points[i];
    }
    // lower_end keeps the upper pass from popping into the lower chain. For the unit square's
    // corners the two passes give (0,0), (1,0), (1,1), (0,1), (0,0).
    for (int i = n - 2, lower_end = k + 1; i >= 0; i--) {
        while (k >= lower_end && geometry_2d_turn(out[k - 2], out[k - 1], points[i]) <= 0) {
            k--;
        }
        out[k++] = points[i];
    }
    hull.resize(k);
    return hull;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
    const int n = p_polygon.size();
    if (n < 3) {
        return false;
    }
    const Vector2 *polygon = p_polygon.ptr();
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 &a = polygon[i];
        const Vector2 &b = polygon[j];
        // An edge counts when one end is strictly above the point's height and the other is not,
        // and it crosses that height right of the point. The straddle test runs first, so b.y -
        // a.y is never zero in the division. A vertex exactly at the point's height is treated as
        // below it, which keeps a pass through a vertex from counting twice.
        if ((a.y > p_point.y) != (b.y > p_point.y) && p_point.x < (b.x - a.x) * (p_point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
    const int n = p_polygon.size();
    if (n < 3) {
        return false;
    }
    const Vector2 *polygon = p_polygon.ptr();
    // Sums (b.x - a.x) * (b.y + a.y) over every edge, including the closing one. For (0,0), (0,1),
    // (1,0) the terms are 0, 1 and 0, so the sum of 1 returns true; zero-area input returns false.
    real_t sum = 0;
    for (int i = 0; i < n; i++) {
        const Vector2 &a = polygon[i];
        const Vector2 &b = polygon[(i + 1) % n];
        sum += (b.x - a.x) * (b.y + a.y);
    }
    return sum > 0.0f;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos,
                                             real_t p_circle_radius) {
    const Vector2 line_vec = p_to - p_from;
    const Vector2 vec_to_line = p_from - p_circle_pos;

    // |w + v t| = r, a quadratic in t.
    const real_t a = line_vec.dot(line_vec);
    const real_t b = 2 * vec_to_line.dot(line_vec);
    const real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;
    const real_t discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        return -1;
    }
    const real_t root = Math::sqrt(discriminant);
    // t1 is the smaller root, so the entry crossing wins; when the segment starts inside the
    // circle, t1 < 0 and the exit t2 is returned. From (-2,0) to (2,0) against a unit circle at
    // the origin: a = 16, b = -16, c = 3, root 8, t1 = 0.25.
    const real_t t1 = (-b - root) / (2 * a);
    const real_t t2 = (-b + root) / (2 * a);
    if (t1 >= 0 && t1 <= 1) {
        return t1;
    }
    if (t2 >= 0 && t2 <= 1) {
        return t2;
    }
    return -1;
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b,
                                            const Vector2 &p_to_b, Vector2 *r_result) {
    // Work in the frame of A: its start at the origin, its end at (1, 0).
    const Vector2 b = p_to_a - p_from_a;
    const real_t length_squared = b.length_squared();
    // A zero-length segment A has no frame, so it never reports an intersection.
    if (length_squared <= 0) {
        return false;
    }
    const auto to_frame = [&](const Vector2 &p_point) {
        const Vector2 d = p_point - p_from_a;
        // Rotates and divides by |b|², so x is the fraction along A and y the signed distance from
        // A's line, both in units of A's length.
        return Vector2(d.x * b.x + d.y * b.y, d.y * b.x - d.x * b.y) / length_squared;
    };
    const Vector2 c = to_frame(p_from_b);
    const Vector2 d = to_frame(p_to_b);

    // Both ends of B on the same side of A's line.
    if ((c.y < real_t(-CMP_EPSILON) && d.y < real_t(-CMP_EPSILON)) ||
        (c.y > real_t(CMP_EPSILON) && d.y > real_t(CMP_EPSILON))) {
        return false;
    }
    // B parallel to A.
    if (Math::is_equal_approx(c.y, d.y)) {
        return false;
    }
    // Gives the x where B meets y = 0, interpolated from B's end toward its start; the side test
    // has already put the crossing between them, within CMP_EPSILON. A (0,0)-(2,0) and B
    // (1,-1)-(1,1) map to c = (0.5,-0.5) and d = (0.5,0.5), so position is 0.5 and the result is
    // (1,0).
    const real_t position = d.x + (c.x - d.x) * d.y / (d.y - c.y);
    if (position < 0 || position > 1) {
        return false;
    }
    if (r_result) {
        *r_result = p_from_a + b * position;
    }
    return true;
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
    Vector<int> triangles;
    // On failure a fresh empty vector is returned and the triangles vector is discarded.
    if (!Triangulate::triangulate(p_polygon, triangles)) {
        return Vector<int>();
    }
    return triangles;
}

namespace {

// One rectangle's size, the position the packer assigns it and its index in the caller's list. Its
// operator< is inverted, so sort() orders by descending width and heights take no part.
struct AtlasPlacement {
    Vector2i size;
    Vector2i position;
    int index = 0;

    // Widest first.
    bool operator<(const AtlasPlacement &p_other) const { return size.width > p_other.size.width; }
};

// One trial packing: the placements with positions filled in, plus the extent they cover.
struct AtlasCandidate {
    Vector<AtlasPlacement> placements;
    int used_width = 0;
    int used_height = 0;
};

constexpr int ATLAS_TRIALS = 13; // Widths 1 to 4096.

// Smallest power of two at or above the value: 5 gives 8, 8 gives 8, and zero or less gives 0.
int atlas_next_power_of_two(int p_value) {
    if (p_value <= 0) {
        return 0;
    }
    int power = 1;
    while (power < p_value) {
        power <<= 1;
    }
    return power;
}

// Stacks the placements in columns of the given width, row by row.
AtlasCandidate atlas_stack(Vector<AtlasPlacement> p_placements, int p_width) {
    // column_heights is a skyline holding the bottom edge reached so far in each column. Every
    // rectangle width must be at most p_width or the column loops run past it; make_atlas only
    // tries widths at or above the widest rectangle.
    LocalVector<int> column_heights;
    column_heights.resize(p_width);
    for (int &height : column_heights) {
        height = 0;
    }
    AtlasCandidate candidate;
    int cursor = 0;
    int row_limit = 0;
    AtlasPlacement *placements = p_placements.ptrw();
    for (int i = 0; i < p_placements.size(); i++) {
        AtlasPlacement &placement = placements[i];
        const int width = placement.size.width;
        // A rectangle that would overrun the right edge wraps the cursor back to column 0,
        // starting a new row over the skyline.
        if (cursor + width > p_width) {
            cursor = 0;
        }
        int top = 0;
        for (int column = cursor; column < cursor + width; column++) {
            top = Math::max(top, column_heights[column]);
        }
        placement.position = Vector2i(cursor, top);
        const int bottom = top + placement.size.height;
        // The rectangle placed at column 0 sets the row's depth.
        if (cursor == 0) {
            row_limit = bottom;
        }
        for (int column = cursor; column < cursor + width; column++) {
            column_heights[column] = bottom;
        }
        candidate.used_height = Math::max(candidate.used_height, bottom);
        candidate.used_width = Math::max(candidate.used_width, cursor + width);
        // While a rectangle's bottom stays within the row depth the cursor stays put, so the next
        // ones stack downward in the same columns. At width 4, sorted sizes 2x4, 2x1 and 2x1 land
        // at (0,0), (2,0) and (2,1).
        if (cursor == 0 || bottom > row_limit) {
            cursor += width;
        }
    }
    // The placements were taken by value and positioned in place, so each trial works on its own
    // copy.
    candidate.placements = p_placements;
    return candidate;
}

float atlas_aspect(const AtlasCandidate &p_candidate) {
    // Compares the power-of-two sizes the extent rounds up to, giving a ratio of at least 1; an
    // extent of 100 by 30 rounds to 128 by 32, a ratio of 4.
    const float height = float(atlas_next_power_of_two(p_candidate.used_height));
    const float width = float(atlas_next_power_of_two(p_candidate.used_width));
    return height > width ? height / width : width / height;
}

} // namespace

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
    ERR_FAIL_COND(p_rects.is_empty());
    for (int i = 0; i < p_rects.size(); i++) {
        ERR_FAIL_COND(p_rects[i].width <= 0);
        ERR_FAIL_COND(p_rects[i].height <= 0);
    }

    Vector<AtlasPlacement> placements;
    placements.resize(p_rects.size());
    for (int i = 0; i < p_rects.size(); i++) {
        placements.write[i].size = p_rects[i];
        placements.write[i].index = i;
    }
    placements.sort();
    // After sorting, placements[0] is the widest rectangle; trial widths below it are skipped
    // because it could not fit.
    const int widest = placements[0].size.width;

    AtlasCandidate best;
    float best_aspect = 1e20f;
    bool found = false;
    // Tries widths 1, 2, 4 up to 4096 and keeps the most square result; the strict comparison
    // keeps the narrower width on ties.
    for (int i = 0; i < ATLAS_TRIALS; i++) {
        const int width = 1 << i;
        if (width < widest) {
            continue;
        }
        AtlasCandidate candidate = atlas_stack(placements, width);
        const float aspect = atlas_aspect(candidate);
        if (aspect < best_aspect) {
            best_aspect = aspect;
            best = candidate;
            found = true;
        }
    }
    // found stays false only when the widest rectangle exceeds 4096, since the first width tried
    // always beats the 1e20 starting ratio.
    ERR_FAIL_COND_MSG(!found, "Rectangles wider than 4096 cannot be packed into an atlas.");

    r_result.resize(p_rects.size());
    for (int i = 0; i < best.placements.size(); i++) {
        const AtlasPlacement &placement = best.placements[i];
        r_result.write[placement.index] = placement.position;
    }
    // r_size is the covered extent, not its power-of-two rounding.
    r_size = Vector2i(best.used_width, best.used_height);
}

namespace {

// The clipping library works on integers: coordinates are scaled to keep
// the given number of decimal places.
struct Geometry2DClipperScale {
    // Multiplier of 10^decimals, applied on the way in and divided out on the way back.
    double factor;

    explicit Geometry2DClipperScale(int p_decimals) : factor(std::pow(10.0, p_decimals)) {}

    ClipperLib::Path to_path(const Vector<Vector2> &p_points) const {
        ClipperLib::Path path;
        path.reserve(size_t(p_points.size()));
        for (int i = 0; i < p_points.size(); i++) {
            // Rounds to the nearest integer: with five decimals, 1.234567 becomes 123457 and
            // returns as 1.23457.
            path.emplace_back(ClipperLib::cInt(std::llround(double(p_points[i].x) * factor)),
                              ClipperLib::cInt(std::llround(double(p_points[i].y) * factor)));
        }
        return path;
    }

    Vector<Vector2> from_path(const ClipperLib::Path &p_path) const {
        Vector<Vector2> points;
        points.resize(int(p_path.size()));
        Vector2 *out = points.ptrw();
        for (size_t i = 0; i < p_path.size(); i++) {
            out[i] = Vector2(real_t(double(p_path[i].X) / factor), real_t(double(p_path[i].Y) / factor));
        }
        return points;
    }

    Vector<Vector<Vector2>> from_paths(const ClipperLib::Paths &p_paths) const {
        Vector<Vector<Vector2>> polygons;
        for (const ClipperLib::Path &path : p_paths) {
            polygons.push_back(from_path(path));
        }
        return polygons;
    }
};

// Five decimals give a factor of 100000 for booleans and offsets.
constexpr int GEOMETRY_2D_CLIP_DECIMALS = 5;

// OPERATION_UNION and any value outside the listed cases map to union.
ClipperLib::ClipType geometry_2d_clip_type(Geometry2D::PolyBooleanOperation p_op) {
    switch (p_op) {
        case Geometry2D::OPERATION_DIFFERENCE:
            return ClipperLib::ctDifference;
        case Geometry2D::OPERATION_INTERSECTION:
            return ClipperLib::ctIntersection;
        case Geometry2D::OPERATION_XOR:
            return ClipperLib::ctXor;
        case Geometry2D::OPERATION_UNION:
            break;
    }
    return ClipperLib::ctUnion;
}

// JOIN_SQUARE and any unlisted value map to a square join.
ClipperLib::JoinType geometry_2d_join_type(Geometry2D::PolyJoinType p_join) {
    switch (p_join) {
        case Geometry2D::JOIN_ROUND:
            return ClipperLib::jtRound;
        case Geometry2D::JOIN_MITER:
            return ClipperLib::jtMiter;
        case Geometry2D::JOIN_SQUARE:
            break;
    }
    return ClipperLib::jtSquare;
}

// END_POLYGON and any unlisted value treat the path as a closed polygon; END_JOINED makes it a
// closed line instead.
ClipperLib::EndType geometry_2d_end_type(Geometry2D::PolyEndType p_end) {
    switch (p_end) {
        case Geometry2D::END_JOINED:
            return ClipperLib::etClosedLine;
        case Geometry2D::END_BUTT:
            return ClipperLib::etOpenButt;
        case Geometry2D::END_SQUARE:
            return ClipperLib::etOpenSquare;
        case Geometry2D::END_ROUND:
            return ClipperLib::etOpenRound;
        case Geometry2D::END_POLYGON:
            break;
    }
    return ClipperLib::etClosedPolygon;
}

} // namespace

Vector<Vector<Vector2>> Geometry2D::_polypaths_do_operation(PolyBooleanOperation p_op,
                                                            const Vector<Vector2> &p_polypath_a,
                                                            const Vector<Vector2> &p_polypath_b, bool p_is_a_open) {
    const Geometry2DClipperScale scale(GEOMETRY_2D_CLIP_DECIMALS);
    ClipperLib::Clipper clipper;
    // Collinear vertices disappear from the results.
    clipper.PreserveCollinear(false);
    ClipperLib::Paths solution;
    try {
        // A is the subject, closed unless p_is_a_open; B is always added as a closed clip path.
        clipper.AddPath(scale.to_path(p_polypath_a), ClipperLib::ptSubject, !p_is_a_open);
        clipper.AddPath(scale.to_path(p_polypath_b), ClipperLib::ptClip, true);
        if (p_is_a_open) {
            // Open-subject results are read from a PolyTree, from which OpenPathsFromPolyTree
            // copies the open paths; if Execute fails, solution stays empty.
            ClipperLib::PolyTree tree;
            if (clipper.Execute(geometry_2d_clip_type(p_op), tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) {
                ClipperLib::OpenPathsFromPolyTree(tree, solution);
            }
        } else {
            clipper.Execute(geometry_2d_clip_type(p_op), solution, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        }
    } catch (const ClipperLib::clipperException &) {
        // Coordinates beyond the library's range: no result.
        return Vector<Vector<Vector2>>();
    }
    return scale.from_paths(solution);
}

Vector<Vector<Vector2>> Geometry2D::_polypath_offset(const Vector<Vector2> &p_polypath, real_t p_delta,
                                                     PolyJoinType p_join_type, PolyEndType p_end_type) {
    const Geometry2DClipperScale scale(GEOMETRY_2D_CLIP_DECIMALS);
    // The arc tolerance is given in scaled units, so 0.25 * factor means 0.25 in input units.
    ClipperLib::ClipperOffset offset(2.0, 0.25 * scale.factor);
    ClipperLib::Paths solution;
    try {
        offset.AddPath(scale.to_path(p_polypath), geometry_2d_join_type(p_join_type), geometry_2d_end_type(p_end_type));
        // The offset distance is scaled like the coordinates: a delta of 1.5 becomes 150000.
        offset.Execute(solution, double(p_delta) * scale.factor);
    } catch (const ClipperLib::clipperException &) {
        return Vector<Vector<Vector2>>();
    }
    return scale.from_paths(solution);
}

void Geometry2D::merge_many_polygons(const Vector<Vector<Vector2>> &p_polygons, Vector<Vector<Vector2>> &r_out_polygons,
                                     Vector<Vector<Vector2>> &r_out_holes) {
    // Merging keeps only two decimals (a factor of 100), which is coarser than the booleans above.
    const Geometry2DClipperScale scale(2);
    ClipperLib::Paths subjects;
    for (int i = 0; i < p_polygons.size(); i++) {
        subjects.push_back(scale.to_path(p_polygons[i]));
    }
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        // Every polygon is a subject and there is no clip path, so the union merges them with one
        // another under non-zero fill.
        clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException &) {
        // On a clipperException both outputs keep whatever they held before.
        return;
    }
    // Vertices within 0.01 of the line through their neighbours go away.
    ClipperLib::CleanPolygons(solution, 0.01 * scale.factor);
    for (const ClipperLib::Path &path : solution) {
        (ClipperLib::Area(path) >= 0 ? r_out_polygons : r_out_holes).push_back(scale.from_path(path));
    }
}

namespace {

// Copies the points into a polypartition polygon and sets its orientation and hole flags.
TPPLPoly geometry_2d_partition_poly(const Vector<Vector2> &p_points, TPPLOrientation p_orientation, bool p_hole) {
    TPPLPoly poly;
    poly.Init(p_points.size());
    for (int i = 0; i < p_points.size(); i++) {
        poly[i] = TPPLPoint{p_points[i].x, p_points[i].y};
    }
    poly.SetOrientation(p_orientation);
    poly.SetHole(p_hole);
    return poly;
}

} // namespace

Vector<Vector<Vector2>> Geometry2D::decompose_many_polygons_in_convex(const Vector<Vector<Vector2>> &p_polygons,
                                                                      const Vector<Vector<Vector2>> &p_holes) {
    TPPLPolyList input;
    for (int i = 0; i < p_polygons.size(); i++) {
        // All go into one list, outlines first and then holes: outlines are marked
        // counter-clockwise, holes clockwise with the hole flag set.
        input.push_back(geometry_2d_partition_poly(p_polygons[i], TPPL_ORIENTATION_CCW, false));
    }
    for (int i = 0; i < p_holes.size(); i++) {
        input.push_back(geometry_2d_partition_poly(p_holes[i], TPPL_ORIENTATION_CW, true));
    }
    TPPLPolyList parts;
    TPPLPartition partition;
    if (!partition.ConvexPartition_HM(&input, &parts)) {
        ERR_PRINT("Convex decomposing failed!");
        return Vector<Vector<Vector2>>();
    }
    Vector<Vector<Vector2>> pieces;
    for (const TPPLPoly &part : parts) {
        Vector<Vector2> piece;
        // Each convex piece is copied back point by point into its own vector.
        piece.resize(part.GetNumPoints());
        Vector2 *out = piece.ptrw();
        for (int i = 0; i < part.GetNumPoints(); i++) {
            out[i] = Vector2(part[i].x, part[i].y);
        }
        pieces.push_back(piece);
    }
    return pieces;
}
