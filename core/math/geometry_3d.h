#pragma once

#include "core/math/vector3.h"

// 3D geometry queries shared by the engine and the script-facing Geometry3D.
class Geometry3D {
public:
    // Hits only ahead of the origin (parameter above the comparison tolerance).
    static bool ray_intersects_triangle(const Vector3 &p_from, const Vector3 &p_dir, const Vector3 &p_v0,
                                        const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
    static bool segment_intersects_triangle(const Vector3 &p_from, const Vector3 &p_to, const Vector3 &p_v0,
                                            const Vector3 &p_v1, const Vector3 &p_v2, Vector3 *r_res = nullptr);
};
