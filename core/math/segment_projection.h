#pragma once

// The point of the segment a-b closest to p_point; uncapped, of the whole
// line through a and b. A segment of (near) zero length gives a. Works on
// any vector type with dot, subtraction and scaling.
template <typename V>
V closest_point_on_segment(const V &p_point, const V &p_a, const V &p_b, bool p_capped) {
    const V n = p_b - p_a;
    const auto l2 = n.dot(n);
    if (l2 < 1e-20f) {
        return p_a;
    }
    const auto u = n.dot(p_point - p_a) / l2;
    if (p_capped && u <= 0) {
        return p_a;
    }
    if (p_capped && u >= 1) {
        return p_b;
    }
    return p_a + n * u;
}
