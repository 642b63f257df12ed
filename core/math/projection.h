/*
 * Declares a 4x4 column-major matrix for camera and light projections. Builders fill it in place,
 * and static create forms return a fresh one. The queries assume the layouts the perspective,
 * frustum and orthogonal builders write: column 2 row 3 is -1 for perspective and 0 for
 * orthogonal, and near and far are recoverable from rows 2 and 3 of columns 2 and 3.
 */
#pragma once

#include "core/math/plane.h"
#include "core/math/rect2.h"
#include "core/math/transform_3d.h"
#include "core/math/vector4.h"

class String;
struct AABB;

// 4x4 matrix of four column vectors: columns[c][r] is row r of column c.
struct [[nodiscard]] Projection {
    // Starts as the identity, so a default Projection and each create form begin from it.
    Vector4 columns[4] = {
        Vector4(1, 0, 0, 0),
        Vector4(0, 1, 0, 0),
        Vector4(0, 0, 1, 0),
        Vector4(0, 0, 0, 1),
    };

    constexpr Projection() = default;
    constexpr Projection(const Vector4 &p_x, const Vector4 &p_y, const Vector4 &p_z, const Vector4 &p_w)
        : columns{p_x, p_y, p_z, p_w} {}
    // Basis columns get w = 0, the origin w = 1.
    explicit Projection(const Transform3D &p_transform);

    // Indexes a column, not a row.
    Vector4 &operator[](int p_idx) { return columns[p_idx]; }
    const Vector4 &operator[](int p_idx) const { return columns[p_idx]; }

    void set_identity() { *this = Projection(); }
    void set_zero() {
        for (Vector4 &column : columns) {
            column = Vector4();
        }
    }

    bool is_same(const Projection &p_m) const {
        return columns[0].is_same(p_m.columns[0]) && columns[1].is_same(p_m.columns[1]) &&
               columns[2].is_same(p_m.columns[2]) && columns[3].is_same(p_m.columns[3]);
    }

    constexpr bool operator==(const Projection &p_m) const {
        return columns[0] == p_m.columns[0] && columns[1] == p_m.columns[1] && columns[2] == p_m.columns[2] &&
               columns[3] == p_m.columns[3];
    }
    constexpr bool operator!=(const Projection &p_m) const { return !(*this == p_m); }

    // The order of the frustum planes, used as indices.
    enum Planes {
        // Each value selects a row of the sign table in get_projection_plane, which rejects
        // anything past PLANE_BOTTOM, so a new value needs a table entry.
        PLANE_NEAR,
        PLANE_FAR,
        PLANE_LEFT,
        PLANE_TOP,
        PLANE_RIGHT,
        PLANE_BOTTOM,
    };

    // Builders: each overwrites the matrix; a refused frustum leaves it as it was.
    void set_depth_correction(bool p_flip_y = true, bool p_reverse_z = true, bool p_remap_z = true);
    // Maps the unit square in x and y onto p_rect.
    void set_light_atlas_rect(const Rect2 &p_rect);
    void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                         bool p_flip_fov = false);
    // Stereo: eye 1 is the left eye, 2 the right one, anything else mono.
    void set_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far, bool p_flip_fov,
                         int p_eye, real_t p_intraocular_dist, real_t p_convergence_dist);
    // Only eye 1 or 2 writes the matrix. p_oversample scales the combined horizontal span.
    void set_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                     real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
    void set_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear, real_t p_zfar);
    // p_size is the height, or the width when p_flip_fov is set.
    void set_orthogonal(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar, bool p_flip_fov = false);
    void set_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near, real_t p_far);
    void set_frustum(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near, real_t p_far,
                     bool p_flip_fov = false);
    // Keeps the current far distance and rewrites only the z terms.
    void adjust_perspective_znear(real_t p_new_znear);
    void add_jitter_offset(const Vector2 &p_offset);

    // Reverse and remap of z are always on.
    static Projection create_depth_correction(bool p_flip_y);
    static Projection create_light_atlas_rect(const Rect2 &p_rect);
    static Projection create_perspective(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                         bool p_flip_fov = false);
    static Projection create_perspective_hmd(real_t p_fovy_degrees, real_t p_aspect, real_t p_z_near, real_t p_z_far,
                                             bool p_flip_fov, int p_eye, real_t p_intraocular_dist,
                                             real_t p_convergence_dist);
    static Projection create_for_hmd(int p_eye, real_t p_aspect, real_t p_intraocular_dist, real_t p_display_width,
                                     real_t p_display_to_lens, real_t p_oversample, real_t p_z_near, real_t p_z_far);
    static Projection create_orthogonal(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_znear,
                                        real_t p_zfar);
    static Projection create_orthogonal_aspect(real_t p_size, real_t p_aspect, real_t p_znear, real_t p_zfar,
                                               bool p_flip_fov = false);
    static Projection create_frustum(real_t p_left, real_t p_right, real_t p_bottom, real_t p_top, real_t p_near,
                                     real_t p_far);
    static Projection create_frustum_aspect(real_t p_size, real_t p_aspect, Vector2 p_offset, real_t p_near,
                                            real_t p_far, bool p_flip_fov = false);
    // Maps the box onto -1..1 on each axis.
    static Projection create_fit_aabb(const AABB &p_aabb);
    // The field of view across the other axis, in degrees.
    static real_t get_fovy(real_t p_fovx_degrees, real_t p_aspect);

    // The product applies p_matrix first, then this.
    Projection operator*(const Projection &p_matrix) const;
    real_t determinant() const;
    // Leaves the matrix unchanged, with a report, at a zero pivot.
    void invert();
    // Returns an inverted copy; a singular matrix comes back unchanged.
    Projection inverse() const;
    Projection perspective_znear_adjusted(real_t p_new_znear) const;
    Projection flipped_y() const;
    Projection jitter_offseted(const Vector2 &p_offset) const;

    // Queries of a projection along Z without skew.
    real_t get_z_far() const;
    // Works on both the perspective and orthogonal layouts the builders write.
    real_t get_z_near() const;
    real_t get_aspect() const;
    real_t get_fov() const;
    real_t get_lod_multiplier() const;
    // True when column 2 row 3 is 0, as the orthogonal builders leave it.
    bool is_orthogonal() const;
    // Half width and height at the near plane; the far form computes the same at far.
    Vector2 get_viewport_half_extents() const;
    Vector2 get_far_plane_half_extents() const;
    // The result is truncated toward zero.
    int get_pixels_per_meter(int p_for_pixel_width) const;
    // Normalised, pointing out of the frustum; the zero plane for an unknown index.
    Plane get_projection_plane(Planes p_plane) const;

    // Drops the fourth row.
    operator Transform3D() const;
    operator String() const;
};
