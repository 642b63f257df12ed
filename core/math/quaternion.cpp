/*
 * Implements the quaternion operations that are not inline. It builds rotations from a basis, an
 * axis and angle, two directions or Euler angles. It also provides the log and exp pair,
 * shortest-path and unchecked slerp, and spherical cubic interpolation. The cubic interpolators
 * pass four knots through Basis, flip their signs onto short arcs in QuaternionCubicKnots, then
 * blend rotation vectors around each end and slerp between the two results.
 */
#include "core/math/quaternion.h"

#include "core/math/basis.h"
#include "core/string/ustring.h"

Quaternion::Quaternion(const Basis &p_basis) {
    *this = p_basis.get_quaternion();
}

Quaternion::operator String() const {
    return "(" + String::num_real(x, false) + ", " + String::num_real(y, false) + ", " + String::num_real(z, false) +
           ", " + String::num_real(w, false) + ")";
}

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
    const real_t d = p_axis.length();
    if (d == 0) {
        x = y = z = w = 0;
        return;
    }
    const real_t half = p_angle * 0.5f;
    // Dividing by the length folds the axis normalisation into the sine: axis (0, 0, 2) with angle
    // pi gives half = pi/2, s = 1/2 and the quaternion (0, 0, 1, 0).
    const real_t s = Math::sin(half) / d;
    x = p_axis.x * s;
    y = p_axis.y * s;
    z = p_axis.z * s;
    w = Math::cos(half);
}

Quaternion::Quaternion(const Vector3 &p_from, const Vector3 &p_to) {
    const Vector3 from = p_from.normalized();
    const Vector3 to = p_to.normalized();
    const real_t d = from.dot(to);
    constexpr real_t parallel_limit = 0.99999976f; // 1 - 2^-22
    // Past the limit the vectors count as parallel, where the cross product is too short to give
    // an axis. The same direction gives the identity, and opposite ones a half turn (w = 0) about
    // any perpendicular axis.
    if (Math::abs(d) > parallel_limit) {
        if (d >= 0) {
            x = y = z = 0;
            w = 1;
            return;
        }
        const Vector3 axis = from.get_any_perpendicular();
        x = axis.x;
        y = axis.y;
        z = axis.z;
        w = 0;
    } else {
        const Vector3 c = from.cross(to);
        // Half-angle form: with d = cos(a), s = 2 cos(a/2) and |c| = sin(a), so c / s has length
        // sin(a/2) and w = cos(a/2). From (1, 0, 0) to (0, 1, 0): d = 0, s = sqrt(2), giving (0,
        // 0, 0.707, 0.707), a quarter turn about z.
        const real_t s = Math::sqrt((1.0f + d) * 2.0f);
        const real_t rs = 1.0f / s;
        x = c.x * rs;
        y = c.y * rs;
        z = c.z * rs;
        w = s * 0.5f;
    }
    normalize();
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
    const real_t half_y = p_euler.y * 0.5f;
    const real_t half_x = p_euler.x * 0.5f;
    const real_t half_z = p_euler.z * 0.5f;
    const real_t c1 = Math::cos(half_y), s1 = Math::sin(half_y);
    const real_t c2 = Math::cos(half_x), s2 = Math::sin(half_x);
    const real_t c3 = Math::cos(half_z), s3 = Math::sin(half_z);
    return Quaternion(s1 * c2 * s3 + c1 * s2 * c3, s1 * c2 * c3 - c1 * s2 * s3, -s1 * s2 * c3 + c1 * c2 * s3,
                      s1 * s2 * s3 + c1 * c2 * c3);
}

Vector3 Quaternion::get_axis() const {
    // Near the identity sqrt(1 - w^2), the sine of half the angle, nears zero, so the vector part
    // is returned undivided. Otherwise (0, 0, 0.707, 0.707) gives r = 1.414 and the axis (0, 0,
    // 1).
    if (Math::abs(double(w)) > 1 - CMP_EPSILON) {
        return Vector3(x, y, z);
    }
    const real_t r = 1.0f / Math::sqrt(1.0f - w * w);
    return Vector3(x * r, y * r, z * r);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
    return Basis(*this).get_euler(p_order);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
    const real_t d = dot(p_to);
    // For unit inputs d = cos(t / 2), with t the angle between them, and 2 d^2 - 1 = cos(t);
    // squaring makes q and -q agree. Identity against (0, 0, 0.707, 0.707): d^2 = 0.5, acos(0) =
    // pi/2.
    return Math::acos(d * d * 2.0f - 1.0f);
}

Quaternion Quaternion::log() const {
    // The vector part carries the full angle, not the half angle: (0, 0, 0.707, 0.707) gives (0,
    // 0, pi/2, 0). exp undoes this through the axis-angle constructor, which halves it again.
    const Vector3 v = get_axis() * get_angle();
    return Quaternion(v.x, v.y, v.z, 0);
}

Quaternion Quaternion::exp() const {
    const Vector3 v(x, y, z);
    const real_t theta = v.length();
    const Vector3 axis = v.normalized();
    // A length below the epsilon, or one whose normalisation fails, counts as no rotation.
    if (double(theta) < CMP_EPSILON || !axis.is_normalized()) {
        return Quaternion();
    }
    return Quaternion(axis, theta);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
    real_t cosom = dot(p_to);
    Quaternion target = p_to;
    // q and -q are one rotation; flipping the target on a negative dot keeps the path under a half
    // turn.
    if (cosom < 0.0f) {
        cosom = -cosom;
        target = -p_to;
    }
    real_t scale0, scale1;
    // Away from near-equal inputs, where sin(omega) would be a tiny divisor, the standard weights
    // apply: at weight 0.5 and cosom 0, omega = pi/2 and both scales are 0.707.
    if (1.0f - cosom > real_t(CMP_EPSILON)) {
        const real_t omega = Math::acos(cosom);
        const real_t sinom = Math::sin(omega);
        scale0 = real_t(Math::sin((1.0 - double(p_weight)) * double(omega)) / double(sinom));
        scale1 = Math::sin(p_weight * omega) / sinom;
    } else {
        scale0 = 1.0f - p_weight;
        scale1 = p_weight;
    }
    return *this * scale0 + target * scale1;
}

Quaternion Quaternion::slerpni(const Quaternion &p_to, real_t p_weight) const {
    const real_t d = dot(p_to);
    // Near-equal and near-opposite inputs both return this unchanged whatever the weight, since
    // sin(theta) would nearly vanish as a divisor.
    if (Math::abs(d) > 0.9999f) {
        return *this;
    }
    const real_t theta = Math::acos(d);
    const real_t sin_t = 1.0f / Math::sin(theta);
    const real_t new_factor = Math::sin(p_weight * theta) * sin_t;
    const real_t inv_factor = Math::sin((1.0f - p_weight) * theta) * sin_t;
    return *this * inv_factor + p_to * new_factor;
}

namespace {

bool quaternion_sign_bit(real_t p_value) {
    return std::signbit(p_value);
}

Quaternion quaternion_phase_aligned(const Quaternion &p_q) {
    return Basis(p_q).get_rotation_quaternion();
}

// The four rotations of a cubic segment after phase alignment onto the
// shortest paths from the start.
struct QuaternionCubicKnots {
    Quaternion from, pre, to, post;

    QuaternionCubicKnots(const Quaternion &p_from, const Quaternion &p_pre, const Quaternion &p_to,
                         const Quaternion &p_post)
        : from(quaternion_phase_aligned(p_from)), pre(quaternion_phase_aligned(p_pre)),
          to(quaternion_phase_aligned(p_to)), post(quaternion_phase_aligned(p_post)) {
        // pre and to are aligned with from, and post with to as finally signed; after to flips,
        // post also flips on a dot of exactly zero.
        if (quaternion_sign_bit(from.dot(pre))) {
            pre = -pre;
        }
        if (quaternion_sign_bit(from.dot(to))) {
            to = -to;
            if (to.dot(post) <= 0) {
                post = -post;
            }
        } else if (quaternion_sign_bit(to.dot(post))) {
            post = -post;
        }
    }

    // Interpolates the logarithms around one end of the segment, component by
    // component; that end's own logarithm is exactly zero.
    template <typename Cubic>
    Quaternion expand(bool p_around_from, const Cubic &p_cubic) const {
        const Quaternion &centre = p_around_from ? from : to;
        const Quaternion inverse_centre = centre.inverse();
        const Quaternion zero(0, 0, 0, 0);
        const Quaternion lf = p_around_from ? zero : (inverse_centre * from).log();
        const Quaternion lt = p_around_from ? (inverse_centre * to).log() : zero;
        const Quaternion lp = (inverse_centre * pre).log();
        const Quaternion lq = (inverse_centre * post).log();
        Quaternion c(0, 0, 0, 0);
        // Only x, y and z are interpolated and w stays zero, so c is a pure rotation vector that
        // exp turns back into a rotation applied after the centre.
        for (int i = 0; i < 3; i++) {
            c[i] = p_cubic(lf[i], lt[i], lp[i], lq[i]);
        }
        return centre * c.exp();
    }

    // The two expansions disagree away from their ends; slerp between them.
    template <typename Cubic>
    Quaternion interpolate(real_t p_weight, const Cubic &p_cubic) const {
        // The weight also drives the blend, so weight 0 returns the from-centred expansion and
        // weight 1 the to-centred one.
        return expand(true, p_cubic).slerp(expand(false, p_cubic), p_weight);
    }
};

} // namespace

Quaternion Quaternion::spherical_cubic_interpolate(const Quaternion &p_b, const Quaternion &p_pre_a,
                                                   const Quaternion &p_post_b, real_t p_weight) const {
    const QuaternionCubicKnots knots(*this, p_pre_a, p_b, p_post_b);
    return knots.interpolate(p_weight, [p_weight](real_t p_f, real_t p_t, real_t p_p, real_t p_q) {
        return Math::cubic_interpolate(p_f, p_t, p_p, p_q, p_weight);
    });
}

Quaternion Quaternion::spherical_cubic_interpolate_in_time(const Quaternion &p_b, const Quaternion &p_pre_a,
                                                           const Quaternion &p_post_b, real_t p_weight, real_t p_b_t,
                                                           real_t p_pre_a_t, real_t p_post_b_t) const {
    const QuaternionCubicKnots knots(*this, p_pre_a, p_b, p_post_b);
    return knots.interpolate(p_weight, [=](real_t p_f, real_t p_t, real_t p_p, real_t p_q) {
        return Math::cubic_interpolate_in_time(p_f, p_t, p_p, p_q, p_weight, p_b_t, p_pre_a_t, p_post_b_t);
    });
}
