#pragma once

#include "core/math/vector2.h"
#include "core/templates/vector.h"

// Delaunay triangulation of a point set by incremental insertion: each point
// removes the triangles whose circumcircle holds it and fans the hole's rim.
// Quadratic in the point count; duplicate points are left out of the result.
class DelaunayTriangulator2D {
public:
    struct Triangle {
        int32_t points[3] = {0, 0, 0};
        bool bad = false;

        Triangle() {}
        Triangle(int32_t p_a, int32_t p_b, int32_t p_c) {
            points[0] = p_a;
            points[1] = p_b;
            points[2] = p_c;
        }
    };

    // Triangles as indices into p_points; fewer than three points give none.
    static Vector<Triangle> triangulate(const Vector<Vector2> &p_points);
};
