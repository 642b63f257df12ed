/*
 * Builds and inspects 4x4 column-major projection matrices. The set_ builders overwrite the matrix
 * in place, and each create form runs one on a fresh identity. Algebra covers the product, the
 * determinant and a Gauss-Jordan inversion with partial pivoting on local augmented rows. The
 * queries read near, far, aspect and angles back from the layouts the perspective, frustum and
 * orthogonal builders write, and they extract the frustum planes from row sums.
 */
#include "core/math/projection.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/math_funcs.h"
#include "core/string/ustring.h"

#include <cmath>
#include <utility>

Projection::Projection(const Transform3D &p_transform) {
    const Basis &basis = p_transform.basis;
    for (int c = 0; c < 3; c++) {
        // Basis is indexed by rows, so rows[r][c] is read to place basis column c into matrix
        // column c.
        columns[c] = Vector4(basis.rows[0][c], basis.rows[1][c], basis.rows[2][c], 0);
    }
    columns[3] = Vector4(p_transform.origin.x, p_transform.origin.y, p_transform.origin.z, 1);
}

Projection::operator Transform3D() const {
    Transform3D t;
    for (int c = 0; c < 3; c++) {
        t.basis.set_column(c, Vector3(columns[c].x, columns[c].y, columns[c].z));
    }
    t.origin = Vector3(columns[3].x, columns[3].y, columns[3].z);
    return t;
}

Projection::operator String() const {
    return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", Z: " + String(columns[2]) +
           ", W: " + String(columns[3]) + "]";
}

// --- Builders ------------------------------------------------------------------------

void Projection::set_depth_correction(bool p_flip_y, bool p_reverse_z, bool p_remap_z) {
    set_identity();
    // Y is flipped by -1. With remap, z becomes 0.5z + 0.5 through column 3, which maps -1..1 to
    // 0..1. Reversal makes it -0.5z + 0.5, so -1 goes to 1. Without remap, the translation keeps
    // the identity's 0.
    columns[1][1] = p_flip_y ? -1.0f : 1.0f;
    if (p_remap_z) {
        columns[2][2] = p_reverse_z ? -0.5f : 0.5f;
        columns[3][2] = 0.5f;
    } else {
        columns[2][2] = p_reverse_z ? -1.0f : 1.0f;
    }
}

void Projection::set_light_atlas_rect(const Rect2 &p_rect) {
    set_identity();
    // Scales by the rect size and offsets by its position, so x in 0..1 lands in
    // position.x..position.x + width, and likewise for y.
    columns[0][0] = p_rect.size.width;
    columns[1][1] = p_rect.size.height;
    columns[3][0] = p_rect.position.x;
    columns[3][1] = p_rect.position.y;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                 bool p_flip_fov) {
    if (p_flip_fov) {
        // With p_flip_fov the given angle is horizontal; get_fovy with the inverse aspect turns it
        // into the vertical angle used below.
        p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
    }
    const real_t radians = real_t((double(p_fovy_degrees) / 2.0) * (Math::PI / 180.0));
    const real_t delta_z = p_z_far - p_z_near;
    const real_t sine = Math::sin(radians);
    // Degenerate input returns before set_identity, leaving the matrix as it was.
    if (delta_z == 0 || sine == 0 || p_aspect == 0) {
        return;
    }
    const real_t cotangent = Math::cos(radians) / sine;
    set_identity();
    columns[0][0] = cotangent / p_aspect;
    columns[1][1] = cotangent;
    // After the divide by w = -z, eye z = -near maps to -1 and z = -far to 1. With 90 degrees,
    // aspect 1, near 1 and far 3, columns[2][2] = -2 and columns[3][2] = -3; z = -1 gives -1/1 and
    // z = -3 gives 3/3.
    columns[2][2] = -(p_z_far + p_z_near) / delta_z;
    columns[2][3] = -1;
    columns[3][2] = -2 * p_z_near * p_z_far / delta_z;
    columns[3][3] = 0;
}

void Projection::set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                 bool p_flip_fov, int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist) {
    if (p_flip_fov) {
        p_fovy_degrees = get_fovy(p_fovy_degrees, 1.0f / p_aspect);
    }
    const real_t ymax = real_t(double(p_z_near) * std::tan((double(p_fovy_degrees) / 2.0) * (Math::PI / 180.0)));
    const real_t xmax = ymax * p_aspect;
    // Each eye's near window moves sideways by this amount. Combined with the translation below,
    // both central rays meet at x = 0 at the convergence distance.
    const real_t shift = real_t((double(p_intraocular_dist) / 2.0) * double(p_z_near) / double(p_convergence_dist));
    real_t left = -xmax;
    real_t right = xmax;
    real_t model_translation = 0;
    // Any eye other than 1 or 2 keeps a symmetric window and no translation.
    if (p_eye == 1) {
        left += shift;
        right += shift;
        model_translation = p_intraocular_dist / 2.0f;
    } else if (p_eye == 2) {
        left -= shift;
        right -= shift;
        model_translation = -p_intraocular_dist / 2.0f;
    }
    set_frustum(left, right, -ymax, ymax, p_z_near, p_z_far);
    Projection translation;
    translation.columns[3][0] = model_translation;
    *this = *this * translation;
}

void Projection::set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                             real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far) {
    // f1, f2 and f3 are tangents measured from the lens distance. f1 covers half the eye
    // separation and f2 the rest of the eye's half of the display. f3 starts from a quarter of the
    // display width and becomes the vertical half extent.
    real_t f1 = real_t((double(p_intraocular_dist) * 0.5) / double(p_display_to_lens));
    real_t f2 = real_t(((double(p_display_width) - double(p_intraocular_dist)) * 0.5) / double(p_display_to_lens));
    real_t f3 = real_t((double(p_display_width) / 4.0) / double(p_display_to_lens));
    // Both sides widen by the same amount, so f1 + f2 scales by p_oversample. For example, f1 + f2
    // = 1 with oversample 1.5 gives add = 0.25 and a sum of 1.5.
    const real_t add = ((f1 + f2) * (p_oversample - 1.0f)) / 2.0f;
    f1 += add;
    f2 += add;
    f3 = f3 * p_oversample / p_aspect;
    // Eye 1 puts the outer span on the left and eye 2 mirrors it. Multiplying the tangents by near
    // gives the window at the near plane; other eye values leave the matrix unchanged.
    if (p_eye == 1) {
        set_frustum(-f2 * p_z_near, f1 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
    } else if (p_eye == 2) {
        set_frustum(-f1 * p_z_near, f2 * p_z_near, -f3 * p_z_near, f3 * p_z_near, p_z_near, p_z_far);
    }
}

void Projection::set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear,
                                real_t p_zfar) {
    set_identity();
    // Maps left..right to -1..1, likewise for y, and negates z so -near..-far map to -1..1. For
    // example, left 0 and right 4 give scale 0.5 and offset -1.
    columns[0][0] = 2.0f / (p_right - p_left);
    columns[1][1] = 2.0f / (p_top - p_bottom);
    columns[2][2] = -2.0f / (p_zfar - p_znear);
    columns[3] = Vector4(-((p_right + p_left) / (p_right - p_left)), -((p_top + p_bottom) / (p_top - p_bottom)),
                         -((p_zfar + p_znear) / (p_zfar - p_znear)), 1);
}

void Projection::set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov) {
    // p_size is the height unless p_flip_fov makes it the width. Size 10 with aspect 2 gives 20 by
    // 10 unflipped and 10 by 5 flipped.
    if (!p_flip_fov) {
        p_size *= p_aspect;
    }
    set_orthogonal(-p_size / 2, p_size / 2, -p_size / p_aspect / 2, p_size / p_aspect / 2, p_znear, p_zfar);
}

void Projection::set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near,
                             real_t p_far) {
    // Each check returns with an error report before anything is written. All four columns are
    // then set in full, so no identity reset is needed.
    ERR_FAIL_COND(p_right <= p_left);
    ERR_FAIL_COND(p_top <= p_bottom);
    ERR_FAIL_COND(p_far <= p_near);
    columns[0] = Vector4(2 * p_near / (p_right - p_left), 0, 0, 0);
    columns[1] = Vector4(0, 2 * p_near / (p_top - p_bottom), 0, 0);
    columns[2] = Vector4((p_right + p_left) / (p_right - p_left), (p_top + p_bottom) / (p_top - p_bottom),
                         -(p_far + p_near) / (p_far - p_near), -1);
    columns[3] = Vector4(0, 0, -2 * p_far * p_near / (p_far - p_near), 0);
}

void Projection::set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far,
                             bool p_flip_fov) {
    // Same size rule as the orthogonal form, with p_offset moving the window off-axis.
    if (!p_flip_fov) {
        p_size *= p_aspect;
    }
    set_frustum(-p_size / 2 + p_offset.x, p_size / 2 + p_offset.x, -p_size / p_aspect / 2 + p_offset.y,
                p_size / p_aspect / 2 + p_offset.y, p_near, p_far);
}

void Projection::adjust_perspective_znear(real_t p_new_znear) {
    // Far must be read before the z terms change, because get_z_far reads them.
    const real_t zfar = get_z_far();
    columns[2][2] = -(zfar + p_new_znear) / (zfar - p_new_znear);
    columns[3][2] = -2 * p_new_znear * zfar / (zfar - p_new_znear);
}

void Projection::add_jitter_offset(const Vector2 &p_offset) {
    // Adds to the x and y translation terms, which shift clip coordinates before the divide by w.
    columns[3][0] += p_offset.x;
    columns[3][1] += p_offset.y;
}

// The create forms start from the identity, so a refused builder gives it back.
#define ZY_PROJECTION_CREATE(m_call)                                                                                   \
    Projection result;                                                                                                 \
    result.m_call;                                                                                                     \
    return result;

// create_depth_correction always turns on z reversal and remapping; only the Y flip is chosen.
Projection Projection::create_depth_correction(bool p_flip_y){ZY_PROJECTION_CREATE(
    set_depth_correction(p_flip_y, true, true))} Projection Projection::create_light_atlas_rect(const Rect2 &p_rect){
    ZY_PROJECTION_CREATE(set_light_atlas_rect(p_rect))} Projection Projection::create_perspective(real_t p_fovy_degrees,
                                                                                                  real_t p_aspect,
                                                                                                  real_t p_z_near,
                                                                                                  real_t p_z_far,
                                                                                                  bool p_flip_fov){
    ZY_PROJECTION_CREATE(set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov))} Projection
    Projection::create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                       bool p_flip_fov, int p_eye, real_t p_intraocular_dist,
                                       real_t p_convergence_dist){
        ZY_PROJECTION_CREATE(set_perspective(p_fovy_degrees, p_aspect, p_z_near, p_z_far, p_flip_fov, p_eye,
                                             p_intraocular_dist, p_convergence_dist))} Projection
    Projection::create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                               real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far){
        ZY_PROJECTION_CREATE(set_for_hmd(p_eye, p_aspect, p_intraocular_dist, p_display_width, p_display_to_lens,
                                         p_oversample, p_z_near, p_z_far))} Projection
    Projection::create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear,
                                  real_t p_zfar){
        ZY_PROJECTION_CREATE(set_orthogonal(p_left, p_right, p_bottom, p_top, p_znear, p_zfar))} Projection
    Projection::create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar,
                                         bool p_flip_fov){
        ZY_PROJECTION_CREATE(set_orthogonal(p_size, p_aspect, p_znear, p_zfar, p_flip_fov))} Projection
    Projection::create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near,
                               real_t p_far){
        ZY_PROJECTION_CREATE(set_frustum(p_left, p_right, p_bottom, p_top, p_near, p_far))} Projection
    Projection::create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far,
                                      bool p_flip_fov) {
    ZY_PROJECTION_CREATE(set_frustum(p_size, p_aspect, p_offset, p_near, p_far, p_flip_fov))
}

#undef ZY_PROJECTION_CREATE

// Differences of the two corners, not the stored size.
Projection Projection::create_fit_aabb(const AABB &p_aabb) {
    const Vector3 mn = p_aabb.position;
    const Vector3 mx = p_aabb.position + p_aabb.size;
    Projection result;
    for (int i = 0; i < 3; i++) {
        // Maps each box axis to -1..1 without negating z. For example, x from 2 to 6 gives scale
        // 0.5 and offset -2.
        result.columns[i][i] = 2 / (mx[i] - mn[i]);
        result.columns[3][i] = -(mx[i] + mn[i]) / (mx[i] - mn[i]);
    }
    result.columns[3][3] = 1;
    return result;
}

// The degrees-to-radians factor is the float nearest pi/180; the tangent and
// arctangent run in double precision.
real_t Projection::get_fovy(real_t p_fovx_degrees, real_t p_aspect) {
    const real_t radians = p_fovx_degrees * 0.01745329238474369f;
    // Computes 2 * atan(tan(fovx / 2) * aspect). For example, 90 degrees with aspect 0.5 gives 2 *
    // 26.57 = 53.13 degrees.
    const double half_tangent = std::tan(double(radians) * 0.5);
    const double angle = std::atan(half_tangent * double(p_aspect));
    return real_t((angle + angle) * 57.29577951308232);
}

// --- Algebra -------------------------------------------------------------------------

Projection Projection::operator*(const Projection &p_matrix) const {
    Projection result;
    for (int j = 0; j < 4; j++) {
        for (int r = 0; r < 4; r++) {
            real_t sum = 0;
            for (int k = 0; k < 4; k++) {
                // Entry (r, j) is row r of this times column j of p_matrix, so the product applies
                // p_matrix to a vector first.
                sum += columns[k][r] * p_matrix.columns[j][k];
            }
            result.columns[j][r] = sum;
        }
    }
    return result;
}

// Expansion along column 0 over 2x2 minors of the last two columns.
real_t Projection::determinant() const {
    const auto e = [this](int p_row, int p_column) { return columns[p_column][p_row]; };
    // The s terms are 2x2 minors from rows 0 and 1, and the c terms are those from rows 2 and 3.
    // Each s pairs with the c on the other two columns, with Laplace signs; for the identity only
    // s0 * c5 = 1 remains.
    const real_t s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const real_t s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    const real_t s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    const real_t s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    const real_t s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    const real_t s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    const real_t c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const real_t c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    const real_t c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    const real_t c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    const real_t c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    const real_t c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

namespace {

// One row of the matrix followed by the same row of the identity.
struct ProjectionInvertRow {
    real_t v[8];
    real_t operator[](int p_index) const { return v[p_index]; }
};

void projection_swap_if_larger(ProjectionInvertRow &r_upper, ProjectionInvertRow &r_lower, int p_column) {
    // The whole contents are swapped, so rows[] still points at r0..r3 in order.
    if (std::fabs(r_lower.v[p_column]) > std::fabs(r_upper.v[p_column])) {
        std::swap(r_upper, r_lower);
    }
}

void projection_eliminate(const ProjectionInvertRow &p_pivot, ProjectionInvertRow &r_row, int p_column) {
    // Starts at p_column because both rows are already zero to its left.
    const real_t factor = r_row.v[p_column] / p_pivot.v[p_column];
    for (int i = p_column; i < 8; i++) {
        r_row.v[i] -= factor * p_pivot.v[i];
    }
}

} // namespace

void Projection::invert() {
    ProjectionInvertRow r0, r1, r2, r3;
    ProjectionInvertRow *rows[4] = {&r0, &r1, &r2, &r3};
    for (int i = 0; i < 4; i++) {
        for (int c = 0; c < 4; c++) {
            rows[i]->v[c] = columns[c][i];
            rows[i]->v[4 + c] = i == c ? 1.0f : 0.0f;
        }
    }

    // Three adjacent swaps bubble the row with the largest magnitude in column 0 up into r0.
    projection_swap_if_larger(r2, r3, 0);
    projection_swap_if_larger(r1, r2, 0);
    projection_swap_if_larger(r0, r1, 0);
    // Only an exactly zero pivot stops the inversion. It returns before columns is written, so the
    // matrix keeps its value.
    ERR_FAIL_COND(0.0 == r0[0]);
    projection_eliminate(r0, r1, 0);
    projection_eliminate(r0, r2, 0);
    projection_eliminate(r0, r3, 0);

    projection_swap_if_larger(r2, r3, 1);
    projection_swap_if_larger(r1, r2, 1);
    ERR_FAIL_COND(0.0 == r1[1]);
    projection_eliminate(r1, r2, 1);
    projection_eliminate(r1, r3, 1);

    projection_swap_if_larger(r2, r3, 2);
    ERR_FAIL_COND(0.0 == r2[2]);
    projection_eliminate(r2, r3, 2);

    ERR_FAIL_COND(0.0 == r3[3]);

    // Back-substitution, bottom row first; each row ends with a pivot of 1.
    for (int i = 3; i >= 0; i--) {
        ProjectionInvertRow &row = *rows[i];
        // Lower rows are already reduced to a lone 1 on their diagonal, so subtracting them
        // changes only v[k], zeroed directly, and the right half.
        for (int k = i + 1; k < 4; k++) {
            const real_t factor = row.v[k];
            for (int j = 4; j < 8; j++) {
                row.v[j] -= factor * rows[k]->v[j];
            }
            row.v[k] = 0;
        }
        const real_t scale = 1.0f / row.v[i];
        for (int j = 4; j < 8; j++) {
            row.v[j] *= scale;
        }
        row.v[i] = 1;
    }
    for (int i = 0; i < 4; i++) {
        for (int c = 0; c < 4; c++) {
            columns[c][i] = rows[i]->v[4 + c];
        }
    }
}

Projection Projection::inverse() const {
    Projection result = *this;
    result.invert();
    return result;
}

Projection Projection::perspective_znear_adjusted(real_t p_new_znear) const {
    Projection result = *this;
    result.adjust_perspective_znear(p_new_znear);
    return result;
}

Projection Projection::flipped_y() const {
    Projection result = *this;
    result.columns[1] = -result.columns[1];
    return result;
}

Projection Projection::jitter_offseted(const Vector2 &p_offset) const {
    Projection result = *this;
    result.add_jitter_offset(p_offset);
    return result;
}

// --- Queries -------------------------------------------------------------------------

real_t Projection::get_z_far() const {
    // The perspective layout (A, -1 in column 2; B, 0 in column 3) yields -B / (-1 - A). With near
    // 1 and far 3, A = -2 and B = -3, so far = 3 / 1 = 3.
    return (columns[3][3] - columns[3][2]) / (columns[2][3] - columns[2][2]);
}

real_t Projection::get_z_near() const {
    // B / (A - 1) gives -3 / -3 = 1 for that example.
    return (columns[3][3] + columns[3][2]) / (columns[2][3] + columns[2][2]);
}

real_t Projection::get_aspect() const {
    return columns[1][1] / columns[0][0];
}

real_t Projection::get_fov() const {
    constexpr real_t degrees_per_radian = 57.295776f;
    // With columns[2][0] = (r + l) / (r - l) and columns[0][0] = 2n / (r - l), the arctangents
    // below are atan(r / n) and atan(l / n), and their difference is the full angle.
    if (columns[2][0] == 0) {
        // columns[0][0] is the cotangent of half the horizontal angle, so a value of 1 gives 90
        // degrees.
        return (2 * Math::atan2(1.0f, columns[0][0])) * degrees_per_radian;
    }
    // An off-axis frustum: the two half-angles differ.
    return (Math::atan2(columns[2][0] + 1, columns[0][0]) - Math::atan2(columns[2][0] - 1, columns[0][0])) *
           degrees_per_radian;
}

real_t Projection::get_lod_multiplier() const {
    return 2 / columns[0][0];
}

bool Projection::is_orthogonal() const {
    return columns[2][3] == 0;
}

Vector2 Projection::get_viewport_half_extents() const {
    // w is the clip w at z = -near, which is near for perspective and 1 for orthogonal. Dividing
    // by the scale terms gives the half extents there.
    const real_t w = columns[3][3] - get_z_near() * columns[2][3];
    return Vector2(w / columns[0][0], w / columns[1][1]);
}

Vector2 Projection::get_far_plane_half_extents() const {
    const real_t w = columns[3][3] - get_z_far() * columns[2][3];
    return Vector2(w / columns[0][0], w / columns[1][1]);
}

int Projection::get_pixels_per_meter(int p_for_pixel_width) const {
    const real_t width = get_viewport_half_extents().x * 2;
    return int(real_t(p_for_pixel_width) / width);
}

Plane Projection::get_projection_plane(Planes p_plane) const {
    // Signs of the row added to row 3, per plane: (row, sign).
    static const int plane_rows[6][2] = {{2, 1}, {2, -1}, {0, 1}, {1, -1}, {0, -1}, {1, 1}};
    // The unsigned cast also rejects negative values.
    if (uint32_t(p_plane) > PLANE_BOTTOM) {
        return Plane();
    }
    const int row = plane_rows[p_plane][0];
    const real_t sign = real_t(plane_rows[p_plane][1]);
    real_t raw[4];
    for (int c = 0; c < 4; c++) {
        raw[c] = columns[c][3] + sign * columns[c][row];
    }
    // The row sum keeps points with a.p + e >= 0 inside, and negating the normal makes it face
    // out. At near 1, far 3 and 90 degrees, the near sum (0, 0, -3, -3) becomes z = -1 with normal
    // +z.
    Plane plane(-raw[0], -raw[1], -raw[2], raw[3]);
    plane.normalize();
    return plane;
}
