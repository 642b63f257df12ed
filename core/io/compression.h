/*
 * Declares static-only entry points over four codecs. The public static settings below are shared
 * by the whole process, and every later call reads them.
 */
#pragma once

#include "core/templates/vector.h"

#include <cstdint>

// The one front end to the compression libraries.
class Compression {
public:
    enum Mode : int32_t {
        MODE_FASTLZ,
        MODE_DEFLATE,
        MODE_ZSTD,
        MODE_GZIP,
        MODE_BROTLI,
    };

    // The Zstandard encoder reads this, and so does the shared decoder context; changing it makes
    // the next Zstandard decode rebuild that context.
    static inline bool zstd_long_distance_matching = false;
    static inline int zstd_level = 3;
    // A base-2 logarithm: 27 means a window of 2^27 bytes, that is 128 MiB.
    static inline int zstd_window_log_size = 27;
    // -1 is zlib's Z_DEFAULT_COMPRESSION.
    static inline int zlib_level = -1;
    static inline int gzip_level = -1;
    // decompress_dynamic grows its output by this many bytes per step.
    static inline int gzip_chunk = 16384;

    // p_dst must hold at least get_max_compressed_buffer_size bytes for the same size and mode.
    // The call returns the number of bytes written, or -1 on failure.
    static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
    static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
    static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size,
                              Mode p_mode = MODE_ZSTD);
    // For data of unknown decompressed size; p_max_dst_size < 0 means no limit.
    static int decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src,
                                  int64_t p_src_size, Mode p_mode);
};
