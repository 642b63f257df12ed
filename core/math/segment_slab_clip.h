#pragma once

#include "core/math/math_funcs.h"

// Clips the segment p_from..p_to against the axis-aligned box p_begin..p_end
// slab by slab. On a crossing, r_fraction is where the segment enters (0 when
// it starts inside), r_axis the slab it entered through and r_sign the
// outward side of that face (0 when it starts inside). Shared by the 2D and
// 3D boxes; V is a vector type with N components.
template <int N, typename V>
bool segment_slab_clip(const V &p_from, const V &p_to, const V &p_begin, const V &p_end, real_t &r_fraction,
                       int &r_axis, real_t &r_sign) {
    real_t min = 0, max = 1;
    int axis = 0;
    real_t sign = 0;

    for (int i = 0; i < N; i++) {
        const real_t seg_from = p_from[i];
        const real_t seg_to = p_to[i];
        const real_t box_begin = p_begin[i];
        const real_t box_end = p_end[i];
        const real_t length = seg_to - seg_from;
        real_t cmin, cmax, csign;

        if (seg_from < seg_to) {
            if (seg_from > box_end || seg_to < box_begin) {
                return false;
            }
            cmin = seg_from < box_begin ? (box_begin - seg_from) / length : 0;
            cmax = seg_to > box_end ? (box_end - seg_from) / length : 1;
            csign = -1;
        } else {
            if (seg_to > box_end || seg_from < box_begin) {
                return false;
            }
            cmin = seg_from > box_end ? (box_end - seg_from) / length : 0;
            cmax = seg_to < box_begin ? (box_begin - seg_from) / length : 1;
            csign = 1;
        }

        if (cmin > min) {
            min = cmin;
            axis = i;
            sign = csign;
        }
        if (cmax < max) {
            max = cmax;
        }
        if (max < min) {
            return false;
        }
    }
    r_fraction = min;
    r_axis = axis;
    r_sign = sign;
    return true;
}
