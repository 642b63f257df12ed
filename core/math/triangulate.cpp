/*
 * Cuts a simple polygon into triangles by ear clipping. triangulate() uses get_area() to order the
 * contour counter-clockwise. It then keeps asking snip() whether three consecutive entries of a
 * shrinking index list form an ear, emits each ear it finds and drops that ear's middle vertex
 * until only two remain.
 */
#include "core/math/triangulate.h"

// Shoelace sum over each edge p->q, with p starting at the last point so the closing edge is
// included. For example, the square (0,0),(1,0),(1,1),(0,1) gives 1.
real_t Triangulate::get_area(const Vector<Vector2> &p_contour) {
    const int n = p_contour.size();
    const Vector2 *c = p_contour.ptr();
    real_t area = 0.0f;
    for (int p = n - 1, q = 0; q < n; p = q++) {
        area += c[p].cross(c[q]);
    }
    return area * 0.5f;
}

namespace {

// Cross product of (p_b - p_a) and (p_p - p_a): which side of a->b p lies on.
real_t triangulate_side(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_p) {
    // Positive when p lies left of a->b in a y-up frame, zero when the three points are collinear.
    return (p_b.x - p_a.x) * (p_p.y - p_a.y) - (p_b.y - p_a.y) * (p_p.x - p_a.x);
}

} // namespace

bool Triangulate::snip(const Vector<Vector2> &p_contour, int p_u, int p_v, int p_w, int p_n, const Vector<int> &p_list,
                       bool p_relaxed) {
    const Vector2 *contour = p_contour.ptr();
    const int *list = p_list.ptr();
    const Vector2 &a = contour[list[p_u]];
    const Vector2 &b = contour[list[p_v]];
    const Vector2 &c = contour[list[p_w]];

    // Relaxed mode lets a flat triangle through.
    const real_t threshold = p_relaxed ? real_t(-CMP_EPSILON) : real_t(CMP_EPSILON);
    if (triangulate_side(a, b, c) < threshold) {
        return false;
    }

    for (int p = 0; p < p_n; p++) {
        if (p == p_u || p == p_v || p == p_w) {
            continue;
        }
        const Vector2 &point = contour[list[p]];
        const real_t side_bc = triangulate_side(b, c, point);
        const real_t side_ca = triangulate_side(c, a, point);
        const real_t side_ab = triangulate_side(a, b, point);
        // Any other remaining vertex inside the candidate blocks it. Strict mode also counts
        // points lying on an edge, while relaxed mode counts only points strictly inside.
        const bool blocks = p_relaxed ? (side_bc > 0.0f && side_ca > 0.0f && side_ab > 0.0f)
                                      : (side_bc >= 0.0f && side_ca >= 0.0f && side_ab >= 0.0f);
        if (blocks) {
            return false;
        }
    }
    return true;
}

bool Triangulate::triangulate(const Vector<Vector2> &p_contour, Vector<int> &r_result) {
    const int n = p_contour.size();
    if (n < 3) {
        return false;
    }

    // The working list runs counter-clockwise whatever the input's winding.
    Vector<int> list;
    list.resize(n);
    int *entries = list.ptrw();
    // A zero area counts as clockwise, so the list is reversed.
    const bool counter_clockwise = get_area(p_contour) > 0.0f;
    for (int i = 0; i < n; i++) {
        entries[i] = counter_clockwise ? i : (n - 1) - i;
    }

    int nv = n;
    bool relaxed = false;
    // Number of failed tries allowed before relaxing or giving up; it is reset after every ear
    // found.
    int count = 2 * nv;

    // Starting v at nv-1 makes the first candidate the triangle (last, 0, 1).
    for (int v = nv - 1; nv > 2;) {
        // Two full turns without an ear: relax the tests once, then give up.
        if (count-- <= 0) {
            if (relaxed) {
                return false;
            }
            relaxed = true;
            count = 2 * nv;
        }

        int u = v;
        // After a removal, index v already names the vertex that followed the clipped tip, so the
        // next try starts from there.
        if (u >= nv) {
            u = 0;
        }
        v = u + 1;
        if (v >= nv) {
            v = 0;
        }
        int w = v + 1;
        if (w >= nv) {
            w = 0;
        }

        if (snip(p_contour, u, v, w, nv, list, relaxed)) {
            // Stores contour indices rather than list positions, so the output refers back to
            // p_contour.
            r_result.push_back(list[u]);
            r_result.push_back(list[v]);
            r_result.push_back(list[w]);
            // Removing the tip v leaves u and w as neighbours in the list.
            list.remove_at(v);
            nv--;
            count = 2 * nv;
        }
    }
    return true;
}
