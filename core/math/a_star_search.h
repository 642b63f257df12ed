#pragma once

#include "core/math/math_defs.h"
#include "core/templates/local_vector.h"

// The A* machinery shared by the point-graph and the grid path finders. A
// point type P carries came_from, g_score, f_score, open_mark, closed_mark,
// partial_g_score and end_estimate; the pass marks make the search fields of
// earlier searches stale without resetting them.

// Binary heap of the points on a search's open list: the top has the lowest
// f score, and among equal f scores the highest g score (the point furthest
// from the start).
template <typename P>
class AStarOpenList {
    LocalVector<P *> heap;

    static bool worse(const P *p_a, const P *p_b) {
        if (p_a->f_score > p_b->f_score) {
            return true;
        }
        return p_a->f_score == p_b->f_score && p_a->g_score < p_b->g_score;
    }

    void sift_up(uint32_t p_hole, P *p_point) {
        while (p_hole > 0) {
            const uint32_t parent = (p_hole - 1) / 2;
            if (!worse(heap[parent], p_point)) {
                break;
            }
            heap[p_hole] = heap[parent];
            p_hole = parent;
        }
        heap[p_hole] = p_point;
    }

public:
    bool is_empty() const { return heap.is_empty(); }
    P *top() const { return heap[0]; }

    void push(P *p_point) {
        heap.push_back(p_point);
        sift_up(heap.size() - 1, p_point);
    }

    // The point's scores improved: find it, then move it up.
    void update(P *p_point) {
        for (uint32_t i = 0; i < heap.size(); i++) {
            if (heap[i] == p_point) {
                sift_up(i, p_point);
                return;
            }
        }
    }

    void pop() {
        const uint32_t length = heap.size() - 1;
        P *last = heap[length];
        heap.resize(length);
        if (length == 0) {
            return;
        }
        // The hole left by the top sinks along the better child, then the
        // former last entry rises into place from there.
        uint32_t hole = 0;
        uint32_t child = 2;
        while (child < length) {
            if (worse(heap[child], heap[child - 1])) {
                child--;
            }
            heap[hole] = heap[child];
            hole = child;
            child = 2 * child + 2;
        }
        if (child == length) {
            heap[hole] = heap[child - 1];
            hole = child - 1;
        }
        sift_up(hole, last);
    }
};

// Runs the search from p_begin to p_end under pass p_pass. p_estimate(point)
// estimates the cost from a point to the end. p_expand(point, visit) calls
// visit(neighbour, step_cost) for each neighbour the search may enter, having
// already skipped the ones closed under p_pass. r_best receives the point
// that came closest to the end (for partial paths).
template <typename P, typename Estimate, typename Expand>
bool a_star_search(P *p_begin, P *p_end, uint64_t p_pass, P *&r_best, const Estimate &p_estimate,
                   const Expand &p_expand) {
    AStarOpenList<P> open_list;
    p_begin->g_score = 0;
    p_begin->f_score = p_estimate(p_begin);
    p_begin->partial_g_score = 0;
    p_begin->end_estimate = p_estimate(p_begin);
    open_list.push(p_begin);

    while (!open_list.is_empty()) {
        P *p = open_list.top();
        if (r_best == nullptr || r_best->end_estimate > p->end_estimate ||
            (r_best->end_estimate >= p->end_estimate && r_best->partial_g_score > p->partial_g_score)) {
            r_best = p;
        }
        if (p == p_end) {
            return true;
        }
        open_list.pop();
        p->closed_mark = p_pass;

        p_expand(p, [&](P *p_next, real_t p_step_cost) {
            const real_t tentative = p->g_score + p_step_cost;
            bool improved = false;
            if (p_next->open_mark != p_pass) {
                p_next->open_mark = p_pass;
            } else if (tentative >= p_next->g_score) {
                return;
            } else {
                improved = true;
            }
            p_next->came_from = p;
            p_next->g_score = tentative;
            p_next->f_score = tentative + p_estimate(p_next);
            p_next->partial_g_score = tentative;
            p_next->end_estimate = p_next->f_score - p_next->g_score;
            if (improved) {
                open_list.update(p_next);
            } else {
                open_list.push(p_next);
            }
        });
    }
    return false;
}

// The points from p_begin to p_end along came_from, both included.
template <typename P>
LocalVector<P *> a_star_collect_path(P *p_begin, P *p_end) {
    uint32_t count = 1;
    for (P *p = p_end; p != p_begin; p = p->came_from) {
        count++;
    }
    LocalVector<P *> path;
    path.resize(count);
    P *p = p_end;
    for (uint32_t i = count; i-- > 0;) {
        path[i] = p;
        p = p->came_from;
    }
    return path;
}
