/*
 * Rebuilds new content from old content plus a delta record. After checking the five-byte header,
 * it reads the decompressed size declared by the frame and sizes the output to that. It then
 * decodes the frame on a fresh Zstandard context, with the old data set as a raw prefix
 * dictionary. The decoded bytes must fill the output exactly.
 */
#include "core/io/delta_encoding.h"

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

namespace {

// Byte 4 of every delta must equal this value.
constexpr uint8_t DELTA_ENCODING_VERSION = 1;

// ZSTD_getErrorCode maps a size_t result to the library's error enum, which is printed along with
// the library's name for it.
String delta_encoding_zstd_message(const char *p_context, size_t p_code) {
    return String(p_context) + " Zstandard reported error code " + itos(int64_t(ZSTD_getErrorCode(p_code))) + ": \"" +
           String(ZSTD_getErrorName(p_code)) + "\".";
}

} // namespace

Error DeltaEncoding::decode_delta(Span<uint8_t> p_old_data, Span<uint8_t> p_delta, Vector<uint8_t> &r_new_data) {
    // Five bytes is the four-byte magic plus the version byte, so anything shorter has no room for
    // a frame.
    ERR_FAIL_COND_V_MSG(p_delta.size() < 5, ERR_INVALID_DATA,
                        "Failed to decode delta. File size (" + itos(int64_t(p_delta.size())) + ") is too small.");
    ERR_FAIL_COND_V_MSG(std::memcmp(p_delta.ptr(), "ZYDL", 4) != 0, ERR_FILE_CORRUPT,
                        "Failed to decode delta. Header is invalid.");
    const uint8_t version = p_delta[4];
    ERR_FAIL_COND_V_MSG(version != DELTA_ENCODING_VERSION, ERR_FILE_UNRECOGNIZED,
                        "Failed to decode delta. Expected version " + itos(DELTA_ENCODING_VERSION) + " but found " +
                            itos(version) + ".");

    const uint8_t *frame = p_delta.ptr() + 5;
    const size_t frame_size = size_t(p_delta.size()) - 5;
    // The frame header must declare its content size; a frame written without it, or with an
    // unreadable header, is refused.
    const unsigned long long content_size = ZSTD_getFrameContentSize(frame, frame_size);
    if (content_size == ZSTD_CONTENTSIZE_ERROR || content_size == ZSTD_CONTENTSIZE_UNKNOWN) {
        // The frame gives no size: the library names that as an unsupported frame parameter.
        const size_t code = size_t(-ZSTD_error_frameParameter_unsupported);
        ERR_FAIL_V_MSG(FAILED,
                       delta_encoding_zstd_message("Failed to decode delta. Unable to find decompressed size.", code));
    }
    // A frame may claim any size: a claim that cannot be allocated is refused, not trusted.
    ERR_FAIL_COND_V(r_new_data.resize(int64_t(content_size)) != OK, ERR_OUT_OF_MEMORY);

    ZSTD_DCtx *ctx = ZSTD_createDCtx();
    // The prefix is referenced, not copied, so p_old_data must stay valid until the decode below
    // finishes.
    size_t ret = ZSTD_DCtx_refPrefix(ctx, p_old_data.ptr(), size_t(p_old_data.size()));
    if (ZSTD_isError(ret)) {
        ZSTD_freeDCtx(ctx);
        ERR_FAIL_V_MSG(FAILED,
                       delta_encoding_zstd_message("Failed to decode delta. Setting prefix dictionary failed.", ret));
    }
    const size_t zstd_result =
        ZSTD_decompressDCtx(ctx, r_new_data.ptrw(), size_t(r_new_data.size()), frame, frame_size);
    ZSTD_freeDCtx(ctx);
    ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED,
                        delta_encoding_zstd_message("Failed to decode delta. Decompression failed.", zstd_result));
    // A frame that decodes to a size other than the one it declared is treated as corrupt.
    ERR_FAIL_COND_V(zstd_result != (size_t)r_new_data.size(), ERR_FILE_CORRUPT);
    return OK;
}
