/*
 * Implements the larger parts of the 2D affine transform. These cover building one from rotation,
 * scale and skew, composition, two kinds of inverse, and reading or writing rotation, scale and
 * skew separately. The getters decompose the basis columns: the x-axis length gives the x scale, a
 * signed y-axis length gives the y scale, and the angle between the axes gives the skew. The
 * setters rebuild columns from those pieces, so set_rotation relies on get_scale and set_scale to
 * carry the scale across. looking_at and interpolate_with are built from these getters and the
 * rotation-scale-skew constructor.
 */
#include "core/math/transform_2d.h"

#include "core/string/ustring.h"

Transform2D::operator String() const {
    return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_position) {
    const real_t c = Math::cos(p_rotation);
    const real_t s = Math::sin(p_rotation);
    columns[0] = Vector2(c, s);
    columns[1] = Vector2(-s, c);
    columns[2] = p_position;
}

// Column 1 is column 0's direction turned by 90 degrees plus the skew, so zero skew gives
// perpendicular axes.
Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position) {
    columns[0] = Vector2(Math::cos(p_rotation), Math::sin(p_rotation)) * p_scale.x;
    columns[1] = Vector2(-Math::sin(p_rotation + p_skew), Math::cos(p_rotation + p_skew)) * p_scale.y;
    columns[2] = p_position;
}

// p_t applies first: its axes go through this basis only, while its origin goes through the full
// transform.
Transform2D Transform2D::operator*(const Transform2D &p_t) const {
    return Transform2D(basis_xform(p_t.columns[0]), basis_xform(p_t.columns[1]), xform(p_t.columns[2]));
}

void Transform2D::invert() {
    // Swapping the off-diagonal entries transposes the 2x2 basis. The new origin is the negated
    // old origin mapped through that transpose.
    std::swap(columns[0].y, columns[1].x);
    columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::inverse() const {
    Transform2D t = *this;
    t.invert();
    return t;
}

void Transform2D::affine_invert() {
    // The inverse of columns (a,b),(c,d) is columns (d,-b),(-c,a) divided by the determinant. The
    // swap places d and a, and the signed scaling negates b and c. A zero determinant makes idet
    // infinite.
    const real_t idet = 1.0f / determinant();
    std::swap(columns[0].x, columns[1].y);
    columns[0] *= Vector2(idet, -idet);
    columns[1] *= Vector2(-idet, idet);
    // Uses the already inverted basis, so the origin becomes the inverse basis applied to the
    // negated old origin.
    columns[2] = basis_xform(-columns[2]);
}

Transform2D Transform2D::affine_inverse() const {
    Transform2D t = *this;
    t.affine_invert();
    return t;
}

void Transform2D::set_rotation(real_t p_rotation) {
    // The scale is read before the columns are overwritten with perpendicular unit axes and is
    // then reapplied, which is why any skew is lost.
    const Vector2 scale = get_scale();
    const real_t c = Math::cos(p_rotation);
    const real_t s = Math::sin(p_rotation);
    columns[0] = Vector2(c, s);
    columns[1] = Vector2(-s, c);
    set_scale(scale);
}

Vector2 Transform2D::get_scale() const {
    // The determinant's sign marks mirroring. FLIP_Y, with columns (1,0),(0,-1), has determinant
    // -1 and so reports scale (1,-1).
    return Vector2(columns[0].length(), Math::sign(determinant()) * columns[1].length());
}

void Transform2D::set_scale(const Vector2 &p_scale) {
    // Normalising first makes the new lengths equal p_scale instead of multiplying the old scale;
    // a negative component reverses that axis.
    columns[0].normalize();
    columns[1].normalize();
    columns[0] *= p_scale.x;
    columns[1] *= p_scale.y;
}

real_t Transform2D::get_skew() const {
    const real_t s = Math::sign(determinant());
    // For a mirrored basis, column 1 is flipped before measuring, so perpendicular axes give
    // acos(0) - pi/2 = 0 either way.
    return Math::acos(columns[0].normalized().dot(columns[1].normalized() * s)) - real_t(Math::PI / 2);
}

void Transform2D::set_skew(real_t p_skew) {
    const real_t s = Math::sign(determinant());
    // Rebuilds column 1 from column 0's direction and keeps column 1's old length and the
    // mirroring sign.
    columns[1] = columns[0].rotated(real_t(Math::PI / 2) + p_skew).normalized() * s * columns[1].length();
}

void Transform2D::scale(const Vector2 &p_scale) {
    scale_basis(p_scale);
    // Scaling the origin as well makes this act in the parent frame; scaled_local leaves the
    // origin alone.
    columns[2] *= p_scale;
}

Transform2D Transform2D::scaled(const Vector2 &p_scale) const {
    Transform2D t = *this;
    t.scale(p_scale);
    return t;
}

void Transform2D::scale_basis(const Vector2 &p_scale) {
    // Component-wise on each column, so it scales the parent-frame x and y coordinates and leaves
    // the origin unchanged.
    columns[0] *= p_scale;
    columns[1] *= p_scale;
}

Transform2D Transform2D::scaled_local(const Vector2 &p_scale) const {
    return Transform2D(columns[0] * p_scale.x, columns[1] * p_scale.y, columns[2]);
}

void Transform2D::orthonormalize() {
    const Vector2 x = columns[0].normalized();
    // Gram-Schmidt: removes from y its part along the unit x axis and then normalises. x keeps its
    // direction.
    const Vector2 y = (columns[1] - x * x.dot(columns[1])).normalized();
    columns[0] = x;
    columns[1] = y;
}

Transform2D Transform2D::orthonormalized() const {
    Transform2D t = *this;
    t.orthonormalize();
    return t;
}

bool Transform2D::is_conformal() const {
    const Vector2 &x = columns[0];
    const Vector2 &y = columns[1];
    // Perpendicular axes of equal length with y being x turned counterclockwise: x = (a,b) needs y
    // = (-b,a).
    if (Math::is_equal_approx(x.x, y.y) && Math::is_equal_approx(x.y, -y.x)) {
        return true;
    }
    // Mirrored.
    return Math::is_equal_approx(x.x, -y.y) && Math::is_equal_approx(x.y, y.x);
}

Transform2D Transform2D::looking_at(const Vector2 &p_target) const {
    // Keeps the rotation and origin but drops scale and skew.
    Transform2D result(get_rotation(), columns[2]);
    // Maps the target into the transform's own frame, then multiplies back the scale the inverse
    // divided out, so angle() is the turn from the current x axis. For the identity and target
    // (0,5), local is (0,5) and the new rotation is pi/2.
    const Vector2 local = affine_inverse().xform(p_target);
    result.set_rotation(result.get_rotation() + (local * get_scale()).angle());
    return result;
}

Transform2D Transform2D::interpolate_with(const Transform2D &p_transform, real_t p_weight) const {
    // Rotation and skew use lerp_angle so they take the shorter way around; scale and origin blend
    // linearly.
    return Transform2D(Math::lerp_angle(get_rotation(), p_transform.get_rotation(), p_weight),
                       get_scale().lerp(p_transform.get_scale(), p_weight),
                       Math::lerp_angle(get_skew(), p_transform.get_skew(), p_weight),
                       columns[2].lerp(p_transform.columns[2], p_weight));
}
