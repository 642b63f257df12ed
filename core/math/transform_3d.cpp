/*
 * Implements the 3D transform operations that need more than one line. These transform planes and
 * boxes both ways, give the two inverses, rotate about an axis in the parent or local frame, build
 * look-at bases, interpolate and scale. Planes and boxes use the same basis and origin as points,
 * and plane normals also go through the inverse transpose. Inversion and interpolation hand the
 * basis work to Basis and then fix up the origin.
 */
#include "core/math/transform_3d.h"

#include "core/string/ustring.h"

Transform3D::operator String() const {
    return "[X: " + String(basis.get_column(0)) + ", Y: " + String(basis.get_column(1)) +
           ", Z: " + String(basis.get_column(2)) + ", O: " + String(origin) + "]";
}

Plane Transform3D::xform(const Plane &p_plane) const {
    // normal * d is a point on the plane and is moved as a point; the normal is normalised and d
    // is recomputed from both. For normal (0,1,0), d 2 and a translation of (0,3,0), the point
    // becomes (0,5,0) and d becomes 5.
    const Basis normal_basis = basis.inverse().transposed();
    const Vector3 point = xform(p_plane.normal * p_plane.d);
    const Vector3 normal = normal_basis.xform(p_plane.normal).normalized();
    return Plane(normal, normal.dot(point));
}

Plane Transform3D::xform_inv(const Plane &p_plane) const {
    // The point uses the full inverse, and the normal uses the transposed basis, which is the
    // inverse transpose of the inverse.
    const Transform3D inverse_transform = affine_inverse();
    const Basis normal_basis = basis.transposed();
    const Vector3 point = inverse_transform.xform(p_plane.normal * p_plane.d);
    const Vector3 normal = normal_basis.xform(p_plane.normal).normalized();
    return Plane(normal, normal.dot(point));
}

// Each output axis sums independent terms, one per input axis, so its minimum takes the smaller of
// basis[i][j]*min[j] and basis[i][j]*max[j] for each j. For a row entry of -1 and a box spanning x
// from 1 to 3, the terms are -1 and -3, so -3 goes to tmin and -1 to tmax.
AABB Transform3D::xform(const AABB &p_aabb) const {
    const Vector3 mn = p_aabb.position;
    const Vector3 mx = p_aabb.position + p_aabb.size;
    Vector3 tmin = origin;
    Vector3 tmax = origin;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            const real_t e = basis[i][j] * mn[j];
            const real_t f = basis[i][j] * mx[j];
            if (e < f) {
                tmin[i] += e;
                tmax[i] += f;
            } else {
                tmin[i] += f;
                tmax[i] += e;
            }
        }
    }
    return AABB(tmin, tmax - tmin);
}

AABB Transform3D::xform_inv(const AABB &p_aabb) const {
    // Starts as a zero-size box at the mapped minimum corner and grows by the other seven. The
    // corner's bits choose which size components to add; corner 5 sets bits 1 and 4, so it adds x
    // and z.
    AABB result(xform_inv(p_aabb.position), Vector3());
    for (int corner = 1; corner < 8; corner++) {
        const Vector3 offset((corner & 1) ? p_aabb.size.x : 0, (corner & 2) ? p_aabb.size.y : 0,
                             (corner & 4) ? p_aabb.size.z : 0);
        result.expand_to(xform_inv(p_aabb.position + offset));
    }
    return result;
}

void Transform3D::affine_invert() {
    basis.invert();
    // Applied after the basis is inverted: the origin becomes minus the inverse basis times the
    // old origin.
    origin = basis.xform(-origin);
}

Transform3D Transform3D::affine_inverse() const {
    Transform3D t = *this;
    t.affine_invert();
    return t;
}

void Transform3D::invert() {
    // The transpose equals the inverse only for an orthonormal basis.
    basis.transpose();
    origin = basis.xform(-origin);
}

Transform3D Transform3D::inverse() const {
    Transform3D t = *this;
    t.invert();
    return t;
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
    const Basis rotation(p_axis, p_angle);
    // The rotation goes on the parent side, so the origin also turns about the parent origin.
    return Transform3D(rotation * basis, rotation.xform(origin));
}

Transform3D Transform3D::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
    // Multiplying on the right turns the transform about its own axes and keeps the origin.
    return Transform3D(basis * Basis(p_axis, p_angle), origin);
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
    // The direction is measured from this transform's origin, and that origin is kept.
    return Transform3D(Basis::looking_at(p_target - origin, p_up, p_use_model_front), origin);
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up,
                              bool p_use_model_front) {
    basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
    origin = p_eye;
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
    // Rotation and scale are pulled apart and blended separately. The slerped quaternion is
    // normalised before set_quaternion_scale rebuilds the basis.
    const Quaternion rotation =
        basis.get_rotation_quaternion().slerp(p_transform.basis.get_rotation_quaternion(), p_weight).normalized();
    const Vector3 scale = basis.get_scale().lerp(p_transform.basis.get_scale(), p_weight);
    Transform3D result;
    result.basis.set_quaternion_scale(rotation, scale);
    result.origin = origin.lerp(p_transform.origin, p_weight);
    return result;
}

void Transform3D::scale(const Vector3 &p_scale) {
    basis.scale(p_scale);
    // Scaling the origin too makes this a parent-frame scale, unlike scaled_local.
    origin *= p_scale;
}

Transform3D Transform3D::scaled(const Vector3 &p_scale) const {
    return Transform3D(basis.scaled(p_scale), origin * p_scale);
}

Transform3D Transform3D::scaled_local(const Vector3 &p_scale) const {
    return Transform3D(basis.scaled_local(p_scale), origin);
}
