/*
 * Queues elements first in, first out in a LocalVector whose size is a power of two, so that
 * positions wrap with a mask instead of a modulo. write and read copy in at most two contiguous
 * runs, split at the array end, and return how many elements they moved, which is fewer than asked
 * when space or data runs out.
 */
#pragma once

#include "core/templates/local_vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

// A power-of-two ring: one slot always stays free so that equal positions mean empty.
template <typename T>
class RingBuffer {
    LocalVector<T> data;
    int read_pos = 0;
    int write_pos = 0;
    // Capacity minus one; at the default power 0 the capacity is 1 and the mask 0, so data_left
    // and space_left both stay 0.
    int size_mask = 0;

    int _capacity() const { return int(data.size()); }

public:
    RingBuffer(int p_power = 0) { resize(p_power); }

    int space_left() const { return _capacity() == 0 ? 0 : _capacity() - 1 - data_left(); }
    // Correct across the wrap: capacity 8, read 6, write 2 gives (2 - 6) & 7 = 4.
    int data_left() const { return (write_pos - read_pos) & size_mask; }
    int size() const { return _capacity(); }

    void clear() {
        read_pos = 0;
        write_pos = 0;
    }

    int write(const T *p_src, int p_count) {
        const int total = MIN(p_count, space_left());
        int done = 0;
        while (done < total) {
            const int run = MIN(total - done, _capacity() - write_pos);
            _copy(data.ptr() + write_pos, p_src + done, run);
            write_pos = (write_pos + run) & size_mask;
            done += run;
        }
        return total;
    }

    int read(T *p_dst, int p_count) {
        const int total = MIN(p_count, data_left());
        int done = 0;
        while (done < total) {
            const int run = MIN(total - done, _capacity() - read_pos);
            _copy(p_dst + done, data.ptr() + read_pos, run);
            read_pos = (read_pos + run) & size_mask;
            done += run;
        }
        return total;
    }

    // Keeps the unread elements in place; a wrapped run is moved after the old end.
    void resize(int p_power) {
        const int old_size = _capacity();
        const int new_size = 1 << p_power;
        data.resize(new_size);
        // Example: growing 4 to 8 with read 3, write 1 copies data[0] to data[4] and sets write to
        // 5, so the unread run 3..4 stays contiguous.
        if (old_size < new_size && read_pos > write_pos) {
            for (int i = 0; i < write_pos; i++) {
                data[(old_size + i) & (new_size - 1)] = data[i];
            }
            write_pos = (old_size + write_pos) & (new_size - 1);
        } else {
            read_pos &= new_size - 1;
            write_pos &= new_size - 1;
        }
        size_mask = new_size - 1;
    }

private:
    static void _copy(T *p_dst, const T *p_src, int p_count) {
        if constexpr (std::is_trivially_copyable_v<T>) {
            memcpy(p_dst, p_src, sizeof(T) * size_t(p_count));
        } else {
            for (int i = 0; i < p_count; i++) {
                p_dst[i] = p_src[i];
            }
        }
    }
};
