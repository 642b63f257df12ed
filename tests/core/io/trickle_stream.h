#pragma once

#include "core/io/stream_peer.h"

#include <algorithm>
#include <vector>

// A stream that hands out what it was fed in pieces of at most `step` bytes and
// remembers the largest whole read asked of it. Writes are kept apart in `outgoing`.
class TrickleStream : public StreamPeer {
public:
    std::vector<uint8_t> incoming;
    size_t offset = 0;
    int step = 1 << 30;
    int largest_request = 0;
    std::vector<uint8_t> outgoing;

    // Makes what was written readable, as a loop-back wire would.
    void loop_back() {
        incoming.insert(incoming.end(), outgoing.begin(), outgoing.end());
        outgoing.clear();
    }

    Error put_data(const uint8_t *p_data, int p_bytes) override {
        outgoing.insert(outgoing.end(), p_data, p_data + p_bytes);
        return OK;
    }
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
        r_sent = p_bytes;
        return put_data(p_data, p_bytes);
    }
    Error get_data(uint8_t *p_buffer, int p_bytes) override {
        largest_request = std::max(largest_request, p_bytes);
        int received = 0;
        get_partial_data(p_buffer, p_bytes, received);
        return received == p_bytes ? OK : ERR_UNAVAILABLE;
    }
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
        r_received = int(std::min<size_t>({size_t(p_bytes), size_t(step), incoming.size() - offset}));
        std::copy(incoming.begin() + long(offset), incoming.begin() + long(offset) + r_received, p_buffer);
        offset += size_t(r_received);
        return OK;
    }
    int get_available_bytes() const override { return int(incoming.size() - offset); }
};
