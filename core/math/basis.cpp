/*
 * Implements the 3x3 matrix type stored as three rows: products, determinant, transpose and
 * inverse, scaling, Gram-Schmidt cleanup, Jacobi diagonalisation, rotations, and conversions to
 * and from quaternions, Euler angles and axis-angle. Most mutating methods have a const twin that
 * copies the basis and then calls the mutator. The builders (set_euler, set_euler_scale, rotated)
 * compose elementary matrices through operator*, which uses the private tdot helpers to form
 * row-by-column dot products. Readouts of possibly scaled or mirrored bases go through
 * _rotation_part first, so get_euler and get_quaternion only see an orthonormal, right-handed
 * matrix.
 */
#include "core/math/basis.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

Quaternion Basis::get_quaternion() const {
    const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
    real_t q[4];

    // A positive trace keeps s well above zero. For the identity, trace 3 gives s = 2, w = 1, then
    // s = 0.25 and x = y = z = 0, which is the identity quaternion.
    if (trace > 0.0f) {
        real_t s = Math::sqrt(trace + 1.0f);
        q[3] = s * 0.5f;
        s = 0.5f / s;
        q[0] = (rows[2][1] - rows[1][2]) * s;
        q[1] = (rows[0][2] - rows[2][0]) * s;
        q[2] = (rows[1][0] - rows[0][1]) * s;
    } else {
        // Work from the largest diagonal element to keep s away from zero.
        const int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
        // j and k are the next two axes in cyclic order, so i = 2 gives j = 0 and k = 1, and the
        // signed differences below keep their handedness.
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;

        // For a 180 degree turn about X, diag(1, -1, -1) has trace -1 and picks i = 0. Then s =
        // sqrt(4) = 2, q[0] = 1, and the other components are 0.
        real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q[3] = (rows[k][j] - rows[j][k]) * s;
        q[j] = (rows[j][i] + rows[i][j]) * s;
        q[k] = (rows[k][i] + rows[i][k]) * s;
    }

    return Quaternion(q[0], q[1], q[2], q[3]);
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
    const Quaternion &q = p_quaternion;
    // For q = (0, 0, 0, 2), |q|^2 = 4 gives s = 0.5 and xs = ys = zs = 0, so every product is zero
    // and the result is the identity.
    const real_t s = 2.0f / q.length_squared();
    const real_t xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const real_t wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const real_t xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const real_t yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;

    rows[0] = Vector3(1.0f - (yy + zz), xy - wz, xz + wy);
    rows[1] = Vector3(xy + wz, 1.0f - (zz + xx), yz - wx);
    rows[2] = Vector3(xz - wy, yz + wx, 1.0f - (yy + xx));
}

Basis::operator String() const {
    // Prints the columns, the images of the three axes, rather than the stored rows.
    return "[X: " + String(get_column(0)) + ", Y: " + String(get_column(1)) + ", Z: " + String(get_column(2)) + "]";
}

Basis Basis::operator*(const Basis &p_m) const {
    // Entry (r, c) of the product is row r of this basis dotted with column c of p_m, which is
    // what tdotx, tdoty and tdotz compute from row r.
    return Basis(p_m.tdotx(rows[0]), p_m.tdoty(rows[0]), p_m.tdotz(rows[0]), p_m.tdotx(rows[1]), p_m.tdoty(rows[1]),
                 p_m.tdotz(rows[1]), p_m.tdotx(rows[2]), p_m.tdoty(rows[2]), p_m.tdotz(rows[2]));
}

real_t Basis::determinant() const {
    // Cofactor expansion along the first row.
    return rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) +
           rows[0][1] * (rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2]) +
           rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
}

void Basis::transpose() {
    // Only the three off-diagonal pairs move; the diagonal stays in place.
    std::swap(rows[0][1], rows[1][0]);
    std::swap(rows[0][2], rows[2][0]);
    std::swap(rows[1][2], rows[2][1]);
}

Basis Basis::transposed() const {
    Basis b = *this;
    b.transpose();
    return b;
}

void Basis::invert() {
    // co0, co1 and co2 are the cofactors of row 0. They give the determinant and also form the
    // first column of the inverse, because the adjugate is the transposed cofactor matrix.
    const real_t co0 = rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1];
    const real_t co1 = rows[1][2] * rows[2][0] - rows[1][0] * rows[2][2];
    const real_t co2 = rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0];
    const real_t det = rows[0][0] * co0 + rows[0][1] * co1 + rows[0][2] * co2;
    const real_t s = 1.0f / det;
    *this = Basis(co0 * s, (rows[0][2] * rows[2][1] - rows[0][1] * rows[2][2]) * s,
                  (rows[0][1] * rows[1][2] - rows[0][2] * rows[1][1]) * s, co1 * s,
                  (rows[0][0] * rows[2][2] - rows[0][2] * rows[2][0]) * s,
                  (rows[0][2] * rows[1][0] - rows[0][0] * rows[1][2]) * s, co2 * s,
                  (rows[0][1] * rows[2][0] - rows[0][0] * rows[2][1]) * s,
                  (rows[0][0] * rows[1][1] - rows[0][1] * rows[1][0]) * s);
}

Basis Basis::inverse() const {
    Basis b = *this;
    b.invert();
    return b;
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
    const real_t x = p_axis.x, y = p_axis.y, z = p_axis.z;
    const real_t c = Math::cos(p_angle);
    const real_t s = Math::sin(p_angle);
    const real_t t = 1.0f - c;
    // (1 - x^2)c + x^2 equals x^2 t + c, the diagonal of the axis-angle formula. For axis (0, 0,
    // 1) and angle pi/2, rows[0][1] = -1 and rows[1][0] = 1, so X is mapped to Y.
    rows[0][0] = (1.0f - x * x) * c + x * x;
    rows[1][1] = (1.0f - y * y) * c + y * y;
    rows[2][2] = (1.0f - z * z) * c + z * z;
    rows[0][1] = x * y * t - z * s;
    rows[1][0] = x * y * t + z * s;
    rows[0][2] = x * z * t + y * s;
    rows[2][0] = x * z * t - y * s;
    rows[1][2] = y * z * t - x * s;
    rows[2][1] = y * z * t + x * s;
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
    // Each elementary rotation is built once. c and s are reused for the next axis only after the
    // matrix that needs them has been constructed.
    real_t c = Math::cos(p_euler.x), s = Math::sin(p_euler.x);
    const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);
    c = Math::cos(p_euler.y);
    s = Math::sin(p_euler.y);
    const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);
    c = Math::cos(p_euler.z);
    s = Math::sin(p_euler.z);
    const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

    // The letters name the factors from left to right. Applied to a vector, the rightmost factor
    // acts first, so YXZ turns about Z, then X, then Y.
    switch (p_order) {
        case EulerOrder::XYZ:
            *this = xmat * (ymat * zmat);
            break;
        case EulerOrder::XZY:
            *this = xmat * zmat * ymat;
            break;
        case EulerOrder::YXZ:
            *this = ymat * xmat * zmat;
            break;
        case EulerOrder::YZX:
            *this = ymat * zmat * xmat;
            break;
        case EulerOrder::ZXY:
            *this = zmat * xmat * ymat;
            break;
        case EulerOrder::ZYX:
            *this = zmat * ymat * xmat;
            break;
        default:
            // An order outside the six cases reports an error and returns before any assignment,
            // so *this keeps its old value.
            ERR_FAIL_MSG("Invalid Euler order parameter.");
    }
}

void Basis::set_euler_scale(const Vector3 &p_euler, const Vector3 &p_scale, EulerOrder p_order) {
    *this = from_euler(p_euler, p_order) * from_scale(p_scale);
}

void Basis::set_quaternion_scale(const Quaternion &p_quaternion, const Vector3 &p_scale) {
    *this = Basis(p_quaternion) * from_scale(p_scale);
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
    // The result's Z column points away from the target unless p_use_model_front is set.
    Vector3 v_z = p_target.normalized();
    if (!p_use_model_front) {
        v_z = -v_z;
    }
    Vector3 v_x = p_up.cross(v_z);
    // A target parallel to up makes the cross product vanish. Any vector perpendicular to up is
    // then also perpendicular to v_z and serves as the X column.
    if (v_x.is_zero_approx()) {
        WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around "
                   "local Z axis.");
        v_x = p_up.get_any_perpendicular();
    }
    v_x.normalize();
    // v_z and v_x are perpendicular unit vectors, so their cross product is already unit length
    // and completes a right-handed frame.
    const Vector3 v_y = v_z.cross(v_x);
    return Basis(v_x, v_y, v_z);
}

void Basis::scale(const Vector3 &p_scale) {
    // The same as from_scale(p_scale) * *this.
    rows[0] *= p_scale.x;
    rows[1] *= p_scale.y;
    rows[2] *= p_scale.z;
}

Basis Basis::scaled(const Vector3 &p_scale) const {
    Basis b = *this;
    b.scale(p_scale);
    return b;
}

void Basis::scale_local(const Vector3 &p_scale) {
    for (Vector3 &row : rows) {
        // Multiplying each row component-wise scales column j by p_scale[j], the same as *this *
        // from_scale(p_scale).
        row *= p_scale;
    }
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
    Basis b = *this;
    b.scale_local(p_scale);
    return b;
}

Vector3 Basis::get_scale_abs() const {
    return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale() const {
    // A mirrored basis has a negative determinant and reports all three scale components as
    // negative. For example, FLIP_X gives (-1, -1, -1).
    return get_scale_abs() * Math::sign(determinant());
}

real_t Basis::get_uniform_scale() const {
    // Averages row lengths, not column lengths. The two agree for a conformal basis, where every
    // row and column has the same length.
    return (rows[0].length() + rows[1].length() + rows[2].length()) / 3.0f;
}

// Gram-Schmidt in X, Y, Z order. X keeps its direction, Y loses its X part, and Z loses its X and
// Y parts, so changing the order changes which column is preserved.
void Basis::orthonormalize() {
    Vector3 x = get_column(0);
    Vector3 y = get_column(1);
    Vector3 z = get_column(2);
    x.normalize();
    y = y - x * x.dot(y);
    y.normalize();
    z = z - x * x.dot(z) - y * y.dot(z);
    z.normalize();
    set_columns(x, y, z);
}

Basis Basis::orthonormalized() const {
    Basis b = *this;
    b.orthonormalize();
    return b;
}

void Basis::orthogonalize() {
    // The scale must be read first, because orthonormalize discards the column lengths.
    const Vector3 s = get_scale();
    orthonormalize();
    scale_local(s);
}

Basis Basis::orthogonalized() const {
    Basis b = *this;
    b.orthogonalize();
    return b;
}

bool Basis::is_orthogonal() const {
    const Vector3 x = get_column(0), y = get_column(1), z = get_column(2);
    // Column lengths are ignored; only the pairwise dot products are tested.
    return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_orthonormal() const {
    const Vector3 x = get_column(0), y = get_column(1), z = get_column(2);
    return Math::is_equal_approx(x.length_squared(), 1.0f) && Math::is_equal_approx(y.length_squared(), 1.0f) &&
           Math::is_equal_approx(z.length_squared(), 1.0f) && is_orthogonal();
}

bool Basis::is_conformal() const {
    const Vector3 x = get_column(0), y = get_column(1), z = get_column(2);
    const real_t x_len_sq = x.length_squared();
    // Equal column lengths plus orthogonality mean a uniform scale times a rotation or reflection.
    return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
           is_orthogonal();
}

bool Basis::is_diagonal() const {
    return Math::is_zero_approx(rows[0][1]) && Math::is_zero_approx(rows[0][2]) && Math::is_zero_approx(rows[1][0]) &&
           Math::is_zero_approx(rows[1][2]) && Math::is_zero_approx(rows[2][0]) && Math::is_zero_approx(rows[2][1]);
}

bool Basis::is_rotation() const {
    // Equal column lengths with a determinant near 1 force unit length and rule out reflections.
    // The determinant check uses a wider tolerance.
    return is_conformal() && Math::is_equal_approx(determinant(), 1.0f, float(UNIT_EPSILON));
}

Basis Basis::diagonalize() {
    constexpr int max_iterations = 1024;
    constexpr real_t threshold = 1e-10f;
    // Only the upper triangle is read, so the matrix is taken to be symmetric. off is the sum of
    // squares of the three upper off-diagonal entries.
    real_t off = rows[0][1] * rows[0][1] + rows[0][2] * rows[0][2] + rows[1][2] * rows[1][2];
    Basis accumulated;
    if (off <= threshold) {
        // An already diagonal matrix returns the identity and leaves *this untouched.
        return accumulated;
    }
    for (int iteration = 0; off > threshold && iteration < max_iterations; iteration++) {
        int i, j;
        const real_t s01 = rows[0][1] * rows[0][1], s02 = rows[0][2] * rows[0][2], s12 = rows[1][2] * rows[1][2];
        // Picks the off-diagonal entry with the largest square. Ties fall through to the later
        // branches: s01 == s02 selects (1, 2) if s12 is larger, otherwise (0, 2).
        if (s01 > s02) {
            if (s12 > s01) {
                i = 1, j = 2;
            } else {
                i = 0, j = 1;
            }
        } else if (s12 > s02) {
            i = 1, j = 2;
        } else {
            i = 0, j = 2;
        }

        real_t angle;
        // Equal diagonal entries would put a zero in the atan denominator, so the limiting angle
        // pi/4 is used directly.
        if (Math::is_equal_approx(rows[j][j], rows[i][i])) {
            angle = real_t(Math::PI / 4);
        } else {
            angle = 0.5f * std::atan(2.0f * rows[i][j] / (rows[j][j] - rows[i][i]));
        }

        Basis rotation;
        rotation.rows[i][i] = rotation.rows[j][j] = Math::cos(angle);
        rotation.rows[j][i] = Math::sin(angle);
        rotation.rows[i][j] = -rotation.rows[j][i];

        // The rotation zeroes entry (i, j), and the other off-diagonal entries only trade
        // magnitude between themselves, so off drops by exactly this square in exact arithmetic.
        off -= rows[i][j] * rows[i][j];
        *this = rotation * *this * rotation.transposed();
        // Each step multiplies on the left, so accumulated * original * accumulated^T is the
        // diagonalised matrix.
        accumulated = rotation * accumulated;
    }
    return accumulated;
}

Basis Basis::rotated(const Vector3 &p_axis, real_t p_angle) const {
    // Rotating on the left turns about a parent-frame axis, while rotated_local multiplies on the
    // right and turns about a local axis.
    return Basis(p_axis, p_angle) * *this;
}

void Basis::rotate(const Vector3 &p_axis, real_t p_angle) {
    *this = rotated(p_axis, p_angle);
}

Basis Basis::rotated_local(const Vector3 &p_axis, real_t p_angle) const {
    return *this * Basis(p_axis, p_angle);
}

void Basis::rotate_local(const Vector3 &p_axis, real_t p_angle) {
    *this = rotated_local(p_axis, p_angle);
}

Basis Basis::rotated(const Quaternion &p_quaternion) const {
    return Basis(p_quaternion) * *this;
}

void Basis::rotate(const Quaternion &p_quaternion) {
    *this = rotated(p_quaternion);
}

void Basis::rotate_to_align(Vector3 p_start_direction, Vector3 p_end_direction) {
    const Vector3 axis = p_start_direction.cross(p_end_direction).normalized();
    // A zero-length axis returns early and leaves the basis unchanged.
    if (axis.length_squared() == 0.0f) {
        return;
    }
    // The dot product is used directly as the cosine, so both directions should be unit length.
    // The clamp keeps acos defined when rounding pushes the product slightly past plus or minus
    // one.
    const real_t dot = Math::clamp(p_start_direction.dot(p_end_direction), -1.0f, 1.0f);
    *this = Basis(axis, Math::acos(dot)) * *this;
}

namespace {

constexpr real_t BASIS_EULER_LIMIT = 1.0f - 0.00000025f;
constexpr real_t BASIS_HALF_PI = real_t(Math::PI / 2);

// asin that saturates outside [-1, 1] instead of giving NaN.
real_t basis_safe_asin(real_t p_x) {
    return p_x < -1 ? -BASIS_HALF_PI : (p_x > 1 ? BASIS_HALF_PI : std::asin(p_x));
}

enum class BasisPivotRange {
    LOW,
    MIDDLE,
    HIGH,
};

// A NaN pivot is neither middle nor low.
BasisPivotRange basis_pivot_range(real_t p_pivot) {
    // Only pivots strictly inside the limits count as middle. Pivots at or beyond them are handled
    // as gimbal lock.
    if (p_pivot < BASIS_EULER_LIMIT && p_pivot > -BASIS_EULER_LIMIT) {
        return BasisPivotRange::MIDDLE;
    }
    return p_pivot <= -BASIS_EULER_LIMIT ? BasisPivotRange::LOW : BasisPivotRange::HIGH;
}

} // namespace

// For each order, the pivot entry is plus or minus the sine of the middle angle, and the outer
// angles come from atan2 of other entries. At LOW or HIGH the middle angle is fixed at plus or
// minus pi/2 and one outer angle is set to 0, because only their combination is determined.
Vector3 Basis::get_euler(EulerOrder p_order) const {
    const Basis &m = *this;
    switch (p_order) {
        case EulerOrder::XYZ: {
            const real_t p = m[0][2];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    // A pure Y rotation reads back in its simplest form.
                    if (m[1][0] == 0 && m[0][1] == 0 && m[1][2] == 0 && m[2][1] == 0 && m[1][1] == 1) {
                        // A Y turn by angle a has m[0][2] = sin a and m[0][0] = cos a, so this
                        // returns (0, a, 0).
                        return Vector3(0, Math::atan2(m[0][2], m[0][0]), 0);
                    }
                    return Vector3(Math::atan2(-m[1][2], m[2][2]), basis_safe_asin(p), Math::atan2(-m[0][1], m[0][0]));
                case BasisPivotRange::LOW:
                    return Vector3(Math::atan2(m[2][1], m[1][1]), -BASIS_HALF_PI, 0);
                case BasisPivotRange::HIGH:
                    return Vector3(Math::atan2(m[2][1], m[1][1]), BASIS_HALF_PI, 0);
            }
        } break;
        case EulerOrder::XZY: {
            const real_t p = m[0][1];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    // In XZY the pivot is minus the sine of Z, so Z comes from the asin of -p.
                    return Vector3(Math::atan2(m[2][1], m[1][1]), Math::atan2(m[0][2], m[0][0]), basis_safe_asin(-p));
                case BasisPivotRange::LOW:
                    return Vector3(-Math::atan2(m[1][2], m[2][2]), 0, BASIS_HALF_PI);
                case BasisPivotRange::HIGH:
                    return Vector3(-Math::atan2(m[1][2], m[2][2]), 0, -BASIS_HALF_PI);
            }
        } break;
        case EulerOrder::YXZ: {
            const real_t p = m[1][2];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    // A pure X rotation reads back in its simplest form.
                    if (m[1][0] == 0 && m[0][1] == 0 && m[0][2] == 0 && m[2][0] == 0 && m[0][0] == 1) {
                        return Vector3(Math::atan2(-p, m[1][1]), 0, 0);
                    }
                    return Vector3(basis_safe_asin(-p), Math::atan2(m[0][2], m[2][2]), Math::atan2(m[1][0], m[1][1]));
                case BasisPivotRange::LOW:
                    return Vector3(BASIS_HALF_PI, Math::atan2(m[0][1], m[0][0]), 0);
                case BasisPivotRange::HIGH:
                    return Vector3(-BASIS_HALF_PI, -Math::atan2(m[0][1], m[0][0]), 0);
            }
        } break;
        case EulerOrder::YZX: {
            const real_t p = m[1][0];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    return Vector3(Math::atan2(-m[1][2], m[1][1]), Math::atan2(-m[2][0], m[0][0]), basis_safe_asin(p));
                case BasisPivotRange::LOW:
                    return Vector3(Math::atan2(m[2][1], m[2][2]), 0, -BASIS_HALF_PI);
                case BasisPivotRange::HIGH:
                    return Vector3(Math::atan2(m[2][1], m[2][2]), 0, BASIS_HALF_PI);
            }
        } break;
        case EulerOrder::ZXY: {
            const real_t p = m[2][1];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    return Vector3(basis_safe_asin(p), Math::atan2(-m[2][0], m[2][2]), Math::atan2(-m[0][1], m[1][1]));
                case BasisPivotRange::LOW:
                    return Vector3(-BASIS_HALF_PI, Math::atan2(m[0][2], m[0][0]), 0);
                case BasisPivotRange::HIGH:
                    return Vector3(BASIS_HALF_PI, Math::atan2(m[0][2], m[0][0]), 0);
            }
        } break;
        case EulerOrder::ZYX: {
            const real_t p = m[2][0];
            switch (basis_pivot_range(p)) {
                case BasisPivotRange::MIDDLE:
                    return Vector3(Math::atan2(m[2][1], m[2][2]), basis_safe_asin(-p), Math::atan2(m[1][0], m[0][0]));
                case BasisPivotRange::LOW:
                    return Vector3(0, BASIS_HALF_PI, -Math::atan2(m[0][1], m[1][1]));
                case BasisPivotRange::HIGH:
                    return Vector3(0, -BASIS_HALF_PI, -Math::atan2(m[0][1], m[1][1]));
            }
        } break;
    }
    // Each inner switch returns for all three ranges, so this line is reached only for an order
    // outside the six listed.
    ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
}

Basis Basis::_rotation_part() const {
    Basis m = orthonormalized();
    if (m.determinant() < 0) {
        // Negating a 3x3 matrix negates its determinant. FLIP_X becomes diag(1, -1, -1), a 180
        // degree turn about X.
        m = m * -1.0f;
    }
    return m;
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
    return _rotation_part().get_euler(p_order);
}

Quaternion Basis::get_rotation_quaternion() const {
    return _rotation_part().get_quaternion();
}

void Basis::get_axis_angle(Vector3 &r_axis, real_t &r_angle) const {
    const Basis &m = *this;
    if (Math::is_zero_approx(m[0][1] - m[1][0]) && Math::is_zero_approx(m[0][2] - m[2][0]) &&
        Math::is_zero_approx(m[1][2] - m[2][1])) {
        // Symmetric: the angle is 0 or pi.
        if (is_diagonal() && Math::abs(double(m[0][0]) + double(m[1][1]) + double(m[2][2]) - 3.0) < 3 * CMP_EPSILON) {
            r_axis = Vector3(0, 1, 0);
            r_angle = 0;
            return;
        }
        r_angle = real_t(Math::PI);
        // For a half turn, m = 2nn^T - I, so (m_ii + 1) / 2 is n_i^2 and the off-diagonal sums
        // over 4 are n_i n_j. Dividing by the largest root keeps the quotient stable. For example,
        // diag(-1, 1, -1) gives yy = 1 and axis (0, 1, 0).
        const real_t xx = (m[0][0] + 1) / 2;
        const real_t yy = (m[1][1] + 1) / 2;
        const real_t zz = (m[2][2] + 1) / 2;
        const real_t xy = (m[0][1] + m[1][0]) / 4;
        const real_t xz = (m[0][2] + m[2][0]) / 4;
        const real_t yz = (m[1][2] + m[2][1]) / 4;
        constexpr real_t half_sqrt2 = 0.70710677f;
        // When the largest square is below epsilon, a fixed axis with the other two components at
        // half_sqrt2 is returned instead of dividing by zero.
        if (xx > yy && xx > zz) {
            if (xx < real_t(CMP_EPSILON)) {
                r_axis = Vector3(0, half_sqrt2, half_sqrt2);
            } else {
                const real_t x = Math::sqrt(xx);
                r_axis = Vector3(x, xy / x, xz / x);
            }
        } else if (yy > zz) {
            if (yy < real_t(CMP_EPSILON)) {
                r_axis = Vector3(half_sqrt2, 0, half_sqrt2);
            } else {
                const real_t y = Math::sqrt(yy);
                r_axis = Vector3(xy / y, y, yz / y);
            }
        } else if (zz < real_t(CMP_EPSILON)) {
            r_axis = Vector3(half_sqrt2, half_sqrt2, 0);
        } else {
            const real_t z = Math::sqrt(zz);
            r_axis = Vector3(xz / z, yz / z, z);
        }
        return;
    }

    // The antisymmetric part is 2 sin(angle) times the axis. A near-zero length is replaced by 1
    // to avoid dividing by zero. For a 90 degree turn about Z, dz = 2 and s = 2, so the axis is
    // (0, 0, 1), and a trace of 1 gives acos(0) = pi/2.
    const double dx = double(m[2][1]) - double(m[1][2]);
    const double dy = double(m[0][2]) - double(m[2][0]);
    const double dz = double(m[1][0]) - double(m[0][1]);
    double s = Math::sqrt(dx * dx + dy * dy + dz * dz);
    if (Math::abs(s) < CMP_EPSILON) {
        s = 1;
    }
    r_axis = Vector3(real_t(dx / s), real_t(dy / s), real_t(dz / s));
    r_angle = real_t(Math::acos((double(m[0][0]) + double(m[1][1]) + double(m[2][2]) - 1.0) / 2.0));
}

// Entry-wise interpolation of the rows, so the result need not be orthonormal.
Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
    Basis b;
    for (int i = 0; i < 3; i++) {
        b.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
    }
    return b;
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
    const Quaternion from = get_quaternion();
    const Quaternion to = p_to.get_quaternion();
    // The rotation is blended through quaternions. Each row is then rescaled by the interpolated
    // row length, so scale changes linearly rather than being lost.
    Basis b(from.slerp(to, p_weight));
    for (int i = 0; i < 3; i++) {
        b.rows[i] *= Math::lerp(rows[i].length(), p_to.rows[i].length(), p_weight);
    }
    return b;
}

void Basis::rotate_sh(real_t *p_values) const {
    // Band 2 is projected onto five directions, rotated and re-evaluated.
    constexpr real_t s_c1 = 1.7320509f; // One unit in the last place above sqrt(3).
    constexpr real_t s_c4 = -0.33333334f;
    constexpr real_t s_c5 = -0.6666667f;
    constexpr real_t s_c_scale = 0.8660254f;
    constexpr real_t s_c_scale_inv = 0.50000006f;

    const Basis &m = *this;
    real_t src[9];
    // p_values must hold nine coefficients. They are copied because the outputs overwrite the
    // inputs, and p_values[0] is left as it is.
    for (int i = 0; i < 9; i++) {
        src[i] = p_values[i];
    }

    // Band 1 is rotated by a reordered, sign-adjusted copy of the matrix entries.
    p_values[1] = m[1][1] * src[1] - m[1][2] * src[2] + m[1][0] * src[3];
    p_values[2] = -m[2][1] * src[1] + m[2][2] * src[2] - m[2][0] * src[3];
    p_values[3] = m[0][1] * src[1] - m[0][2] * src[2] + m[0][0] * src[3];

    const real_t projected[5] = {
        src[7] + src[8] + src[8] - src[5], src[4] + s_c1 * src[6] + src[7] + src[8], src[4], -src[7], -src[5],
    };
    const Vector3 c0 = get_column(0), c1 = get_column(1), c2 = get_column(2);
    // The five directions are images of fixed axis combinations, taken from this basis' columns.
    const Vector3 directions[5] = {c0, c2, c0 + c1, c0 + c2, c1 + c2};
    const real_t offsets[5] = {s_c4, s_c4, s_c5, s_c5, s_c5};

    real_t d[5] = {0, 0, 0, 0, 0};
    for (int k = 0; k < 5; k++) {
        const Vector3 &a = directions[k];
        const real_t sh = projected[k];
        d[0] += sh * a.x * a.y;
        d[1] += sh * a.y * a.z;
        d[2] += sh * (a.z * a.z + offsets[k]);
        d[3] += sh * a.x * a.z;
        d[4] += sh * (a.x * a.x - a.y * a.y);
    }
    p_values[4] = d[0];
    p_values[5] = -d[1];
    p_values[6] = d[2] * s_c_scale;
    p_values[7] = -d[3];
    p_values[8] = d[4] * s_c_scale_inv;
}
