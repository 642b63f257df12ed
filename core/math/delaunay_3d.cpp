/*
 * Tetrahedralizes the points by the same insertion scheme as the 2D triangulator, seeded with one
 * large tetrahedron around them all. For each point, every tetrahedron whose circumsphere strictly
 * holds it is flagged and its four faces are collected. Faces collected twice lie inside the hole
 * and are discarded; each remaining face is joined to the point. After the last point, tetrahedra
 * that use an enclosing corner are removed.
 */
#include "core/math/delaunay_3d.h"

#include "core/math/aabb.h"
#include "core/templates/local_vector.h"

#include <algorithm>

namespace {

// points keeps the face's corner order for building the new tetrahedron; sorted holds an ascending
// copy so faces compare regardless of order.
struct DelaunayFace {
    int32_t points[3] = {0, 0, 0};
    int32_t sorted[3] = {0, 0, 0};
    bool shared = false;
};

DelaunayFace delaunay_face(int32_t p_a, int32_t p_b, int32_t p_c) {
    DelaunayFace face;
    face.points[0] = face.sorted[0] = p_a;
    face.points[1] = face.sorted[1] = p_b;
    face.points[2] = face.sorted[2] = p_c;
    std::sort(face.sorted, face.sorted + 3);
    return face;
}

// Six times the signed volume of (a, b, c, d): the determinant of a - d, b - d and c - d. It is
// zero when the four points are coplanar.
double delaunay_orientation(const Vector3 &p_a, const Vector3 &p_b, const Vector3 &p_c, const Vector3 &p_d) {
    const double ax = double(p_a.x) - p_d.x, ay = double(p_a.y) - p_d.y, az = double(p_a.z) - p_d.z;
    const double bx = double(p_b.x) - p_d.x, by = double(p_b.y) - p_d.y, bz = double(p_b.z) - p_d.z;
    const double cx = double(p_c.x) - p_d.x, cy = double(p_c.y) - p_d.y, cz = double(p_c.z) - p_d.z;
    return ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
}

// Strictly inside the circumsphere of (a, b, c, d), whatever their orientation;
// in double so that nearly flat tetrahedra do not flip the test.
bool delaunay_sphere_contains(const Vector3 *p_tet[4], const Vector3 &p_point) {
    // Each row is a corner shifted by p_point with its squared length as the fourth entry, which
    // places p_point at the origin and leaves a 4 x 4 determinant.
    double rows[4][4];
    for (int i = 0; i < 4; i++) {
        const double x = double(p_tet[i]->x) - p_point.x;
        const double y = double(p_tet[i]->y) - p_point.y;
        const double z = double(p_tet[i]->z) - p_point.z;
        rows[i][0] = x;
        rows[i][1] = y;
        rows[i][2] = z;
        rows[i][3] = x * x + y * y + z * z;
    }
    // Expansion of the 4 x 4 determinant along its last column.
    auto minor3 = [&](int p_skip) {
        int r[3];
        for (int i = 0, k = 0; i < 4; i++) {
            if (i != p_skip) {
                r[k++] = i;
            }
        }
        const double *a = rows[r[0]], *b = rows[r[1]], *c = rows[r[2]];
        return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    };
    // The cofactor signs along column 3 are -, +, -, + for rows 0 to 3.
    const double det =
        -rows[0][3] * minor3(0) + rows[1][3] * minor3(1) - rows[2][3] * minor3(2) + rows[3][3] * minor3(3);
    const double orientation = delaunay_orientation(*p_tet[0], *p_tet[1], *p_tet[2], *p_tet[3]);
    // The sign of det flips with the tetrahedron's orientation, so it is read against it, and new
    // tetrahedra may list their corners in any order. A flat tetrahedron (orientation 0) takes the
    // det < 0 branch.
    return orientation > 0 ? det > 0 : det < 0;
}

// Faces match on their sorted indices, so (1, 4, 7) equals (7, 1, 4).
bool delaunay_same_face(const DelaunayFace &p_l, const DelaunayFace &p_r) {
    return p_l.sorted[0] == p_r.sorted[0] && p_l.sorted[1] == p_r.sorted[1] && p_l.sorted[2] == p_r.sorted[2];
}

DelaunayTetrahedralizer3D::Tetrahedron delaunay_tetrahedron(int32_t p_a, int32_t p_b, int32_t p_c, int32_t p_d) {
    DelaunayTetrahedralizer3D::Tetrahedron t;
    t.points[0] = p_a;
    t.points[1] = p_b;
    t.points[2] = p_c;
    t.points[3] = p_d;
    return t;
}

} // namespace

Vector<DelaunayTetrahedralizer3D::Tetrahedron>
DelaunayTetrahedralizer3D::tetrahedralize(const Vector<Vector3> &p_points) {
    const int32_t count = p_points.size();
    if (count < 4) {
        return Vector<Tetrahedron>();
    }

    // The points plus four corners of a tetrahedron far around all of them.
    LocalVector<Vector3> points;
    points.resize(count + 4);
    // The box starts at the first point with zero size, so the origin is not pulled into the
    // bounds.
    AABB bounds(p_points[0], Vector3());
    for (int32_t i = 0; i < count; i++) {
        points[i] = p_points[i];
        bounds.expand_to(p_points[i]);
    }
    // Example: a longest axis of 2 gives reach 100. The corners are then centre plus (-100, -100,
    // -100), (300, -100, -100), (-100, 300, -100) and (-100, -100, 300). Relative to centre, that
    // tetrahedron holds every point with x, y, z > -reach and x + y + z < reach. Each input lies
    // within half the longest axis of centre on every axis, so all of them are inside. The floor
    // of 1 gives reach 50 when all points coincide.
    const real_t reach = MAX(bounds.get_longest_axis_size(), real_t(1)) * 50;
    const Vector3 centre = bounds.get_center();
    points[count] = centre + Vector3(-reach, -reach, -reach);
    points[count + 1] = centre + Vector3(reach * 3, -reach, -reach);
    points[count + 2] = centre + Vector3(-reach, reach * 3, -reach);
    points[count + 3] = centre + Vector3(-reach, -reach, reach * 3);

    LocalVector<Tetrahedron> tetrahedra;
    tetrahedra.push_back(delaunay_tetrahedron(count, count + 1, count + 2, count + 3));
    LocalVector<DelaunayFace> rim;

    for (int32_t i = 0; i < count; i++) {
        rim.clear();
        for (Tetrahedron &t : tetrahedra) {
            const Vector3 *corners[4] = {&points[t.points[0]], &points[t.points[1]], &points[t.points[2]],
                                         &points[t.points[3]]};
            if (!delaunay_sphere_contains(corners, points[i])) {
                continue;
            }
            t.bad = true;
            // All four faces are collected; a face that is met again from another removed
            // tetrahedron lies inside the hole.
            rim.push_back(delaunay_face(t.points[0], t.points[1], t.points[2]));
            rim.push_back(delaunay_face(t.points[0], t.points[1], t.points[3]));
            rim.push_back(delaunay_face(t.points[0], t.points[2], t.points[3]));
            rim.push_back(delaunay_face(t.points[1], t.points[2], t.points[3]));
        }
        // Faces shared by two removed tetrahedra are inside the hole.
        for (uint32_t j = 0; j < rim.size(); j++) {
            // Every pair on the rim is compared, and both copies of a match are flagged so that
            // neither is used.
            for (uint32_t k = j + 1; k < rim.size(); k++) {
                if (delaunay_same_face(rim[j], rim[k])) {
                    rim[j].shared = true;
                    rim[k].shared = true;
                }
            }
        }
        // A bad tetrahedron is replaced by the last one, so order is not kept, and j stays put so
        // the moved tetrahedron is checked too.
        for (uint32_t j = 0; j < tetrahedra.size();) {
            if (tetrahedra[j].bad) {
                tetrahedra[j] = tetrahedra[tetrahedra.size() - 1];
                tetrahedra.resize(tetrahedra.size() - 1);
            } else {
                j++;
            }
        }
        for (const DelaunayFace &f : rim) {
            if (!f.shared) {
                // Each outer face plus point i closes the hole, and the sphere test accepts either
                // orientation, so the corner order needs no fixing. An empty rim leaves point i
                // out of every tetrahedron.
                tetrahedra.push_back(delaunay_tetrahedron(f.points[0], f.points[1], f.points[2], i));
            }
        }
    }

    Vector<Tetrahedron> result;
    for (const Tetrahedron &t : tetrahedra) {
        // Tetrahedra that use an enclosing corner (index count or above) are dropped, so every
        // index in the result refers to p_points.
        if (t.points[0] < count && t.points[1] < count && t.points[2] < count && t.points[3] < count) {
            result.push_back(t);
        }
    }
    return result;
}
