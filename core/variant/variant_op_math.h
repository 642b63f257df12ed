/*
 * Inline arithmetic for the variant operators on quaternions, 2D and 3D transforms, bases, planes,
 * rectangles, boxes and projections, each spelled out as explicit float operations. The larger
 * operations are built from the smaller ones. Transform products and box mappings call the basis
 * and vector helpers. Plane mapping combines basis_inverse, basis_transposed and
 * normalized_or_zero. The inverse rectangle and box mappings gather mapped corners through
 * expand_box. Apart from expand_box, which grows its box in place, each function takes const
 * references and returns a new value, so no state is shared and calls need no order.
 */
#pragma once

#include "core/variant/variant.h"

// The products and transforms of the operator table, written out so that all
// three evaluator forms share one formula and one order of float operations.
namespace VariantOpMath {

// Hamilton product with p_l on the left, so rotating by the result applies p_r first. The fourth
// constructor argument is the scalar part and the three before it are the vector part.
inline Quaternion quaternion_product(const Quaternion &p_l, const Quaternion &p_r) {
    return Quaternion(p_l.w * p_r.x + p_l.x * p_r.w + p_l.y * p_r.z - p_l.z * p_r.y,
                      p_l.w * p_r.y + p_l.y * p_r.w + p_l.z * p_r.x - p_l.x * p_r.z,
                      p_l.w * p_r.z + p_l.z * p_r.w + p_l.x * p_r.y - p_l.y * p_r.x,
                      p_l.w * p_r.w - p_l.x * p_r.x - p_l.y * p_r.y - p_l.z * p_r.z);
}

inline Vector3 cross(const Vector3 &p_a, const Vector3 &p_b) {
    return Vector3(p_a.y * p_b.z - p_a.z * p_b.y, p_a.z * p_b.x - p_a.x * p_b.z, p_a.x * p_b.y - p_a.y * p_b.x);
}

inline real_t dot(const Vector3 &p_a, const Vector3 &p_b) {
    return p_a.x * p_b.x + p_a.y * p_b.y + p_a.z * p_b.z;
}

// v + 2 (w uv + u x uv), with u the vector part; the length is not examined.
inline Vector3 quaternion_rotate(const Quaternion &p_q, const Vector3 &p_v) {
    const Vector3 u(p_q.x, p_q.y, p_q.z);
    const Vector3 uv = cross(u, p_v);
    // Uses two cross products and no trigonometry. With the identity quaternion (0, 0, 0, 1), u
    // and uv are both zero, so p_v comes back unchanged.
    return (cross(u, uv) + uv * p_q.w) * 2.0f + p_v;
}

// Linear part only: x axis * v.x + y axis * v.y.
inline Vector2 transform2d_basis_xform(const Transform2D &p_t, const Vector2 &p_v) {
    return p_t.columns[0] * p_v.x + p_t.columns[1] * p_v.y;
}

inline Vector2 transform2d_xform(const Transform2D &p_t, const Vector2 &p_v) {
    // Adds the origin column, so points move with the whole transform, while
    // transform2d_basis_xform alone suits directions.
    return transform2d_basis_xform(p_t, p_v) + p_t.columns[2];
}

// The transposed axes after removing the origin: the inverse only when the axes
// are orthonormal.
inline Vector2 transform2d_xform_inv(const Transform2D &p_t, const Vector2 &p_v) {
    // The origin comes off first, then the point is projected on each axis. With axes (0, 1) and
    // (-1, 0) and origin (5, 0), the point (5, 2) gives w = (0, 2) and the result (2, 0), which
    // transform2d_xform maps back to (5, 2).
    const Vector2 w = p_v - p_t.columns[2];
    return Vector2(p_t.columns[0].dot(w), p_t.columns[1].dot(w));
}

inline Transform2D transform2d_product(const Transform2D &p_l, const Transform2D &p_r) {
    // The right operand's axes go through the left basis only, and its origin goes through the
    // full left transform. The product therefore maps a point by p_r first and p_l second.
    return Transform2D(transform2d_basis_xform(p_l, p_r.columns[0]), transform2d_basis_xform(p_l, p_r.columns[1]),
                       transform2d_xform(p_l, p_r.columns[2]));
}

inline Vector3 basis_xform(const Basis &p_b, const Vector3 &p_v) {
    // Row i dotted with v gives component i, so rows are matrix rows. With row 0 equal to (0, -1,
    // 0), the vector (1, 2, 3) gets x = -2.
    return Vector3(dot(p_b.rows[0], p_v), dot(p_b.rows[1], p_v), dot(p_b.rows[2], p_v));
}

// Column j of the basis dotted with v: the transposed matrix applied.
inline Vector3 basis_xform_inv(const Basis &p_b, const Vector3 &p_v) {
    return Vector3(p_b.rows[0].x * p_v.x + p_b.rows[1].x * p_v.y + p_b.rows[2].x * p_v.z,
                   p_b.rows[0].y * p_v.x + p_b.rows[1].y * p_v.y + p_b.rows[2].y * p_v.z,
                   p_b.rows[0].z * p_v.x + p_b.rows[1].z * p_v.y + p_b.rows[2].z * p_v.z);
}

inline Basis basis_product(const Basis &p_l, const Basis &p_r) {
    // Plain row-by-column product. p_l * p_r applies p_r first, so the operands can't be swapped.
    Basis result;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            result.rows[i][j] =
                p_l.rows[i][0] * p_r.rows[0][j] + p_l.rows[i][1] * p_r.rows[1][j] + p_l.rows[i][2] * p_r.rows[2][j];
        }
    }
    return result;
}

inline Basis basis_transposed(const Basis &p_b) {
    Basis result;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            result.rows[i][j] = p_b.rows[j][i];
        }
    }
    return result;
}

// Cofactors over the determinant; a singular basis gives infinities or NaNs.
inline Basis basis_inverse(const Basis &p_b) {
    const Vector3 *m = p_b.rows;
    // co0 to co2 are the cofactors of the first row and also the first column of the result, and
    // the determinant is expanded along that row. For diagonal (2, 4, 5): co0 = 20, co1 = co2 = 0,
    // s = 1/40, giving diagonal 0.5, 0.25, 0.2.
    const real_t co0 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const real_t co1 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const real_t co2 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const real_t s = 1.0f / (m[0][0] * co0 + m[0][1] * co1 + m[0][2] * co2);
    return Basis(co0 * s, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s,
                 co1 * s, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s,
                 co2 * s, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s);
}

inline Vector3 transform3d_xform(const Transform3D &p_t, const Vector3 &p_v) {
    return basis_xform(p_t.basis, p_v) + p_t.origin;
}

inline Vector3 transform3d_xform_inv(const Transform3D &p_t, const Vector3 &p_v) {
    // Subtracts the origin before applying the transposed basis. Like that transpose, it undoes
    // transform3d_xform only for orthonormal axes.
    return basis_xform_inv(p_t.basis, p_v - p_t.origin);
}

inline Transform3D transform3d_product(const Transform3D &p_l, const Transform3D &p_r) {
    Transform3D result;
    result.basis = basis_product(p_l.basis, p_r.basis);
    // The result maps a point by p_r, then p_l: the right origin goes through the left basis and
    // then gains the left origin.
    result.origin = basis_xform(p_l.basis, p_r.origin) + p_l.origin;
    return result;
}

inline Transform3D transform3d_affine_inverse(const Transform3D &p_t) {
    Transform3D result;
    // The basis must be set first, because the next line reads result.basis. The new origin is
    // minus the inverse basis applied to the old origin, so the result sends p_t.origin to zero.
    result.basis = basis_inverse(p_t.basis);
    result.origin = -basis_xform(result.basis, p_t.origin);
    return result;
}

// A zero normal stays zero; anything else (NaN included) is divided by its length.
inline Vector3 normalized_or_zero(const Vector3 &p_v) {
    // For (3, 0, 4) the squared length is 25, and dividing by 5 gives (0.6, 0, 0.8).
    const real_t length_squared = dot(p_v, p_v);
    if (length_squared == 0) {
        return Vector3();
    }
    return p_v / Math::sqrt(length_squared);
}

// The plane of the mapped normal through the mapped point normal * d.
inline Plane plane_through(const Vector3 &p_normal, const Vector3 &p_point) {
    Plane result;
    result.normal = normalized_or_zero(p_normal);
    // d is the offset along the unit normal, so a zero normal also gives d = 0.
    result.d = dot(result.normal, p_point);
    return result;
}

inline Plane transform3d_xform_plane(const Transform3D &p_t, const Plane &p_plane) {
    // Normals map by the inverse transposed basis so they stay perpendicular under non-uniform
    // scale. The point normal * d lies on the plane and takes the full transform.
    const Basis normal_map = basis_transposed(basis_inverse(p_t.basis));
    return plane_through(basis_xform(normal_map, p_plane.normal), transform3d_xform(p_t, p_plane.normal * p_plane.d));
}

inline Plane transform3d_xform_inv_plane(const Transform3D &p_t, const Plane &p_plane) {
    // The inverse of the inverse-transposed basis is the transposed basis itself, so the normal
    // needs no inversion here. The point on the plane goes through the full affine inverse.
    const Transform3D inverse = transform3d_affine_inverse(p_t);
    return plane_through(basis_xform(basis_transposed(p_t.basis), p_plane.normal),
                         transform3d_xform(inverse, p_plane.normal * p_plane.d));
}

// Grows a box of N axes to hold a point, with strict comparisons per axis.
template <typename V, int N>
void expand_box(V &r_position, V &r_size, const V &p_point) {
    // Works on the begin and end corners, so growing on the low side moves the position and
    // enlarges the size together. A box at (0, 0) of size (2, 2) with point (-1, 3) becomes
    // position (-1, 0), size (3, 3).
    V begin = r_position;
    V end = r_position + r_size;
    for (int i = 0; i < N; i++) {
        if (p_point[i] < begin[i]) {
            begin[i] = p_point[i];
        }
        if (p_point[i] > end[i]) {
            end[i] = p_point[i];
        }
    }
    r_position = begin;
    r_size = end - begin;
}

inline Rect2 rect_through(const Vector2 *p_points, int p_count) {
    Rect2 result;
    // p_count must be at least 1, because the first point is read unconditionally. That point
    // seeds the position, and each later point grows the box.
    result.position = p_points[0];
    for (int i = 1; i < p_count; i++) {
        expand_box<Vector2, 2>(result.position, result.size, p_points[i]);
    }
    return result;
}

inline Rect2 transform2d_xform_rect(const Transform2D &p_t, const Rect2 &p_rect) {
    // Only the position goes through the full transform. The other corners add the basis axes
    // scaled by the size, which matches mapping them directly because the map is affine.
    const Vector2 x = p_t.columns[0] * p_rect.size.x;
    const Vector2 y = p_t.columns[1] * p_rect.size.y;
    const Vector2 p = transform2d_xform(p_t, p_rect.position);
    const Vector2 corners[4] = {p, p + x, p + y, (p + x) + y};
    return rect_through(corners, 4);
}

inline Rect2 transform2d_xform_inv_rect(const Transform2D &p_t, const Rect2 &p_rect) {
    const Vector2 &p = p_rect.position;
    const Vector2 &s = p_rect.size;
    // Each corner goes through transform2d_xform_inv on its own, and rect_through makes the result
    // independent of their order.
    const Vector2 corners[4] = {
        transform2d_xform_inv(p_t, p),
        transform2d_xform_inv(p_t, Vector2(p.x, p.y + s.y)),
        transform2d_xform_inv(p_t, p + s),
        transform2d_xform_inv(p_t, Vector2(p.x + s.x, p.y)),
    };
    return rect_through(corners, 4);
}

// The bounding box of the eight mapped corners, without mapping any corner.
inline ::AABB transform3d_xform_aabb(const Transform3D &p_t, const ::AABB &p_box) {
    const Vector3 a = p_box.position;
    const Vector3 b = p_box.position + p_box.size;
    Vector3 min = p_t.origin;
    Vector3 max = p_t.origin;
    // Each output axis is the origin plus independent terms basis[i][j] * x[j]. Each term is
    // extreme at one end of the box, so adding the smaller and the larger term for every j gives
    // exact bounds. Row 0 = (1, -2, 0), a box from (0, 0, 0) to (1, 1, 1) and a zero origin give x
    // from -2 to 1.
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            const real_t e = p_t.basis.rows[i][j] * a[j];
            const real_t f = p_t.basis.rows[i][j] * b[j];
            if (e < f) {
                min[i] += e;
                max[i] += f;
            } else {
                min[i] += f;
                max[i] += e;
            }
        }
    }
    ::AABB result;
    result.position = min;
    result.size = max - min;
    return result;
}

inline ::AABB transform3d_xform_inv_aabb(const Transform3D &p_t, const ::AABB &p_box) {
    const Vector3 p = p_box.position;
    const Vector3 e = p_box.position + p_box.size;
    const Vector3 corners[8] = {
        Vector3(e.x, e.y, e.z), Vector3(e.x, e.y, p.z), Vector3(e.x, p.y, e.z), Vector3(e.x, p.y, p.z),
        Vector3(p.x, e.y, e.z), Vector3(p.x, e.y, p.z), Vector3(p.x, p.y, e.z), Vector3(p.x, p.y, p.z),
    };
    ::AABB result;
    // All eight corners go through transform3d_xform_inv. The first seeds the position, and
    // expand_box grows it with the other seven.
    result.position = transform3d_xform_inv(p_t, corners[0]);
    for (int i = 1; i < 8; i++) {
        expand_box<Vector3, 3>(result.position, result.size, transform3d_xform_inv(p_t, corners[i]));
    }
    return result;
}

// Column j of the result is the sum over k of left column k times component k
// of the right's column j.
inline Projection projection_product(const Projection &p_l, const Projection &p_r) {
    Projection result;
    for (int j = 0; j < 4; j++) {
        Vector4 column = p_l.columns[0] * p_r.columns[j][0];
        for (int k = 1; k < 4; k++) {
            column += p_l.columns[k] * p_r.columns[j][k];
        }
        result.columns[j] = column;
    }
    return result;
}

inline Vector4 projection_xform(const Projection &p_m, const Vector4 &p_v) {
    // Column-major: column k is scaled by component k, so for w = 1 column 3 is added in full.
    return p_m.columns[0] * p_v.x + p_m.columns[1] * p_v.y + p_m.columns[2] * p_v.z + p_m.columns[3] * p_v.w;
}

inline Vector4 projection_xform_inv(const Projection &p_m, const Vector4 &p_v) {
    // Dotting with each column applies the transposed matrix, which is an inverse only for
    // orthonormal columns. No division by w takes place.
    return Vector4(p_m.columns[0].dot(p_v), p_m.columns[1].dot(p_v), p_m.columns[2].dot(p_v), p_m.columns[3].dot(p_v));
}

} // namespace VariantOpMath
