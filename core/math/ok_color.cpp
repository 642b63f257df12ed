/*
 * Converts between encoded sRGB and the OkHSL and OkHSV colour spaces built on Oklab. Colours pass
 * through the sRGB transfer curve and the cone-response matrices into Oklab, where a hue is a unit
 * (a, b) direction. The gamut boundary for that hue is located as a cusp plus line intersections
 * refined by Halley steps. OkHSL maps saturation piecewise onto three anchor chromas, OkHSV onto a
 * triangle through the cusp, and a toe curve reshapes lightness in both.
 */
#include "core/math/ok_color.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace OkColor {

namespace {

// Hues are fractions of a turn, so 2 * OK_PI * h is the angle in radians.
constexpr float OK_PI = 3.14159265358979323846f;

// Rows of the matrix from cone responses (cubed) to linear sRGB; each gamut
// boundary test is one of these rows reaching 0 or 1.
constexpr float LMS_TO_RGB[3][3] = {
    {4.0767416621f, -3.3077115913f, 0.2309699292f},
    {-1.2684380046f, 2.6097574011f, -0.3413193965f},
    {-0.0041960863f, -0.7034186147f, 1.7076147010f},
};

// How one unit of (a, b) chroma moves the cube roots of the cone responses.
struct ConeSlopes {
    float l;
    float m;
    float s;
};

// Linear in (a, b): the cube root of each cone response at lightness L and chroma c along a hue is
// L + c times the matching slope, which every caller relies on.
ConeSlopes cone_slopes(float p_a, float p_b) {
    return {0.3963377774f * p_a + 0.2158037573f * p_b, -0.1055613458f * p_a - 0.0638541728f * p_b,
            -0.0894841775f * p_a - 1.2914855480f * p_b};
}

// Row 0 gives red, 1 green, 2 blue. Because the matrix is linear, callers also apply it to first
// and second derivatives.
float row_dot(int p_row, float p_l, float p_m, float p_s) {
    return LMS_TO_RGB[p_row][0] * p_l + LMS_TO_RGB[p_row][1] * p_m + LMS_TO_RGB[p_row][2] * p_s;
}

// Components outside [0, 1] mean the colour lies outside the sRGB gamut.
Triple oklab_to_linear_srgb(float p_lightness, float p_a, float p_b) {
    const ConeSlopes k = cone_slopes(p_a, p_b);
    const float l_ = p_lightness + k.l;
    const float m_ = p_lightness + k.m;
    const float s_ = p_lightness + k.s;
    const float l = l_ * l_ * l_;
    const float m = m_ * m_ * m_;
    const float s = s_ * s_ * s_;
    return {row_dot(0, l, m, s), row_dot(1, l, m, s), row_dot(2, l, m, s)};
}

// std::cbrt keeps the sign, so negative cone responses still map to a lightness.
Triple linear_srgb_to_oklab(const Triple &p_rgb) {
    const float l = 0.4122214708f * p_rgb.x + 0.5363325363f * p_rgb.y + 0.0514459929f * p_rgb.z;
    const float m = 0.2119034982f * p_rgb.x + 0.6806995451f * p_rgb.y + 0.1073969566f * p_rgb.z;
    const float s = 0.0883024619f * p_rgb.x + 0.2817188376f * p_rgb.y + 0.6299787005f * p_rgb.z;
    const float l_ = std::cbrt(l);
    const float m_ = std::cbrt(m);
    const float s_ = std::cbrt(s);
    return {0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
            1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
            0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_};
}

// Linear segment below 0.0031308, power curve above; negative input stays on the linear segment.
float srgb_encode(float p_linear) {
    return p_linear >= 0.0031308f ? 1.055f * std::pow(p_linear, 1.0f / 2.4f) - 0.055f : 12.92f * p_linear;
}

float srgb_decode(float p_encoded) {
    return p_encoded >= 0.04045f ? std::pow((p_encoded + 0.055f) / 1.055f, 2.4f) : p_encoded / 12.92f;
}

// The toe maps Oklab lightness to a perceived lightness closer to CIELAB's.
constexpr float TOE_K1 = 0.206f;
constexpr float TOE_K2 = 0.03f;
constexpr float TOE_K3 = (1.0f + TOE_K1) / (1.0f + TOE_K2);

// Positive root of a quadratic; it maps 0 to 0 and 1 to 1, matching toe_inv at both ends.
float toe(float p_x) {
    const float u = TOE_K3 * p_x - TOE_K1;
    return 0.5f * (u + std::sqrt(u * u + 4.0f * TOE_K2 * TOE_K3 * p_x));
}

// Solves the toe's quadratic for x: toe_inv(1) = (1 + K1) / (K3 (1 + K2)) = 1.
float toe_inv(float p_x) {
    return (p_x * p_x + TOE_K1 * p_x) / (TOE_K3 * (p_x + TOE_K2));
}

// Largest saturation C / L inside the gamut for a normalised hue (a, b):
// a polynomial start refined by one Halley step on the channel that clips.
float compute_max_saturation(float p_a, float p_b) {
    // Each fit pairs start-value coefficients with the LMS_TO_RGB row whose channel reaches zero
    // in that hue region.
    struct Fit {
        float k[5];
        int row;
    };
    static constexpr Fit fits[3] = {
        {{1.19086277f, 1.76576728f, 0.59662641f, 0.75515197f, 0.56771245f}, 0},
        {{0.73956515f, -0.45954404f, 0.08285427f, 0.12541070f, 0.14503204f}, 1},
        {{1.35733652f, -0.00915799f, -1.15130210f, -0.50559606f, 0.00692167f}, 2},
    };
    // Two linear tests on (a, b) pick the region; a hue failing both uses the row 2 (blue) fit.
    const Fit &fit = (-1.88170328f * p_a - 0.80936493f * p_b > 1.0f)  ? fits[0]
                     : (1.81444104f * p_a - 1.19445276f * p_b > 1.0f) ? fits[1]
                                                                      : fits[2];

    float saturation = fit.k[0] + fit.k[1] * p_a + fit.k[2] * p_b + fit.k[3] * p_a * p_a + fit.k[4] * p_a * p_b;

    const ConeSlopes k = cone_slopes(p_a, p_b);
    const float l_ = 1.0f + saturation * k.l;
    const float m_ = 1.0f + saturation * k.m;
    const float s_ = 1.0f + saturation * k.s;
    // f, f1 and f2 are that channel and its first and second derivatives along saturation.
    const float f = row_dot(fit.row, l_ * l_ * l_, m_ * m_ * m_, s_ * s_ * s_);
    const float f1 = row_dot(fit.row, 3.0f * k.l * l_ * l_, 3.0f * k.m * m_ * m_, 3.0f * k.s * s_ * s_);
    const float f2 = row_dot(fit.row, 6.0f * k.l * k.l * l_, 6.0f * k.m * k.m * m_, 6.0f * k.s * k.s * s_);
    // One Halley step toward f = 0: S -= f f' / (f'^2 - f f'' / 2).
    saturation -= f * f1 / (f1 * f1 - 0.5f * f * f2);
    return saturation;
}

struct LC {
    float lightness;
    float chroma;
};

// The most chromatic colour of a hue that sRGB can show.
LC find_cusp(float p_a, float p_b) {
    const float s_cusp = compute_max_saturation(p_a, p_b);
    const Triple rgb = oklab_to_linear_srgb(1.0f, s_cusp * p_a, s_cusp * p_b);
    // Every channel scales with lightness cubed, so the cube root of 1 over the largest channel at
    // lightness 1 is the lightness where that channel just reaches 1.
    const float l_cusp = std::cbrt(1.0f / std::max(std::max(rgb.x, rgb.y), rgb.z));
    return {l_cusp, l_cusp * s_cusp};
}

// Where the line from (L0, 0) towards (L1, C1) leaves the gamut, as a fraction
// t of the way. Below the cusp the boundary is a straight line; above it one
// Halley step per channel refines the straight-line guess.
float find_gamut_intersection(float p_a, float p_b, float p_l1, float p_c1, float p_l0, const LC &p_cusp) {
    // Sign test for the side of the line from (L0, 0) through the cusp. On the lower side the
    // boundary is the straight black-to-cusp edge, solved exactly.
    if (((p_l1 - p_l0) * p_cusp.chroma - (p_cusp.lightness - p_l0) * p_c1) <= 0.0f) {
        return p_cusp.chroma * p_l0 / (p_c1 * p_cusp.lightness + p_cusp.chroma * (p_l0 - p_l1));
    }

    // First intersects the straight white-to-cusp edge, then corrects toward the curved upper
    // boundary.
    float t = p_cusp.chroma * (p_l0 - 1.0f) / (p_c1 * (p_cusp.lightness - 1.0f) + p_cusp.chroma * (p_l0 - p_l1));

    const float dl = p_l1 - p_l0;
    const float dc = p_c1;
    const ConeSlopes k = cone_slopes(p_a, p_b);
    // Derivatives along t of the three cone roots; they stay constant because lightness and chroma
    // are linear in t.
    const float l_dt = dl + dc * k.l;
    const float m_dt = dl + dc * k.m;
    const float s_dt = dl + dc * k.s;

    const float lightness = p_l0 * (1.0f - t) + t * p_l1;
    const float chroma = t * p_c1;
    const float l_ = lightness + chroma * k.l;
    const float m_ = lightness + chroma * k.m;
    const float s_ = lightness + chroma * k.s;

    const float l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    const float ldt = 3.0f * l_dt * l_ * l_, mdt = 3.0f * m_dt * m_ * m_, sdt = 3.0f * s_dt * s_ * s_;
    const float ldt2 = 6.0f * l_dt * l_dt * l_, mdt2 = 6.0f * m_dt * m_dt * m_, sdt2 = 6.0f * s_dt * s_dt * s_;

    float step = FLT_MAX;
    // Each channel takes a Halley step toward reaching 1; steps with negative u are skipped and
    // the smallest remaining one wins, so the first channel to clip decides.
    for (int row = 0; row < 3; row++) {
        const float v = row_dot(row, l, m, s) - 1.0f;
        const float v1 = row_dot(row, ldt, mdt, sdt);
        const float v2 = row_dot(row, ldt2, mdt2, sdt2);
        const float u = v1 / (v1 * v1 - 0.5f * v * v2);
        if (u >= 0.0f) {
            step = std::min(step, -v * u);
        }
    }
    return t + step;
}

struct ST {
    float s;
    float t;
};

ST to_st(const LC &p_cusp) {
    // Slopes of the two triangle edges from black (0, 0) and white (1, 0) to the cusp: C / L and C
    // / (1 - L).
    return {p_cusp.chroma / p_cusp.lightness, p_cusp.chroma / (1.0f - p_cusp.lightness)};
}

// A smooth approximation of the cusp's (S, T) used for the middle chroma.
ST get_st_mid(float p_a, float p_b) {
    const float s = 0.11516993f + 1.0f / (7.44778970f + 4.15901240f * p_b +
                                          p_a * (-2.19557347f + 1.75198401f * p_b +
                                                 p_a * (-2.13704948f - 10.02301043f * p_b +
                                                        p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
    const float t = 0.11239642f + 1.0f / (1.61320320f - 0.68124379f * p_b +
                                          p_a * (0.40370612f + 0.90148123f * p_b +
                                                 p_a * (-0.27087943f + 0.61223990f * p_b +
                                                        p_a * (0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
    return {s, t};
}

// The three chromas that anchor OkHSL saturation 0.8 and 1 for a lightness and hue.
struct Chromas {
    float c0;
    float c_mid;
    float c_max;
};

Chromas get_cs(float p_lightness, float p_a, float p_b) {
    const LC cusp = find_cusp(p_a, p_b);
    // A horizontal line (L0 = L1 = lightness, C1 = 1), so the returned fraction is the gamut
    // chroma itself.
    const float c_max = find_gamut_intersection(p_a, p_b, p_lightness, 1.0f, p_lightness, cusp);
    const ST st_max = to_st(cusp);
    // Ratio of the true edge to the straight triangle edge, used to rescale the middle chroma.
    const float k = c_max / std::min(p_lightness * st_max.s, (1.0f - p_lightness) * st_max.t);

    const ST st_mid = get_st_mid(p_a, p_b);
    float ca = p_lightness * st_mid.s;
    float cb = (1.0f - p_lightness) * st_mid.t;
    // A soft minimum of the two edges, the reciprocal 4-norm, scaled by 0.9 and k.
    const float c_mid =
        0.9f * k * std::sqrt(std::sqrt(1.0f / (1.0f / (ca * ca * ca * ca) + 1.0f / (cb * cb * cb * cb))));

    ca = p_lightness * 0.4f;
    cb = (1.0f - p_lightness) * 0.8f;
    // The same soft minimum with exponent 2 on fixed slopes 0.4 and 0.8, so c0 ignores the hue.
    const float c0 = std::sqrt(1.0f / (1.0f / (ca * ca) + 1.0f / (cb * cb)));
    return {c0, c_mid, c_max};
}

// OkHSL saturation 0.8 lands exactly on c_mid; 1.25 is its reciprocal.
constexpr float SATURATION_MID = 0.8f;
constexpr float SATURATION_MID_INV = 1.25f;

Triple encode(const Triple &p_linear) {
    return {srgb_encode(p_linear.x), srgb_encode(p_linear.y), srgb_encode(p_linear.z)};
}

} // namespace

Triple okhsl_to_srgb(const Triple &p_hsl) {
    const float h = p_hsl.x, s = p_hsl.y, l = p_hsl.z;
    // Exact white and black return early: at lightness 1 or 0 one triangle edge is zero and get_cs
    // would divide by it.
    if (l == 1.0f) {
        return {1.0f, 1.0f, 1.0f};
    }
    if (l == 0.0f) {
        return {0.0f, 0.0f, 0.0f};
    }

    const float a_ = std::cos(2.0f * OK_PI * h);
    const float b_ = std::sin(2.0f * OK_PI * h);
    const float lightness = toe_inv(l);
    const Chromas cs = get_cs(lightness, a_, b_);

    float chroma;
    // Rational curve from 0 through c_mid. At s 0.8, t = 1 and chroma = k1 / (1 - k2) = c_mid.
    if (s < SATURATION_MID) {
        const float t = SATURATION_MID_INV * s;
        const float k1 = SATURATION_MID * cs.c0;
        const float k2 = 1.0f - k1 / cs.c_mid;
        chroma = t * k1 / (1.0f - k2 * t);
    } else {
        const float t = (s - SATURATION_MID) / (1.0f - SATURATION_MID);
        const float k0 = cs.c_mid;
        const float k1 =
            (1.0f - SATURATION_MID) * cs.c_mid * cs.c_mid * SATURATION_MID_INV * SATURATION_MID_INV / cs.c0;
        const float k2 = 1.0f - k1 / (cs.c_max - cs.c_mid);
        chroma = k0 + t * k1 / (1.0f - k2 * t);
    }
    return encode(oklab_to_linear_srgb(lightness, chroma * a_, chroma * b_));
}

Triple srgb_to_okhsl(const Triple &p_rgb) {
    const Triple lab = linear_srgb_to_oklab({srgb_decode(p_rgb.x), srgb_decode(p_rgb.y), srgb_decode(p_rgb.z)});
    const float chroma = std::sqrt(lab.y * lab.y + lab.z * lab.z);
    const float a_ = lab.y / chroma;
    const float b_ = lab.z / chroma;
    const float lightness = lab.x;
    // Negating both atan2 arguments shifts the angle by half a turn, so h lands in [0, 1] like
    // okhsl_to_srgb's input.
    const float h = 0.5f + 0.5f * std::atan2(-lab.z, -lab.y) / OK_PI;

    const Chromas cs = get_cs(lightness, a_, b_);
    float s;
    if (chroma < cs.c_mid) {
        const float k1 = SATURATION_MID * cs.c0;
        const float k2 = 1.0f - k1 / cs.c_mid;
        // Solves chroma = t k1 / (1 - k2 t) for t, inverting the lower curve.
        const float t = chroma / (k1 + k2 * chroma);
        s = t * SATURATION_MID;
    } else {
        const float k0 = cs.c_mid;
        const float k1 =
            (1.0f - SATURATION_MID) * cs.c_mid * cs.c_mid * SATURATION_MID_INV * SATURATION_MID_INV / cs.c0;
        const float k2 = 1.0f - k1 / (cs.c_max - cs.c_mid);
        // Same inversion for the upper curve, measured from c_mid.
        const float t = (chroma - k0) / (k1 + k2 * (chroma - k0));
        s = SATURATION_MID + (1.0f - SATURATION_MID) * t;
    }
    // toe undoes the toe_inv that okhsl_to_srgb applies.
    return {h, s, toe(lightness)};
}

Triple okhsv_to_srgb(const Triple &p_hsv) {
    const float h = p_hsv.x, s = p_hsv.y, v = p_hsv.z;
    const float a_ = std::cos(2.0f * OK_PI * h);
    const float b_ = std::sin(2.0f * OK_PI * h);

    const ST st_max = to_st(find_cusp(a_, b_));
    const float s0 = 0.5f;
    const float k = 1.0f - s0 / st_max.s;

    // The triangle of the hue's slice, then value scales along it.
    const float denominator = s0 + st_max.t - st_max.t * k * s;
    // At s 0 this is white (l_v 1, c_v 0). At s 1 the denominator is s0 (1 + T / S), so l_v = T /
    // (S + T) and c_v = S T / (S + T), the cusp itself.
    const float l_v = 1.0f - s * s0 / denominator;
    const float c_v = s * st_max.t * s0 / denominator;
    float lightness = v * l_v;
    float chroma = v * c_v;

    // Zero value (or a slice with no lightness) is black; the ratios below
    // would otherwise divide zero by zero.
    if (lightness == 0.0f || l_v == 0.0f) {
        return {0.0f, 0.0f, 0.0f};
    }
    // toe_inv applies to lightness, and chroma scales by the same ratio, keeping each point's
    // chroma-to-lightness slope.
    const float l_vt = toe_inv(l_v);
    const float c_vt = c_v * l_vt / l_v;
    const float l_new = toe_inv(lightness);
    chroma = chroma * l_new / lightness;
    lightness = l_new;

    const Triple rgb_scale = oklab_to_linear_srgb(l_vt, a_ * c_vt, b_ * c_vt);
    // Same cube-root rule as find_cusp: scales lightness and chroma so the triangle point's
    // largest channel lands at 1.
    const float scale_l = std::cbrt(1.0f / std::max(std::max(rgb_scale.x, rgb_scale.y), std::max(rgb_scale.z, 0.0f)));
    lightness *= scale_l;
    chroma *= scale_l;
    return encode(oklab_to_linear_srgb(lightness, chroma * a_, chroma * b_));
}

} // namespace OkColor
