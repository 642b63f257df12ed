/*
 * Inserts the points one at a time into a triangulation seeded with one large triangle that
 * encloses them all. Each insertion flags every triangle whose circumcircle strictly holds the new
 * point and collects their edges. Edges collected twice are interior to the hole and are dropped;
 * each remaining edge is joined to the point. Triangles that still use an enclosing corner are
 * removed at the end.
 */
#include "core/math/delaunay_2d.h"

#include "core/math/rect2.h"
#include "core/templates/local_vector.h"

namespace {

// One side of a removed triangle; shared is set when another removed triangle has the same side in
// either direction.
struct DelaunayEdge {
    int32_t a = 0;
    int32_t b = 0;
    bool shared = false;
};

// Strictly inside the circumcircle; computed in double so that nearly
// collinear triples do not flip the test.
bool delaunay_circle_contains(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c, const Vector2 &p_point) {
    // Shifting every point by p_point puts it at the origin, which turns the in-circle test into
    // this 3 x 3 determinant of the shifted points and their squared lengths.
    const double ax = double(p_a.x) - p_point.x, ay = double(p_a.y) - p_point.y;
    const double bx = double(p_b.x) - p_point.x, by = double(p_b.y) - p_point.y;
    const double cx = double(p_c.x) - p_point.x, cy = double(p_c.y) - p_point.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    const double orientation =
        (double(p_b.x) - p_a.x) * (double(p_c.y) - p_a.y) - (double(p_b.y) - p_a.y) * (double(p_c.x) - p_a.x);
    // The sign of det depends on the winding of a, b, c, so it is read against the orientation,
    // and triangles built in either winding test correctly. A collinear triple (orientation 0)
    // takes the det < 0 branch.
    return orientation > 0 ? det > 0 : det < 0;
}

bool delaunay_same_edge(const DelaunayEdge &p_l, const DelaunayEdge &p_r) {
    // Edges are undirected: (2, 5) matches (5, 2).
    return (p_l.a == p_r.a && p_l.b == p_r.b) || (p_l.a == p_r.b && p_l.b == p_r.a);
}

} // namespace

Vector<DelaunayTriangulator2D::Triangle> DelaunayTriangulator2D::triangulate(const Vector<Vector2> &p_points) {
    const int32_t count = p_points.size();
    if (count < 3) {
        return Vector<Triangle>();
    }

    // The points plus three corners of a triangle far around all of them.
    LocalVector<Vector2> points;
    points.resize(count + 3);
    // The box starts at the first point with zero size, so the origin is not pulled into the
    // bounds.
    Rect2 bounds(p_points[0], Vector2());
    for (int32_t i = 0; i < count; i++) {
        points[i] = p_points[i];
        bounds.expand_to(p_points[i]);
    }
    // Example: points spanning 4 by 2 give reach 80. The floor of 1 still gives reach 20 when all
    // points coincide.
    const real_t reach = MAX(MAX(bounds.size.x, bounds.size.y), real_t(1)) * 20;
    const Vector2 centre = bounds.get_center();
    points[count] = centre + Vector2(-reach, -reach);
    points[count + 1] = centre + Vector2(0, reach);
    points[count + 2] = centre + Vector2(reach, -reach);

    LocalVector<Triangle> triangles;
    triangles.push_back(Triangle(count, count + 1, count + 2));
    LocalVector<DelaunayEdge> rim;

    for (int32_t i = 0; i < count; i++) {
        rim.clear();
        for (Triangle &t : triangles) {
            // Every current triangle is tested; there is no search structure.
            if (delaunay_circle_contains(points[t.points[0]], points[t.points[1]], points[t.points[2]], points[i])) {
                t.bad = true;
                for (int k = 0; k < 3; k++) {
                    rim.push_back({t.points[k], t.points[(k + 1) % 3], false});
                }
            }
        }
        // Edges shared by two removed triangles are inside the hole.
        for (uint32_t j = 0; j < rim.size(); j++) {
            // Both copies are flagged, so neither side of an interior edge is used again.
            for (uint32_t k = j + 1; k < rim.size(); k++) {
                if (delaunay_same_edge(rim[j], rim[k])) {
                    rim[j].shared = true;
                    rim[k].shared = true;
                }
            }
        }
        // A bad triangle is replaced by the last one, so order is not kept, and j stays put so the
        // moved triangle is checked too.
        for (uint32_t j = 0; j < triangles.size();) {
            if (triangles[j].bad) {
                triangles[j] = triangles[triangles.size() - 1];
                triangles.resize(triangles.size() - 1);
            } else {
                j++;
            }
        }
        for (const DelaunayEdge &e : rim) {
            if (!e.shared) {
                // If no circle held point i strictly, for example a repeat of an earlier point,
                // the rim is empty and the point joins no triangle.
                triangles.push_back(Triangle(e.a, e.b, i));
            }
        }
    }

    Vector<Triangle> result;
    for (const Triangle &t : triangles) {
        // Triangles using an enclosing corner (index count or above) are dropped, so every index
        // in the result refers to p_points.
        if (t.points[0] < count && t.points[1] < count && t.points[2] < count) {
            result.push_back(t);
        }
    }
    return result;
}
