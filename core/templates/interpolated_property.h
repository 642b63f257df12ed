#pragma once

#include "core/math/vector2.h"

// Interpolation of properties that are smoothed between physics ticks.
struct InterpolatedPropertyFuncs {
    // Single precision, subtract then multiply then add: t = 1 gives a + (b - a),
    // which may differ from b in the last bit.
    static float lerp(float p_a, float p_b, float p_t) { return p_a + (p_b - p_a) * p_t; }

    static Vector2 lerp(const Vector2 &p_a, const Vector2 &p_b, float p_t) {
        return Vector2(lerp(p_a.x, p_b.x, p_t), lerp(p_a.y, p_b.y, p_t));
    }
};
