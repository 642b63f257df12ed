/*
 * Runs bytes through one zlib deflate or inflate state: a start call allocates it and sizes the
 * output ring, put_partial_data feeds input via _process into a scratch buffer and copies each
 * result into the ring, and get_partial_data drains the ring. Compression ends with finish, which
 * flushes zlib's remaining output. The state persists until clear, which must come before a new
 * start because _start refuses while one exists.
 */
#include "core/io/stream_peer_gzip.h"

#include "core/io/zip_io.h"

#include <zlib.h>

namespace {

// The bit length of a 32-bit count, bit 31 not looked at.
int stream_peer_gzip_nearest_shift(uint32_t p_number) {
    // Scans from bit 30 down to the first set bit; for example 65534 has bit 15 as its highest set
    // bit, so the result is 16, and 0 gives 0.
    for (int i = 30; i >= 0; i--) {
        if (p_number & (uint32_t(1) << i)) {
            return i + 1;
        }
    }
    return 0;
}

// zlib's status codes appear as numbers so that the reports name them as the
// engine documents them: 0 is Z_OK, 1 is Z_STREAM_END.
static_assert(Z_OK == 0 && Z_STREAM_END == 1);

// Headroom each pass leaves zlib in the ring.
constexpr int STREAM_PEER_GZIP_MIN_ROOM = 1024;

} // namespace

Error StreamPeerGZIP::start_compression(bool p_is_deflate, int p_buffer_size) {
    return _start(true, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_is_deflate, int p_buffer_size) {
    return _start(false, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_is_deflate, int buffer_size) {
    ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
    ERR_FAIL_COND_V_MSG(buffer_size <= 0, ERR_INVALID_PARAMETER,
                        "Invalid buffer size. It should be a positive integer.");
    ERR_FAIL_COND_V_MSG(buffer_size > (1 << 30), ERR_INVALID_PARAMETER, "Buffer sizes are limited to 1 GiB.");
    clear();
    compressing = p_compress;
    // Passes the bit length of buffer_size - 1 to the ring: the default 65535 gives 16, and the 1
    // GiB limit keeps the argument at most 30.
    rb.resize(stream_peer_gzip_nearest_shift(uint32_t(buffer_size - 1)));
    buffer.resize(STREAM_PEER_GZIP_MIN_ROOM);

    z_stream &strm = *static_cast<z_stream *>(ctx = memalloc(sizeof(z_stream)));
    memset(&strm, 0, sizeof(z_stream));
    strm.next_in = Z_NULL;
    strm.avail_in = 0;
    strm.zalloc = zipio_alloc;
    strm.zfree = zipio_free;
    strm.opaque = Z_NULL;
    // Window bits 15 select zlib's zlib-wrapped format and adding 16 selects the gzip wrapper, for
    // both deflate and inflate.
    const int window_bits = p_is_deflate ? 15 : (15 + 16);
    int err = Z_OK;
    if (p_compress) {
        err = deflateInit2(&strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
    } else {
        err = inflateInit2(&strm, window_bits);
    }
    ERR_FAIL_COND_V(err != 0, FAILED);
    return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed,
                               int &r_out, bool p_close) {
    ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
    z_stream &strm = *static_cast<z_stream *>(ctx);
    strm.avail_in = uInt(p_src_size);
    strm.avail_out = uInt(p_dst_size);
    strm.next_in = const_cast<Bytef *>(p_src);
    strm.next_out = p_dst;
    const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
    if (compressing) {
        const int err = deflate(&strm, flush);
        // Compression accepts only status 1 on a closing pass and only status 0 otherwise;
        // decompression accepts either, so reaching the end of the compressed stream is not an
        // error.
        ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
    } else {
        const int err = inflate(&strm, flush);
        ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
    }
    // Both counts come from how far zlib advanced: for example 4096 bytes offered with 1000 left
    // unread gives r_consumed 3096.
    r_out = p_dst_size - int(strm.avail_out);
    r_consumed = p_src_size - int(strm.avail_in);
    return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
    int wrote = 0;
    const Error err = put_partial_data(p_data, p_bytes, wrote);
    if (err != OK) {
        return err;
    }
    // A short write means the ring ran out of room for more output, which is reported as out of
    // memory.
    ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
    return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
    ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
    ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

    if (buffer.size() < p_bytes) {
        buffer.resize(p_bytes);
    }
    r_sent = 0;
    // Passes run only while the ring has more than 1024 free bytes, and each pass's output is
    // capped at that free space; with 1500 free and a 65535-byte buffer, at most 1500 bytes come
    // out.
    while (r_sent < p_bytes && rb.space_left() > STREAM_PEER_GZIP_MIN_ROOM) {
        int sent = 0;
        int to_write = 0;
        const Error err = _process(buffer.ptrw(), MIN(int(buffer.size()), rb.space_left()), p_data + r_sent,
                                   p_bytes - r_sent, sent, to_write);
        if (err != OK) {
            return err;
        }
        r_sent += sent;
        // No input taken and no output made means zlib can go no further for now; the partial
        // count is returned as success.
        if (sent == 0 && to_write == 0) {
            return OK;
        }
        if (to_write) {
            const int wrote = rb.write(buffer.ptr(), to_write);
            ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
        }
    }
    return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
    int received = 0;
    const Error err = get_partial_data(p_buffer, p_bytes, received);
    if (err != OK) {
        return err;
    }
    ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
    return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
    ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
    // Reads only what the ring already holds; zlib is not called here, so output appears only
    // through writes or finish.
    r_received = MIN(p_bytes, rb.data_left());
    if (r_received == 0) {
        return OK;
    }
    const int received = rb.read(p_buffer, r_received);
    ERR_FAIL_COND_V(received != r_received, ERR_BUG);
    return OK;
}

Error StreamPeerGZIP::finish() {
    ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
    if (buffer.size() < get_available_bytes()) {
        buffer.resize(get_available_bytes());
    }
    int consumed = 0;
    int to_write = 0;
    // One closing pass with no input; unless zlib reports stream end (status 1), finish returns
    // FAILED.
    const Error err = _process(buffer.ptrw(), buffer.size(), nullptr, 0, consumed, to_write, true);
    if (err != OK) {
        return err;
    }
    const int wrote = rb.write(buffer.ptr(), to_write);
    ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
    return OK;
}

void StreamPeerGZIP::_close() {
    if (ctx) {
        z_stream *strm = static_cast<z_stream *>(ctx);
        if (compressing) {
            deflateEnd(strm);
        } else {
            inflateEnd(strm);
        }
        memfree(strm);
        ctx = nullptr;
    }
}

void StreamPeerGZIP::clear() {
    _close();
    rb.clear();
    buffer.clear();
}

void StreamPeerGZIP::_bind_methods() {
    ClassDB::bind_method("start_compression", &StreamPeerGZIP::start_compression, DEFVAL(false), DEFVAL(65535));
    ClassDB::bind_method("start_decompression", &StreamPeerGZIP::start_decompression, DEFVAL(false), DEFVAL(65535));
    ClassDB::bind_method("finish", &StreamPeerGZIP::finish);
    ClassDB::bind_method("clear", &StreamPeerGZIP::clear);
}

StreamPeerGZIP::~StreamPeerGZIP() {
    _close();
}
