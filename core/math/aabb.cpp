/*
 * Implements the AABB operations that take more than a line: the text form, merging and overlap,
 * ray, segment and plane tests, longest and shortest axis, support point, and corner and edge
 * lookup. Every method treats position as the low corner and get_end() as the high one.
 * get_endpoint encodes a corner as three bits. Edges come from a constant table of per-axis corner
 * selectors, read through a small helper.
 */
#include "core/math/aabb.h"

#include "core/error/error_macros.h"
#include "core/math/plane.h"
#include "core/math/segment_slab_clip.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

AABB::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}

// Both corners are computed before position is written, because get_end() reads position. For
// example, (0,0,0) size (1,1,1) merged with (2,0,0) size (1,1,1) gives position (0,0,0) and size
// (3,1,1).
void AABB::merge_with(const AABB &p_aabb) {
    const Vector3 begin = position.min(p_aabb.position);
    const Vector3 end = get_end().max(p_aabb.get_end());
    position = begin;
    size = end - begin;
}

AABB AABB::merge(const AABB &p_aabb) const {
    AABB box = *this;
    box.merge_with(p_aabb);
    return box;
}

// Boxes separated on any axis give a default AABB. Faces that only touch pass the test and give
// zero thickness on that axis. For x ranges [0, 2] and [1, 3] the result spans [1, 2].
AABB AABB::intersection(const AABB &p_aabb) const {
    const Vector3 src_min = position;
    const Vector3 src_max = get_end();
    const Vector3 dst_min = p_aabb.position;
    const Vector3 dst_max = p_aabb.get_end();
    Vector3 begin, end;
    for (int i = 0; i < 3; i++) {
        if (src_min[i] > dst_max[i] || src_max[i] < dst_min[i]) {
            return AABB();
        }
        begin[i] = Math::max(src_min[i], dst_min[i]);
        end[i] = Math::min(src_max[i], dst_max[i]);
    }
    return AABB(begin, end - begin);
}

// Slab test: each axis narrows [tmin, tmax], the span of ray parameters inside the box, and axis
// records the slab the ray entered last. For example, from (-2, 0.5, 0.5) along (1, 0, 0) into the
// unit box at the origin, x gives [2, 3], while y and z are parallel and inside, so the hit is (0,
// 0.5, 0.5) with normal (-1, 0, 0).
bool AABB::find_intersects_ray(const Vector3 &p_from, const Vector3 &p_dir, bool &r_inside,
                               Vector3 *r_intersection_point, Vector3 *r_normal) const {
    r_inside = false;
    const Vector3 end = get_end();
    real_t tmin = -1e20f;
    real_t tmax = 1e20f;
    int axis = 0;

    for (int i = 0; i < 3; i++) {
        // A ray parallel to this slab either lies within it for every parameter or misses the box
        // entirely.
        if (p_dir[i] == 0) {
            if (p_from[i] < position[i] || p_from[i] > end[i]) {
                return false;
            }
            continue;
        }
        real_t t1 = (position[i] - p_from[i]) / p_dir[i];
        real_t t2 = (end[i] - p_from[i]) / p_dir[i];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        // Using >= lets a later axis with an equal entry parameter take the entry face.
        if (t1 >= tmin) {
            tmin = t1;
            axis = i;
        }
        if (t2 < tmax) {
            // An exit behind the origin means the whole box lies behind the ray.
            if (t2 < 0) {
                return false;
            }
            tmax = t2;
        }
        if (tmin > tmax) {
            return false;
        }
    }

    // An entry parameter below zero means the origin already lies between every pair of slabs.
    r_inside = tmin < 0;
    if (r_intersection_point) {
        Vector3 point = p_from + p_dir * tmin;
        // Snap onto the entry face so that rounding cannot leave it.
        point[axis] = p_dir[axis] >= 0 ? position[axis] : end[axis];
        *r_intersection_point = point;
    }
    if (r_normal) {
        Vector3 normal;
        // The normal points against the ray on the entry axis.
        normal[axis] = p_dir[axis] >= 0 ? -1.0f : 1.0f;
        *r_normal = normal;
    }
    return true;
}

bool AABB::intersects_segment(const Vector3 &p_from, const Vector3 &p_to, Vector3 *r_intersection_point,
                              Vector3 *r_normal) const {
    real_t fraction, sign;
    int axis;
    // fraction places the hit along the segment, 0 at p_from and 1 at p_to, as the point computed
    // below shows; axis and sign give the face normal.
    if (!segment_slab_clip<3>(p_from, p_to, position, position + size, fraction, axis, sign)) {
        return false;
    }
    if (r_normal) {
        Vector3 normal;
        normal[axis] = sign;
        *r_normal = normal;
    }
    if (r_intersection_point) {
        *r_intersection_point = p_from + (p_to - p_from) * fraction;
    }
    return true;
}

bool AABB::intersects_plane(const Plane &p_plane) const {
    // Needs corners on both sides of the plane. A corner exactly on the plane counts as under, so
    // a box wholly under the plane that touches it reports false, while a box above it that
    // touches it reports true.
    bool over = false;
    bool under = false;
    for (int corner = 0; corner < 8; corner++) {
        if (p_plane.distance_to(get_endpoint(corner)) > 0) {
            over = true;
        } else {
            under = true;
        }
    }
    return over && under;
}

// A miss comes back as a null Variant.
Variant AABB::intersects_segment_bind(const Vector3 &p_from, const Vector3 &p_to) const {
    Vector3 point;
    return intersects_segment(p_from, p_to, &point) ? Variant(point) : Variant();
}

Variant AABB::intersects_ray_bind(const Vector3 &p_from, const Vector3 &p_dir) const {
    bool inside = false;
    Vector3 point;
    if (!find_intersects_ray(p_from, p_dir, inside, &point)) {
        return Variant();
    }
    // When the origin is inside the box, the origin itself is returned instead of the face point.
    return inside ? Variant(p_from) : Variant(point);
}

int AABB::get_longest_axis_index() const {
    // Strict comparisons keep the earlier axis on ties: a cube gives 0, and size (1, 2, 2) gives
    // 1.
    int axis = 0;
    real_t longest = size.x;
    if (size.y > longest) {
        axis = 1;
        longest = size.y;
    }
    if (size.z > longest) {
        axis = 2;
    }
    return axis;
}

Vector3 AABB::get_longest_axis() const {
    Vector3 axis;
    axis[get_longest_axis_index()] = 1;
    return axis;
}

int AABB::get_shortest_axis_index() const {
    // Ties likewise keep the earlier axis: size (2, 1, 1) gives 1.
    int axis = 0;
    real_t shortest = size.x;
    if (size.y < shortest) {
        axis = 1;
        shortest = size.y;
    }
    if (size.z < shortest) {
        axis = 2;
    }
    return axis;
}

Vector3 AABB::get_shortest_axis() const {
    Vector3 axis;
    axis[get_shortest_axis_index()] = 1;
    return axis;
}

void AABB::expand_to(const Vector3 &p_vector) {
    // Uses the same order as merge_with: both corners are taken before position changes.
    const Vector3 begin = position.min(p_vector);
    const Vector3 end = get_end().max(p_vector);
    position = begin;
    size = end - begin;
}

// The far side where the direction is positive, the near side otherwise
// (zero and NaN included).
Vector3 AABB::get_support(const Vector3 &p_direction) const {
    const Vector3 end = get_end();
    return Vector3(p_direction.x > 0 ? end.x : position.x, p_direction.y > 0 ? end.y : position.y,
                   p_direction.z > 0 ? end.z : position.z);
}

// Bit 2 picks the far x, bit 1 the far y, bit 0 the far z: corner 0 is the
// position, 7 the end.
Vector3 AABB::get_endpoint(int p_point) const {
    // The unsigned cast turns negative indices into large values, so one test rejects both ends of
    // the range.
    if (uint32_t(p_point) > 7) {
        ERR_FAIL_V(Vector3());
    }
    const Vector3 end = get_end();
    // For example, corner 5, binary 101, gives (end.x, position.y, end.z).
    return Vector3((p_point & 4) ? end.x : position.x, (p_point & 2) ? end.y : position.y,
                   (p_point & 1) ? end.z : position.z);
}

namespace {

// Edge ends as corner selectors: 0 takes the position's component, 1 the end's.
struct AABBEdge {
    uint8_t from[3];
    uint8_t to[3];
};

// get_edge numbers the edges by their place in this table.
constexpr AABBEdge AABB_EDGES[] = {
    {{1, 0, 0}, {0, 0, 0}}, {{1, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}, {{0, 0, 0}, {0, 0, 1}},
    {{0, 1, 0}, {1, 1, 0}}, {{1, 1, 0}, {1, 1, 1}}, {{1, 1, 1}, {0, 1, 1}}, {{0, 1, 1}, {0, 1, 0}},
    {{0, 0, 1}, {0, 1, 1}}, {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{1, 0, 1}, {1, 1, 1}},
};
static_assert(sizeof(AABB_EDGES) / sizeof(AABB_EDGES[0]) == 12, "a box has twelve edges");

// Each selector byte picks, per axis, the begin component on 0 and the end component otherwise.
Vector3 aabb_edge_point(const Vector3 &p_begin, const Vector3 &p_end, const uint8_t *p_select) {
    return Vector3(p_select[0] ? p_end.x : p_begin.x, p_select[1] ? p_end.y : p_begin.y,
                   p_select[2] ? p_end.z : p_begin.z);
}

} // namespace

void AABB::get_edge(int p_edge, Vector3 &r_from, Vector3 &r_to) const {
    // An index outside 0..11 reports an error and returns, leaving r_from and r_to as they were.
    ERR_FAIL_INDEX(p_edge, 12);
    const Vector3 end = get_end();
    r_from = aabb_edge_point(position, end, AABB_EDGES[p_edge].from);
    r_to = aabb_edge_point(position, end, AABB_EDGES[p_edge].to);
}
