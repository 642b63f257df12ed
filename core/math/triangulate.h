#pragma once

#include "core/math/vector2.h"
#include "core/templates/vector.h"

// Ear clipping of simple polygons.
class Triangulate {
public:
    // Positive for a counter-clockwise contour in a y-up frame; 0 for an empty one.
    static real_t get_area(const Vector<Vector2> &p_contour);
    // Appends three contour indices per triangle to r_result. Collinear points
    // are tolerated by one relaxed retry; a polygon that still cannot be
    // completed gives false and keeps the triangles cut so far.
    static bool triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result);
    // Whether the triangle of working-list entries u, v, w is an ear.
    static bool snip(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_list,
                     bool p_relaxed);
};
