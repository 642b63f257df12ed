/*
 * Compresses and decompresses byte buffers with FastLZ, zlib (Deflate with a zlib wrapper, or
 * GZip), Zstandard and, for decoding only, Brotli. Levels, chunk size and window settings are read
 * from the static members of Compression on every call. Callers size the destination with
 * get_max_compressed_buffer_size before compress. decompress needs a destination at least as large
 * as the output. decompress_dynamic grows a vector chunk by chunk when the output size is unknown.
 * Zstandard decoding reuses one process-wide context under a mutex and rebuilds it when the
 * settings change.
 */
#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/io/zip_io.h"
#include "core/os/mutex.h"

#include <fastlz/fastlz.h>

#include <brotli/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// The libraries count in C ints: larger inputs are refused with these texts.
const char *const COMPRESSION_FASTLZ_TOO_LARGE =
    "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation "
    "uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";
const char *const COMPRESSION_DEFLATE_TOO_LARGE =
    "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's "
    "implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead.";

// The shared Zstandard decompression context and the settings it was made with.
struct CompressionZstdShared {
    // Held for the whole Zstandard decode, because every thread shares the one context.
    Mutex mutex;
    // Created on the first Zstandard decode, then kept; it is freed here only when it is replaced
    // by a context built with new settings.
    ZSTD_DCtx *dctx = nullptr;
    // These copies of the settings the context was built with are compared with the live
    // Compression values on each call to detect a change.
    bool long_distance_matching = false;
    int window_log_size = 0;
};

CompressionZstdShared &compression_zstd_shared() {
    // A function-local static is constructed on first use, and that construction is thread-safe
    // since C++11, so the mutex exists before any thread locks it.
    static CompressionZstdShared shared;
    return shared;
}

int compression_window_bits(Compression::Mode p_mode) {
    // zlib reads 15 window bits as a 32 KiB window with a zlib header and trailer; adding 16 (31)
    // selects a gzip header and trailer instead, so every mode except MODE_DEFLATE gets the gzip
    // format.
    return p_mode == Compression::MODE_DEFLATE ? 15 : 15 + 16;
}

int compression_deflate_init(z_stream &r_strm, Compression::Mode p_mode, int p_level) {
    // The stream is zeroed so fields such as opaque start out null, and allocation goes through
    // the zip allocator hooks.
    std::memset(&r_strm, 0, sizeof(r_strm));
    r_strm.zalloc = zipio_alloc;
    r_strm.zfree = zipio_free;
    return deflateInit2(&r_strm, p_level, Z_DEFLATED, compression_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY);
}

} // namespace

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
    switch (p_mode) {
        case MODE_FASTLZ: {
            // 2147483647 is INT_MAX, the largest length FastLZ's int parameter can hold.
            ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, COMPRESSION_FASTLZ_TOO_LARGE);
            // Inputs under 16 bytes are zero-padded and compressed as 16 bytes, e.g. 5 data bytes
            // plus 11 zeros; decompress mirrors this for outputs under 16 bytes.
            if (p_src_size < 16) {
                uint8_t src[16] = {};
                if (p_src_size > 0) {
                    std::memcpy(src, p_src, size_t(p_src_size));
                }
                return fastlz_compress(src, 16, p_dst);
            }
            return fastlz_compress(p_src, int(p_src_size), p_dst);
        }
        case MODE_DEFLATE:
        case MODE_GZIP: {
            ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, COMPRESSION_DEFLATE_TOO_LARGE);
            z_stream strm;
            // MODE_DEFLATE uses zlib_level and MODE_GZIP uses gzip_level; -1 is
            // Z_DEFAULT_COMPRESSION.
            if (compression_deflate_init(strm, p_mode, p_mode == MODE_DEFLATE ? zlib_level : gzip_level) != Z_OK) {
                return -1;
            }
            // The output space is taken to be deflateBound for this input size, so p_dst must hold
            // at least that many bytes.
            const uLong out_space = deflateBound(&strm, uLong(p_src_size));
            strm.avail_in = uInt(p_src_size);
            strm.next_in = const_cast<Bytef *>(p_src);
            strm.avail_out = uInt(out_space);
            strm.next_out = p_dst;
            // With output space of at least the bound, one Z_FINISH call completes the whole
            // stream.
            deflate(&strm, Z_FINISH);
            // The bytes written are the space given minus the space left, e.g. a bound of 1000
            // with 600 bytes unused gives 400.
            const int64_t written = int64_t(out_space) - int64_t(strm.avail_out);
            deflateEnd(&strm);
            return written;
        }
        case MODE_ZSTD: {
            ZSTD_CCtx *cctx = ZSTD_createCCtx();
            ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, zstd_level);
            if (zstd_long_distance_matching) {
                ZSTD_CCtx_setParameter(cctx, ZSTD_c_enableLongDistanceMatching, 1);
                ZSTD_CCtx_setParameter(cctx, ZSTD_c_windowLog, zstd_window_log_size);
            }
            // The destination is taken to hold ZSTD_compressBound bytes, which matches what
            // get_max_compressed_buffer_size reports for this mode.
            const size_t max_dst_size = ZSTD_compressBound(size_t(p_src_size));
            const size_t ret = ZSTD_compressCCtx(cctx, p_dst, max_dst_size, p_src, size_t(p_src_size), zstd_level);
            ZSTD_freeCCtx(cctx);
            return int64_t(ret);
        }
        case MODE_BROTLI: {
            // Brotli has no encoder here, so this mode reports an error and returns -1.
            ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
        }
    }
    // Reached only for a value outside the enum.
    ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
    switch (p_mode) {
        case MODE_FASTLZ: {
            ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, COMPRESSION_FASTLZ_TOO_LARGE);
            // FastLZ's bound is the size plus 6 percent, with a floor of 66. For example, 1000
            // bytes gives 1000 + 60 = 1060, and 10 bytes gives 10, which is raised to 66.
            const int64_t ss = p_src_size + p_src_size * 6 / 100;
            return ss < 66 ? 66 : ss;
        }
        case MODE_DEFLATE:
        case MODE_GZIP: {
            ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, COMPRESSION_DEFLATE_TOO_LARGE);
            z_stream strm;
            // A temporary stream exists only to ask zlib for the bound; it uses the default level
            // and the window bits that match the mode.
            if (compression_deflate_init(strm, p_mode, Z_DEFAULT_COMPRESSION) != Z_OK) {
                return -1;
            }
            const int64_t bound = int64_t(deflateBound(&strm, uLong(p_src_size)));
            deflateEnd(&strm);
            return bound;
        }
        case MODE_ZSTD:
            return int64_t(ZSTD_compressBound(size_t(p_src_size)));
        case MODE_BROTLI: {
            ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
        }
    }
    ERR_FAIL_V(-1);
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size,
                                Mode p_mode) {
    switch (p_mode) {
        case MODE_FASTLZ: {
            ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1,
                                "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, "
                                "but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using "
                                "Zstd instead.");
            // Outputs under 16 bytes match the padding done in compress. The stream is decoded
            // into a 16-byte stack buffer, only the first p_dst_max_size bytes are copied, and
            // that count is returned.
            if (p_dst_max_size < 16) {
                uint8_t dst[16];
                fastlz_decompress(p_src, int(p_src_size), dst, 16);
                if (p_dst_max_size > 0) {
                    std::memcpy(p_dst, dst, size_t(p_dst_max_size));
                }
                return p_dst_max_size;
            }
            return fastlz_decompress(p_src, int(p_src_size), p_dst, int(p_dst_max_size));
        }
        case MODE_DEFLATE:
        case MODE_GZIP: {
            ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1,
                                "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both "
                                "limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. "
                                "Consider using Zstd instead.");
            z_stream strm;
            std::memset(&strm, 0, sizeof(strm));
            strm.zalloc = zipio_alloc;
            strm.zfree = zipio_free;
            // The window bits select the zlib or gzip wrapper, matching what compress wrote for
            // the same mode.
            int err = inflateInit2(&strm, compression_window_bits(p_mode));
            // 0 is Z_OK.
            ERR_FAIL_COND_V(err != 0, -1);
            strm.avail_in = uInt(p_src_size);
            strm.next_in = const_cast<Bytef *>(p_src);
            strm.avail_out = uInt(p_dst_max_size);
            strm.next_out = p_dst;
            // A single Z_FINISH pass requires the whole output to fit in p_dst_max_size.
            err = inflate(&strm, Z_FINISH);
            // total_out is read before inflateEnd releases the stream.
            const int64_t total = int64_t(strm.total_out);
            inflateEnd(&strm);
            // 1 is Z_STREAM_END. Any other result, such as a truncated stream or a destination
            // that is too small, returns -1.
            ERR_FAIL_COND_V(err != 1, -1);
            return total;
        }
        case MODE_ZSTD: {
            CompressionZstdShared &shared = compression_zstd_shared();
            // The lock covers both the settings check and the decode, so no thread can rebuild the
            // context while another thread is decoding with it.
            MutexLock lock(shared.mutex);
            // The context is rebuilt on first use, or when either setting has changed since it was
            // built. For example, turning on long distance matching after an earlier decode frees
            // the old context and creates one with the new window limit.
            if (!shared.dctx || shared.long_distance_matching != zstd_long_distance_matching ||
                shared.window_log_size != zstd_window_log_size) {
                if (shared.dctx) {
                    ZSTD_freeDCtx(shared.dctx);
                }
                shared.dctx = ZSTD_createDCtx();
                if (zstd_long_distance_matching) {
                    // Frames compressed with a large window need the decoder's window-log limit
                    // raised to zstd_window_log_size, or the decoder refuses them.
                    ZSTD_DCtx_setParameter(shared.dctx, ZSTD_d_windowLogMax, zstd_window_log_size);
                }
                shared.long_distance_matching = zstd_long_distance_matching;
                shared.window_log_size = zstd_window_log_size;
            }
            return int64_t(ZSTD_decompressDCtx(shared.dctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size)));
        }
        case MODE_BROTLI: {
            size_t decoded = size_t(p_dst_max_size);
            // On entry, decoded holds the destination capacity; Brotli overwrites it with the
            // number of bytes written.
            const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &decoded, p_dst);
            ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
            return int64_t(decoded);
        }
    }
    ERR_FAIL_V(-1);
}

int Compression::decompress_dynamic(Vector<uint8_t> *p_dst_vect, int64_t p_max_dst_size, const uint8_t *p_src,
                                    int64_t p_src_size, Mode p_mode) {
    // Empty input is refused with zlib's data error code, the same code this method returns when a
    // Brotli stream fails.
    ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);

    if (p_mode == MODE_BROTLI) {
        // Null allocator callbacks select Brotli's default allocator.
        BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
        ERR_FAIL_NULL_V(state, Z_DATA_ERROR);
        p_dst_vect->clear();
        int64_t out_mark = 0;
        size_t avail_in = size_t(p_src_size);
        const uint8_t *next_in = p_src;
        size_t avail_out = 0;
        BrotliDecoderResult ret = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
        while (ret != BROTLI_DECODER_RESULT_SUCCESS) {
            // Each pass grows the vector by gzip_chunk and adds that much to the open space, while
            // out_mark counts the bytes actually decoded. For example, with a 16384-byte chunk, a
            // pass that writes 10000 bytes leaves 6384 bytes open, and they carry into the next
            // pass.
            p_dst_vect->resize(p_dst_vect->size() + gzip_chunk);
            avail_out += size_t(gzip_chunk);
            // The write pointer is recomputed after every resize, because resizing can move the
            // buffer.
            uint8_t *next_out = p_dst_vect->ptrw() + out_mark;
            const size_t before = avail_out;
            ret = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
            out_mark += int64_t(before - avail_out);
            // A stream that wants more input has been cut short: there is no more.
            if (ret == BROTLI_DECODER_RESULT_ERROR || ret == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
                if (ret == BROTLI_DECODER_RESULT_ERROR) {
                    WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
                }
                BrotliDecoderDestroyInstance(state);
                p_dst_vect->clear();
                return Z_DATA_ERROR;
            }
            // The limit is checked after each pass, so decoding stops less than one chunk past
            // p_max_dst_size; a negative limit never triggers this check.
            if (p_max_dst_size >= 0 && out_mark > p_max_dst_size) {
                BrotliDecoderDestroyInstance(state);
                p_dst_vect->clear();
                return Z_BUF_ERROR;
            }
        }
        // Trims the unused tail of the last chunk.
        if (p_dst_vect->size() > out_mark) {
            p_dst_vect->resize(out_mark);
        }
        BrotliDecoderDestroyInstance(state);
        return Z_OK;
    }

    // Apart from Brotli, only the two zlib formats can stream here; FastLZ and Zstandard get
    // Z_ERRNO.
    ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);
    z_stream strm;
    std::memset(&strm, 0, sizeof(strm));
    int ret = inflateInit2(&strm, compression_window_bits(p_mode));
    ERR_FAIL_COND_V(ret != Z_OK, Z_ERRNO);

    p_dst_vect->clear();
    int64_t out_mark = 0;
    strm.avail_in = uInt(p_src_size);
    strm.next_in = const_cast<Bytef *>(p_src);
    do {
        // The vector is grown to exactly one chunk beyond the decoded bytes, and the stream is
        // pointed at that new chunk.
        p_dst_vect->resize(out_mark + gzip_chunk);
        strm.avail_out = uInt(gzip_chunk);
        strm.next_out = p_dst_vect->ptrw() + out_mark;
        do {
            // Z_SYNC_FLUSH makes each call emit as much output as it can.
            ret = inflate(&strm, Z_SYNC_FLUSH);
            switch (ret) {
                // A stream that needs a preset dictionary cannot be decoded here, so it is
                // reported as a data error.
                case Z_NEED_DICT:
                    ret = Z_DATA_ERROR;
                    [[fallthrough]];
                case Z_DATA_ERROR:
                case Z_MEM_ERROR:
                case Z_STREAM_ERROR:
                case Z_BUF_ERROR:
                    // Each of these codes ends decoding. zlib's message is printed if it gave one,
                    // the stream is freed and the vector is emptied before the code is returned.
                    if (strm.msg) {
                        WARN_PRINT(strm.msg);
                    }
                    inflateEnd(&strm);
                    p_dst_vect->clear();
                    return ret;
            }
        } while (strm.avail_out > 0 && strm.avail_in > 0 && ret != Z_STREAM_END);
        // out_mark gains what this chunk received, e.g. a 16384-byte chunk with 4000 bytes unused
        // adds 12384.
        out_mark += gzip_chunk - int64_t(strm.avail_out);
        // As in the Brotli branch, the limit is checked once per chunk, and exceeding it empties
        // the vector and returns Z_BUF_ERROR.
        if (p_max_dst_size >= 0 && out_mark > p_max_dst_size) {
            inflateEnd(&strm);
            p_dst_vect->clear();
            return Z_BUF_ERROR;
        }
    } while (ret != Z_STREAM_END);

    if (p_dst_vect->size() > out_mark) {
        p_dst_vect->resize(out_mark);
    }
    inflateEnd(&strm);
    return Z_OK;
}
