#include "core/math/geometry_2d.h"

#include "core/error/error_macros.h"
#include "core/math/triangulate.h"
#include "core/templates/local_vector.h"

namespace {

// Twice the signed area of o, a, b: positive for a counter-clockwise turn.
real_t geometry_2d_turn(const Vector2 &p_o, const Vector2 &p_a, const Vector2 &p_b) {
    return (p_a.x - p_o.x) * (p_b.y - p_o.y) - (p_a.y - p_o.y) * (p_b.x - p_o.x);
}

} // namespace

Vector<Vector2> Geometry2D::convex_hull(Vector<Vector2> p_points) {
    const int n = p_points.size();
    if (n < 3) {
        return p_points;
    }
    p_points.sort();
    const Vector2 *points = p_points.ptr();

    Vector<Vector2> hull;
    hull.resize(2 * n);
    Vector2 *out = hull.ptrw();
    int k = 0;
    // Lower hull, then upper hull; a non-left turn pops the last point.
    for (int i = 0; i < n; i++) {
        while (k >= 2 && geometry_2d_turn(out[k - 2], out[k - 1], points[i]) <= 0) {
            k--;
        }
        out[k++] = points[i];
    }
    for (int i = n - 2, lower_end = k + 1; i >= 0; i--) {
        while (k >= lower_end && geometry_2d_turn(out[k - 2], out[k - 1], points[i]) <= 0) {
            k--;
        }
        out[k++] = points[i];
    }
    hull.resize(k);
    return hull;
}

bool Geometry2D::is_point_in_polygon(const Vector2 &p_point, const Vector<Vector2> &p_polygon) {
    const int n = p_polygon.size();
    if (n < 3) {
        return false;
    }
    const Vector2 *polygon = p_polygon.ptr();
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 &a = polygon[i];
        const Vector2 &b = polygon[j];
        if ((a.y > p_point.y) != (b.y > p_point.y) && p_point.x < (b.x - a.x) * (p_point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

bool Geometry2D::is_polygon_clockwise(const Vector<Vector2> &p_polygon) {
    const int n = p_polygon.size();
    if (n < 3) {
        return false;
    }
    const Vector2 *polygon = p_polygon.ptr();
    real_t sum = 0;
    for (int i = 0; i < n; i++) {
        const Vector2 &a = polygon[i];
        const Vector2 &b = polygon[(i + 1) % n];
        sum += (b.x - a.x) * (b.y + a.y);
    }
    return sum > 0.0f;
}

real_t Geometry2D::segment_intersects_circle(const Vector2 &p_from, const Vector2 &p_to, const Vector2 &p_circle_pos,
                                             real_t p_circle_radius) {
    const Vector2 line_vec = p_to - p_from;
    const Vector2 vec_to_line = p_from - p_circle_pos;

    // |w + v t| = r, a quadratic in t.
    const real_t a = line_vec.dot(line_vec);
    const real_t b = 2 * vec_to_line.dot(line_vec);
    const real_t c = vec_to_line.dot(vec_to_line) - p_circle_radius * p_circle_radius;
    const real_t discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        return -1;
    }
    const real_t root = Math::sqrt(discriminant);
    const real_t t1 = (-b - root) / (2 * a);
    const real_t t2 = (-b + root) / (2 * a);
    if (t1 >= 0 && t1 <= 1) {
        return t1;
    }
    if (t2 >= 0 && t2 <= 1) {
        return t2;
    }
    return -1;
}

bool Geometry2D::segment_intersects_segment(const Vector2 &p_from_a, const Vector2 &p_to_a, const Vector2 &p_from_b,
                                            const Vector2 &p_to_b, Vector2 *r_result) {
    // Work in the frame of A: its start at the origin, its end at (1, 0).
    const Vector2 b = p_to_a - p_from_a;
    const real_t length_squared = b.length_squared();
    if (length_squared <= 0) {
        return false;
    }
    const auto to_frame = [&](const Vector2 &p_point) {
        const Vector2 d = p_point - p_from_a;
        return Vector2(d.x * b.x + d.y * b.y, d.y * b.x - d.x * b.y) / length_squared;
    };
    const Vector2 c = to_frame(p_from_b);
    const Vector2 d = to_frame(p_to_b);

    // Both ends of B on the same side of A's line.
    if ((c.y < real_t(-CMP_EPSILON) && d.y < real_t(-CMP_EPSILON)) ||
        (c.y > real_t(CMP_EPSILON) && d.y > real_t(CMP_EPSILON))) {
        return false;
    }
    // B parallel to A.
    if (Math::is_equal_approx(c.y, d.y)) {
        return false;
    }
    const real_t position = d.x + (c.x - d.x) * d.y / (d.y - c.y);
    if (position < 0 || position > 1) {
        return false;
    }
    if (r_result) {
        *r_result = p_from_a + b * position;
    }
    return true;
}

Vector<int> Geometry2D::triangulate_polygon(const Vector<Vector2> &p_polygon) {
    Vector<int> triangles;
    if (!Triangulate::triangulate(p_polygon, triangles)) {
        return Vector<int>();
    }
    return triangles;
}

namespace {

struct AtlasPlacement {
    Vector2i size;
    Vector2i position;
    int index = 0;

    // Widest first.
    bool operator<(const AtlasPlacement &p_other) const { return size.width > p_other.size.width; }
};

struct AtlasCandidate {
    Vector<AtlasPlacement> placements;
    int used_width = 0;
    int used_height = 0;
};

constexpr int ATLAS_TRIALS = 13; // Widths 1 to 4096.

int atlas_next_power_of_two(int p_value) {
    if (p_value <= 0) {
        return 0;
    }
    int power = 1;
    while (power < p_value) {
        power <<= 1;
    }
    return power;
}

// Stacks the placements in columns of the given width, row by row.
AtlasCandidate atlas_stack(Vector<AtlasPlacement> p_placements, int p_width) {
    LocalVector<int> column_heights;
    column_heights.resize(p_width);
    for (int &height : column_heights) {
        height = 0;
    }
    AtlasCandidate candidate;
    int cursor = 0;
    int row_limit = 0;
    AtlasPlacement *placements = p_placements.ptrw();
    for (int i = 0; i < p_placements.size(); i++) {
        AtlasPlacement &placement = placements[i];
        const int width = placement.size.width;
        if (cursor + width > p_width) {
            cursor = 0;
        }
        int top = 0;
        for (int column = cursor; column < cursor + width; column++) {
            top = Math::max(top, column_heights[column]);
        }
        placement.position = Vector2i(cursor, top);
        const int bottom = top + placement.size.height;
        if (cursor == 0) {
            row_limit = bottom;
        }
        for (int column = cursor; column < cursor + width; column++) {
            column_heights[column] = bottom;
        }
        candidate.used_height = Math::max(candidate.used_height, bottom);
        candidate.used_width = Math::max(candidate.used_width, cursor + width);
        if (cursor == 0 || bottom > row_limit) {
            cursor += width;
        }
    }
    candidate.placements = p_placements;
    return candidate;
}

float atlas_aspect(const AtlasCandidate &p_candidate) {
    const float height = float(atlas_next_power_of_two(p_candidate.used_height));
    const float width = float(atlas_next_power_of_two(p_candidate.used_width));
    return height > width ? height / width : width / height;
}

} // namespace

void Geometry2D::make_atlas(const Vector<Vector2i> &p_rects, Vector<Vector2i> &r_result, Vector2i &r_size) {
    ERR_FAIL_COND(p_rects.is_empty());
    for (int i = 0; i < p_rects.size(); i++) {
        ERR_FAIL_COND(p_rects[i].width <= 0);
        ERR_FAIL_COND(p_rects[i].height <= 0);
    }

    Vector<AtlasPlacement> placements;
    placements.resize(p_rects.size());
    for (int i = 0; i < p_rects.size(); i++) {
        placements.write[i].size = p_rects[i];
        placements.write[i].index = i;
    }
    placements.sort();
    const int widest = placements[0].size.width;

    AtlasCandidate best;
    float best_aspect = 1e20f;
    bool found = false;
    for (int i = 0; i < ATLAS_TRIALS; i++) {
        const int width = 1 << i;
        if (width < widest) {
            continue;
        }
        AtlasCandidate candidate = atlas_stack(placements, width);
        const float aspect = atlas_aspect(candidate);
        if (aspect < best_aspect) {
            best_aspect = aspect;
            best = candidate;
            found = true;
        }
    }
    ERR_FAIL_COND_MSG(!found, "Rectangles wider than 4096 cannot be packed into an atlas.");

    r_result.resize(p_rects.size());
    for (int i = 0; i < best.placements.size(); i++) {
        const AtlasPlacement &placement = best.placements[i];
        r_result.write[placement.index] = placement.position;
    }
    r_size = Vector2i(best.used_width, best.used_height);
}
