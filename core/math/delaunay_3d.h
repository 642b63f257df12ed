#pragma once

#include "core/math/vector3.h"
#include "core/templates/vector.h"

// Delaunay tetrahedralization by incremental insertion: each point removes
// the tetrahedra whose circumsphere holds it and fills the hole from its
// boundary faces. Quadratic in the point count; duplicates are left out.
class DelaunayTetrahedralizer3D {
public:
    struct Tetrahedron {
        int32_t points[4] = {0, 0, 0, 0};
        bool bad = false;
    };

    // Tetrahedra as indices into p_points; fewer than four points give none.
    static Vector<Tetrahedron> tetrahedralize(const Vector<Vector3> &p_points);
};
