#pragma once

#include "core/templates/local_vector.h"

// Binary heap of the points on a search's open list: the top has the lowest
// f score, and among equal f scores the highest g score (the point furthest
// from the start). P needs f_score and g_score.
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
