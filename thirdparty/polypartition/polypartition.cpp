/*
 * Splits polygons into triangles or convex pieces. Holes are first joined to their enclosing
 * outlines by a bridge from each hole's rightmost vertex to a visible outline vertex, leaving one
 * ring per outline. Each ring is then triangulated by repeatedly cutting off a corner whose
 * triangle holds no other vertex. The convex partition starts from these triangles and merges
 * neighbours across shared edges while both ends of the edge stay convex. Every geometric test
 * rests on the sign of tppl_turn, so rings are expected to run counter-clockwise. Each step
 * returns 1 on success and 0 when it finds no bridge or no corner to cut.
 */
#include "polypartition.h"

#include <cstddef>

namespace {

// Twice the signed area of the turn a -> b -> c: positive when it turns left.
float tppl_turn(const TPPLPoint &p_a, const TPPLPoint &p_b, const TPPLPoint &p_c) {
    // For example, a=(0,0), b=(1,0), c=(1,1) gives 1*1 - 0*0 = 1, a left turn; collinear points
    // give 0.
    return (p_b.x - p_a.x) * (p_c.y - p_a.y) - (p_b.y - p_a.y) * (p_c.x - p_a.x);
}

bool tppl_in_triangle(const TPPLPoint &p_a, const TPPLPoint &p_b, const TPPLPoint &p_c, const TPPLPoint &p_p) {
    // The test is inclusive: for a counter-clockwise triangle, a point on an edge or a corner
    // counts as inside.
    return tppl_turn(p_a, p_b, p_p) >= 0 && tppl_turn(p_b, p_c, p_p) >= 0 && tppl_turn(p_c, p_a, p_p) >= 0;
}

// Proper crossing of two segments that share no end point.
bool tppl_segments_cross(const TPPLPoint &p_a, const TPPLPoint &p_b, const TPPLPoint &p_c, const TPPLPoint &p_d) {
    // Segments that share an end point are never reported as crossing, so a bridge may end at a
    // vertex used by the edges it is tested against.
    if (p_a == p_c || p_a == p_d || p_b == p_c || p_b == p_d) {
        return false;
    }
    const float d1 = tppl_turn(p_c, p_d, p_a);
    const float d2 = tppl_turn(p_c, p_d, p_b);
    const float d3 = tppl_turn(p_a, p_b, p_c);
    const float d4 = tppl_turn(p_a, p_b, p_d);
    // Both pairs must lie strictly on opposite sides; touching or collinear overlap, where a turn
    // is zero, is not a crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether the direction towards p_target leaves p_vertex into the interior of
// a counter-clockwise polygon whose neighbours there are p_prev and p_next.
bool tppl_in_cone(const TPPLPoint &p_prev, const TPPLPoint &p_vertex, const TPPLPoint &p_next,
                  const TPPLPoint &p_target) {
    // At a convex corner the target must be strictly left of both edges; at a reflex or flat
    // corner, being left of either edge is enough.
    if (tppl_turn(p_prev, p_vertex, p_next) > 0) {
        return tppl_turn(p_prev, p_vertex, p_target) > 0 && tppl_turn(p_vertex, p_next, p_target) > 0;
    }
    return tppl_turn(p_prev, p_vertex, p_target) > 0 || tppl_turn(p_vertex, p_next, p_target) > 0;
}

TPPLPoly tppl_poly_from(const std::vector<TPPLPoint> &p_points) {
    TPPLPoly poly;
    // Init sizes the polygon before points are assigned by index.
    poly.Init(int(p_points.size()));
    for (size_t i = 0; i < p_points.size(); i++) {
        poly[int(i)] = p_points[i];
    }
    return poly;
}

} // namespace

TPPLOrientation TPPLPoly::GetOrientation() const {
    // Sums the shoelace terms, which give twice the signed area. The unit square
    // (0,0),(1,0),(1,1),(0,1) gives 0+1+1+0 = 2, so it is counter-clockwise; a zero-area ring
    // reports NONE.
    float area = 0;
    const size_t n = points.size();
    for (size_t i = 0; i < n; i++) {
        const TPPLPoint &a = points[i];
        const TPPLPoint &b = points[(i + 1) % n];
        area += a.x * b.y - a.y * b.x;
    }
    if (area > 0) {
        return TPPL_ORIENTATION_CCW;
    }
    return area < 0 ? TPPL_ORIENTATION_CW : TPPL_ORIENTATION_NONE;
}

void TPPLPoly::SetOrientation(TPPLOrientation p_orientation) {
    const TPPLOrientation current = GetOrientation();
    // A ring with no area is left as it is, whatever orientation was asked for.
    if (current != TPPL_ORIENTATION_NONE && current != p_orientation) {
        Invert();
    }
}

void TPPLPoly::Invert() {
    // Reverses the points in place; with five points it swaps 0 with 4 and 1 with 3, and leaves 2.
    for (size_t i = 0, j = points.size(); i + 1 < j; i++, j--) {
        const TPPLPoint swap = points[i];
        points[i] = points[j - 1];
        points[j - 1] = swap;
    }
}

int TPPLPartition::RemoveHoles(TPPLPolyList *p_inpolys, TPPLPolyList *p_outpolys) {
    std::vector<std::vector<TPPLPoint>> outlines;
    std::vector<std::vector<TPPLPoint>> holes;
    // Splits the input by IsHole into plain point lists; the input polygons are not modified.
    for (const TPPLPoly &poly : *p_inpolys) {
        std::vector<TPPLPoint> points;
        for (int i = 0; i < poly.GetNumPoints(); i++) {
            points.push_back(poly[i]);
        }
        (poly.IsHole() ? holes : outlines).push_back(points);
    }

    // Holes with the rightmost points first, so that bridges never cross a
    // hole that is still open.
    while (!holes.empty()) {
        // Picks the vertex with the largest x over all holes; on ties the first one found wins
        // because the comparison is strict.
        size_t hole_index = 0, hole_vertex = 0;
        for (size_t h = 0; h < holes.size(); h++) {
            for (size_t v = 0; v < holes[h].size(); v++) {
                if (holes[h][v].x > holes[hole_index][hole_vertex].x) {
                    hole_index = h;
                    hole_vertex = v;
                }
            }
        }
        const TPPLPoint start = holes[hole_index][hole_vertex];

        int best_outline = -1;
        size_t best_vertex = 0;
        float best_distance = 0;
        for (size_t o = 0; o < outlines.size(); o++) {
            const std::vector<TPPLPoint> &outline = outlines[o];
            const size_t n = outline.size();
            for (size_t v = 0; v < n; v++) {
                const TPPLPoint &candidate = outline[v];
                // Only outline vertices at or to the right of the start are tried, and only where
                // the bridge would leave the vertex into the outline's interior.
                if (candidate.x < start.x ||
                    !tppl_in_cone(outline[(v + n - 1) % n], candidate, outline[(v + 1) % n], start)) {
                    continue;
                }
                const float dx = candidate.x - start.x, dy = candidate.y - start.y;
                const float distance = dx * dx + dy * dy;
                // Farther candidates are skipped before the costly visibility scan; the distances
                // are squared, which keeps their order.
                if (best_outline >= 0 && distance >= best_distance) {
                    continue;
                }
                // The bridge must not cross any edge of any outline or hole.
                bool visible = true;
                // Checks every edge of every outline and of every hole still open, including the
                // hole being joined.
                for (const std::vector<std::vector<TPPLPoint>> *rings : {&outlines, &holes}) {
                    for (const std::vector<TPPLPoint> &ring : *rings) {
                        for (size_t e = 0; e < ring.size() && visible; e++) {
                            visible = !tppl_segments_cross(start, candidate, ring[e], ring[(e + 1) % ring.size()]);
                        }
                    }
                }
                if (visible) {
                    best_outline = int(o);
                    best_vertex = v;
                    best_distance = distance;
                }
            }
        }
        // With no visible vertex the call returns 0, and nothing has been appended to p_outpolys,
        // because output is written only at the end.
        if (best_outline < 0) {
            return 0;
        }

        // Outline up to the bridge, around the hole, back across the bridge.
        const std::vector<TPPLPoint> &outline = outlines[size_t(best_outline)];
        const std::vector<TPPLPoint> &hole = holes[hole_index];
        // The bridge ends appear twice. An outline of 4 points joined at vertex 3 to a hole of 3
        // gives 4 + 3 + 2 = 9 points: the hole vertex sits at slots 4 and 7, and the outline
        // vertex at slots 3 and 8.
        std::vector<TPPLPoint> joined;
        for (size_t v = 0; v <= best_vertex; v++) {
            joined.push_back(outline[v]);
        }
        for (size_t k = 0; k <= hole.size(); k++) {
            joined.push_back(hole[(hole_vertex + k) % hole.size()]);
        }
        for (size_t v = best_vertex; v < outline.size(); v++) {
            joined.push_back(outline[v]);
        }
        // Outlines that have already absorbed a hole stay candidates for later holes.
        outlines[size_t(best_outline)] = joined;
        holes.erase(holes.begin() + std::ptrdiff_t(hole_index));
    }

    for (const std::vector<TPPLPoint> &outline : outlines) {
        p_outpolys->push_back(tppl_poly_from(outline));
    }
    return 1;
}

int TPPLPartition::Triangulate_EC(TPPLPoly *p_poly, TPPLPolyList *p_triangles) {
    // Fewer than three points fails at once.
    const int n = p_poly->GetNumPoints();
    if (n < 3) {
        return 0;
    }
    // Maps slots to the original point indices. Removing a slot cuts off one vertex, so n points
    // end up as n - 2 triangles.
    std::vector<int> remaining;
    for (int i = 0; i < n; i++) {
        remaining.push_back(i);
    }
    const auto point = [p_poly, &remaining](size_t p_slot) -> const TPPLPoint & {
        return p_poly->GetPoint(remaining[p_slot]);
    };

    while (remaining.size() > 3) {
        const size_t count = remaining.size();
        int ear = -1;
        // A strict ear first; a flat corner only when nothing else is left.
        for (int pass = 0; pass < 2 && ear < 0; pass++) {
            for (size_t i = 0; i < count && ear < 0; i++) {
                const TPPLPoint &prev = point((i + count - 1) % count);
                const TPPLPoint &cur = point(i);
                const TPPLPoint &next = point((i + 1) % count);
                const float turn = tppl_turn(prev, cur, next);
                // Pass 0 skips flat corners and right turns, while pass 1 skips only right turns,
                // so a collinear corner can become a zero-area triangle.
                if (pass == 0 ? turn <= 0 : turn < 0) {
                    continue;
                }
                bool blocked = false;
                for (size_t j = 0; j < count && !blocked; j++) {
                    const TPPLPoint &other = point(j);
                    // Compares by position, not by index, so vertices duplicated by a hole bridge
                    // do not block the corner they coincide with.
                    if (other == prev || other == cur || other == next) {
                        continue;
                    }
                    blocked = tppl_in_triangle(prev, cur, next, other);
                }
                if (!blocked) {
                    ear = int(i);
                }
            }
        }
        // When no corner can be cut the call returns 0, leaving the triangles emitted so far in
        // p_triangles.
        if (ear < 0) {
            return 0;
        }
        const size_t i = size_t(ear);
        TPPLPoly triangle;
        triangle.Init(3);
        triangle[0] = point((i + count - 1) % count);
        triangle[1] = point(i);
        triangle[2] = point((i + 1) % count);
        p_triangles->push_back(triangle);
        remaining.erase(remaining.begin() + std::ptrdiff_t(i));
    }
    // The last three remaining slots form the final triangle.
    TPPLPoly last;
    last.Init(3);
    for (int k = 0; k < 3; k++) {
        last[k] = point(size_t(k));
    }
    p_triangles->push_back(last);
    return 1;
}

int TPPLPartition::Triangulate_EC(TPPLPolyList *p_inpolys, TPPLPolyList *p_triangles) {
    TPPLPolyList outlines;
    // Holes are joined first. The first outline that cannot be triangulated stops the call, with
    // the earlier triangles already appended.
    if (!RemoveHoles(p_inpolys, &outlines)) {
        return 0;
    }
    for (TPPLPoly &poly : outlines) {
        if (!Triangulate_EC(&poly, p_triangles)) {
            return 0;
        }
    }
    return 1;
}

int TPPLPartition::ConvexPartition_HM(TPPLPoly *p_poly, TPPLPolyList *p_parts) {
    TPPLPolyList one;
    // Runs the list version on a one-polygon list, so hole handling follows that polygon's IsHole
    // flag.
    one.push_back(*p_poly);
    return ConvexPartition_HM(&one, p_parts);
}

int TPPLPartition::ConvexPartition_HM(TPPLPolyList *p_inpolys, TPPLPolyList *p_parts) {
    TPPLPolyList triangles;
    if (!Triangulate_EC(p_inpolys, &triangles)) {
        return 0;
    }
    std::vector<std::vector<TPPLPoint>> pieces;
    for (const TPPLPoly &triangle : triangles) {
        std::vector<TPPLPoint> points;
        for (int k = 0; k < 3; k++) {
            points.push_back(triangle[k]);
        }
        pieces.push_back(points);
    }

    // Remove each diagonal whose two ends stay convex without it.
    for (size_t p = 0; p < pieces.size(); p++) {
        bool merged = true;
        // Each piece absorbs neighbours until none of its shared edges can be removed, then the
        // outer loop moves on to the next piece.
        while (merged) {
            merged = false;
            std::vector<TPPLPoint> &piece = pieces[p];
            const size_t n1 = piece.size();
            for (size_t i11 = 0; i11 < n1 && !merged; i11++) {
                const size_t i12 = (i11 + 1) % n1;
                const TPPLPoint a = piece[i11];
                const TPPLPoint b = piece[i12];
                for (size_t q = 0; q < pieces.size() && !merged; q++) {
                    if (q == p) {
                        continue;
                    }
                    std::vector<TPPLPoint> &other = pieces[q];
                    const size_t n2 = other.size();
                    for (size_t i21 = 0; i21 < n2; i21++) {
                        const size_t i22 = (i21 + 1) % n2;
                        // A shared edge runs from a to b in this piece and from b to a in the
                        // neighbour, as happens where two counter-clockwise rings meet.
                        if (other[i21] != b || other[i22] != a) {
                            continue;
                        }
                        // Checks the corners at a and b of the merged ring; >= 0 allows a corner
                        // to become flat.
                        const bool convex_a = tppl_turn(piece[(i11 + n1 - 1) % n1], a, other[(i22 + 1) % n2]) >= 0;
                        const bool convex_b = tppl_turn(other[(i21 + n2 - 1) % n2], b, piece[(i12 + 1) % n1]) >= 0;
                        if (!convex_a || !convex_b) {
                            // An edge whose removal would leave a reflex corner is kept, and the
                            // search moves on to the next piece.
                            break;
                        }
                        std::vector<TPPLPoint> joined;
                        // The merged ring is this piece from b round to a, then the neighbour from
                        // just after a round to just before b. For example, triangles (a,b,c) and
                        // (b,a,d) become (b,c,a,d).
                        for (size_t k = i12; k != i11; k = (k + 1) % n1) {
                            joined.push_back(piece[k]);
                        }
                        joined.push_back(piece[i11]);
                        for (size_t k = (i22 + 1) % n2; k != i21; k = (k + 1) % n2) {
                            joined.push_back(other[k]);
                        }
                        piece = joined;
                        pieces.erase(pieces.begin() + std::ptrdiff_t(q));
                        // Erasing an earlier piece shifts this one down a slot; lowering p keeps
                        // the while loop on the merged piece.
                        if (q < p) {
                            p--;
                        }
                        merged = true;
                        break;
                    }
                }
            }
        }
    }

    for (const std::vector<TPPLPoint> &piece : pieces) {
        p_parts->push_back(tppl_poly_from(piece));
    }
    return 1;
}
