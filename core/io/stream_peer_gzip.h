/*
 * Holds one zlib state behind an untyped pointer, a flag saying which direction it runs, the
 * output ring the reader drains, and a scratch buffer that receives each zlib pass before it is
 * copied into the ring.
 */
#pragma once

#include "core/io/stream_peer.h"
#include "core/templates/ring_buffer.h"

// Compresses or decompresses bytes written to it, in the gzip or zlib format;
// the result is read back from an output ring.
class StreamPeerGZIP : public StreamPeer {
    ZYCLASS(StreamPeerGZIP, StreamPeer);

    // Null until a start call and again after clear; while it is non-null, a second start is
    // refused.
    void *ctx = nullptr;
    bool compressing = true;
    RingBuffer<uint8_t> rb;
    Vector<uint8_t> buffer;

    Error _process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out,
                   bool p_close = false);
    void _close();
    Error _start(bool p_compress, bool p_is_deflate, int p_buffer_size);

protected:
    static void _bind_methods();

public:
    Error start_compression(bool p_is_deflate = false, int p_buffer_size = 65535);
    Error start_decompression(bool p_is_deflate = false, int p_buffer_size = 65535);
    Error finish();
    void clear();

    Error put_data(const uint8_t *p_data, int p_bytes) override;
    Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override;
    Error get_data(uint8_t *p_buffer, int p_bytes) override;
    Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override;
    // Counts only finished output in the ring, not input that zlib still holds.
    int get_available_bytes() const override { return rb.data_left(); }

    ~StreamPeerGZIP() override;
};
