// The mesh surface array format: offsets and strides of a format word, packing an array list into
// byte streams, unpacking them again, upgrading the older layout, the dictionary form scripts use,
// meshes from convex geometry and the built-in test resources.

#include "servers/rendering_server.h"

#include "core/math/basis.h"
#include "core/math/math_funcs.h"
#include "core/string/ustring.h"

#include <cstring>

namespace rendering_surface_format {

// The version field as it sits inside a format word. The field's mask is shifted into place, so
// `format & VERSION_FIELD_MASK` can be compared directly with ARRAY_FLAG_FORMAT_CURRENT_VERSION or
// ARRAY_FLAG_FORMAT_VERSION_1 without shifting either side.
constexpr uint64_t VERSION_FIELD_MASK = uint64_t(RenderingServer::ARRAY_FLAG_FORMAT_VERSION_MASK)
                                        << RenderingServer::ARRAY_FLAG_FORMAT_VERSION_SHIFT;
// One bit per array slot, from bit 0 up to bit ARRAY_MAX - 1. When a caller's compression flags
// are masked with the complement of this and of the version field, only the option flags above the
// slot bits are left.
constexpr uint64_t ARRAY_BITS_MASK = (uint64_t(1) << RenderingServer::ARRAY_MAX) - 1;

// Bytes one vertex takes in the attribute stream for each custom format.
constexpr uint32_t custom_element_sizes[RenderingServer::ARRAY_CUSTOM_MAX] = {4, 4, 4, 8, 4, 8, 12, 16};

// Each custom channel owns a field of ARRAY_FORMAT_CUSTOM_BITS bits, starting at
// ARRAY_FORMAT_CUSTOM_BASE. Channel p_channel is shifted down by base + bits * channel and then
// masked. The result indexes custom_element_sizes and also picks the byte path or the float path
// when packing and unpacking.
inline uint32_t custom_format_of(uint64_t p_format, int p_channel) {
    return uint32_t(p_format >> (RenderingServer::ARRAY_FORMAT_CUSTOM_BASE +
                                 RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * p_channel)) &
           RenderingServer::ARRAY_FORMAT_CUSTOM_MASK;
}

// Index width of a surface: 2 bytes for 1 to 65536 vertices, 4 otherwise (0 included).
inline uint32_t index_width(int p_vertex_count) {
    // Works through unsigned wrap-around. A count of 1 becomes 0 and 65536 becomes 65535, so both
    // give 2. A count of 0 wraps to 4294967295, and any negative count wraps to a large value, so
    // both give 4. A count of 65537 gives 65536, which is not below 65536, so it gives 4.
    return uint32_t(p_vertex_count) - 1u < 65536u ? 2 : 4;
}

// Maps [0, 1] onto the full 16-bit range and truncates rather than rounds. For example, 0.5 scales
// to 32767.5 and is stored as 32767. Values at or below zero become 0, and values whose scaled
// form reaches 65535 are clamped to 65535.
inline uint16_t unorm16(float p_value) {
    const float scaled = p_value * 65535.0f;
    if (!(scaled > 0.0f)) { // also a value that is not a number
        return 0;
    }
    return scaled >= 65535.0f ? 65535 : uint16_t(scaled);
}

// The double overload lets 64-bit weight arrays be packed without first narrowing each value to
// float. It clamps and truncates the same way as the float overload.
inline uint16_t unorm16(double p_value) {
    const double scaled = p_value * 65535.0;
    if (!(scaled > 0.0)) {
        return 0;
    }
    return scaled >= 65535.0 ? 65535 : uint16_t(scaled);
}

inline uint8_t unorm8(float p_channel) {
    const double scaled = double(p_channel) * 255.0;
    if (!(scaled > 0.0)) {
        return 0;
    }
    return scaled >= 255.0 ? 255 : uint8_t(scaled);
}

// The exact inverse of the scale: 65535 decodes to 1.0 and 0 to 0.0. A packed 0.5 comes back as
// 32767 / 65535, roughly 0.499992, because encoding truncated it.
inline float unorm16_decode(uint16_t p_value) {
    return float(double(p_value) / 65535.0);
}

// The same as unorm16_decode for 8-bit color channels: 255 gives 1.0, and 127 gives roughly 0.498.
inline float unorm8_decode(uint8_t p_value) {
    return float(double(p_value) / 255.0);
}

// Streams carry no alignment guarantee: every multi-byte value goes through memcpy.
template <typename T>
inline void store(uint8_t *p_dst, T p_value) {
    memcpy(p_dst, &p_value, sizeof(T));
}

template <typename T>
inline T load(const uint8_t *p_src) {
    T value;
    memcpy(&value, p_src, sizeof(T));
    return value;
}

// Packs two values into four bytes as consecutive uint16. Callers pass octahedron encodings, or
// UVs already brought into [0, 1]; anything outside that range is clamped by unorm16.
inline void store_pair(uint8_t *p_dst, const Vector2 &p_encoded) {
    const uint16_t pair[2] = {unorm16(p_encoded.x), unorm16(p_encoded.y)};
    memcpy(p_dst, pair, sizeof(pair));
}

// An uncompressed tangent never stores (0, 65535): it is written as (65535, 65535).
inline void store_tangent(uint8_t *p_dst, const Vector3 &p_tangent, float p_sign) {
    // The octahedron tangent encoding folds the bitangent sign p_sign into the two values
    // themselves, so no separate sign byte is stored.
    const Vector2 encoded = p_tangent.octahedron_tangent_encode(p_sign);
    uint16_t pair[2] = {unorm16(encoded.x), unorm16(encoded.y)};
    if (pair[0] == 0 && pair[1] == 65535) {
        pair[0] = 65535;
    }
    memcpy(p_dst, pair, sizeof(pair));
}

inline Vector2 load_pair(const uint8_t *p_src) {
    // Both values are read in a single 32-bit load. The low 16 bits decode to x and the high 16
    // bits decode to y.
    const uint32_t value = load<uint32_t>(p_src);
    return Vector2(unorm16_decode(uint16_t(value & 0xFFFF)), unorm16_decode(uint16_t(value >> 16)));
}

// The entry of an array list, nil past its end: blend shapes may come with fewer entries.
inline Variant entry(const Array &p_arrays, int p_index) {
    // Going through entry rather than operator[] means a slot past the end of a short blend-shape
    // list is never indexed directly.
    return p_index < p_arrays.size() ? p_arrays[p_index] : Variant();
}

// The angle code of a compressed tangent frame: above one half for a positive bitangent sign.
inline float angle_code(float p_angle, float p_sign) {
    // Folds the angle and the sign into one value. For an angle of pi/2: with a positive sign a =
    // 0.5 gives 0.75, and with a negative sign it gives 0.25; decoding |code * 2 - 1| * pi returns
    // pi/2 in both cases. The bounds survive 16-bit truncation. 0.500008 * 65535 becomes 32768,
    // which decodes to about 0.5000076 and stays above one half. 0.49999 * 65535 becomes 32766,
    // which stays below one half.
    const double a = double(p_angle) / Math::PI;
    if (p_sign < 0.0f) {
        return float(CLAMP((1.0 - a) * 0.5, 0.0, 0.49999));
    }
    return float(CLAMP(a * 0.5 + 0.5, 0.500008, 1.0));
}

// Offsets and element sizes of a format word; shared by the virtual query and the dictionary check.
void compute_offsets(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets,
                     uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size,
                     uint32_t &r_skin_element_size, bool p_report) {
    // All four sizes start at zero; each one then grows by the size of every present array that
    // accumulates into it.
    r_vertex_element_size = 0;
    r_normal_element_size = 0;
    r_attrib_element_size = 0;
    r_skin_element_size = 0;
    // Points at the size being summed. At VERTEX, NORMAL, COLOR and BONES it switches to another
    // accumulator. Every index in between keeps the last one chosen, so the index order decides
    // the stream: tangent sums with normal, UVs and customs sum with color, and weights sum with
    // bones.
    uint32_t *size_accum = nullptr;

    for (int i = 0; i < RenderingServer::ARRAY_MAX; i++) {
        r_offsets[i] = 0;
        if (i == RenderingServer::ARRAY_VERTEX) {
            size_accum = &r_vertex_element_size;
        } else if (i == RenderingServer::ARRAY_NORMAL) {
            size_accum = &r_normal_element_size;
        } else if (i == RenderingServer::ARRAY_COLOR) {
            size_accum = &r_attrib_element_size;
        } else if (i == RenderingServer::ARRAY_BONES) {
            size_accum = &r_skin_element_size;
        }
        // The accumulator is switched before this presence test. As a result, a missing color
        // still sends the UVs that follow it into the attribute size.
        if (!(p_format & (uint64_t(1) << i))) {
            continue;
        }

        uint32_t elem_size = 0;
        switch (i) {
            case RenderingServer::ARRAY_VERTEX:
                // 2D positions are two floats, 8 bytes. Compressed 3D positions are four uint16,
                // also 8 bytes. Uncompressed 3D positions are three floats, 12 bytes.
                elem_size = (p_format & (RenderingServer::ARRAY_FLAG_USE_2D_VERTICES |
                                         RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES))
                                ? 8
                                : 12;
                break;
            case RenderingServer::ARRAY_NORMAL:
                elem_size = 4;
                break;
            case RenderingServer::ARRAY_TANGENT:
                // Under compression the tangent takes no bytes. Its direction and sign travel in
                // the normal slot and in the fourth value of the position.
                elem_size = (p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) ? 0 : 4;
                break;
            case RenderingServer::ARRAY_COLOR:
                elem_size = 4;
                break;
            case RenderingServer::ARRAY_TEX_UV:
            case RenderingServer::ARRAY_TEX_UV2:
                // Compressed UVs are two uint16 (4 bytes) instead of two floats (8 bytes).
                elem_size = (p_format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) ? 4 : 8;
                break;
            case RenderingServer::ARRAY_CUSTOM0:
            case RenderingServer::ARRAY_CUSTOM1:
            case RenderingServer::ARRAY_CUSTOM2:
            case RenderingServer::ARRAY_CUSTOM3:
                elem_size = custom_element_sizes[custom_format_of(p_format, i - RenderingServer::ARRAY_CUSTOM0)];
                break;
            case RenderingServer::ARRAY_BONES:
            case RenderingServer::ARRAY_WEIGHTS:
                // Four or eight uint16 values per vertex, giving 8 or 16 bytes for the bone stream
                // and the weight stream alike.
                elem_size = (p_format & RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;
                break;
            case RenderingServer::ARRAY_INDEX:
                // An index bit with no index count leaves the index entry at 0, so index buffers
                // sized from it come out empty.
                if (p_index_len <= 0) {
                    if (p_report) {
                        ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
                    }
                    break;
                }
                // For the index array the "offset" entry holds the index width in bytes, 2 or 4,
                // not a position. Index data lives in its own buffer.
                r_offsets[i] = index_width(p_vertex_len);
                continue;
        }
        // Reached only when the index count was not positive. Skipping here keeps the index from
        // reading the skin accumulator and adding to it.
        if (i == RenderingServer::ARRAY_INDEX) {
            continue;
        }

        // The offset is the running size before this array, so arrays sit one after another inside
        // each element. Normals and tangents sit after all positions. For example, 3D uncompressed
        // with normal and tangent over 10 vertices: position element 12, normal offset 0 + 120 =
        // 120, tangent offset 4 + 120 = 124, normal element size 8.
        r_offsets[i] = *size_accum;
        if (i == RenderingServer::ARRAY_NORMAL || i == RenderingServer::ARRAY_TANGENT) {
            r_offsets[i] += r_vertex_element_size * uint32_t(p_vertex_len);
        }
        *size_accum += elem_size;
    }
}

// The byte lengths the streams of a current-layout surface need, in 64 bits so that no count wraps.
struct StreamLengths {
    uint64_t vertex = 0;
    uint64_t attribute = 0;
    uint64_t skin = 0;
    uint64_t index = 0;
};

// The vertex stream holds the position block followed by the normal/tangent block, so its
// per-vertex cost is the sum of both sizes. For 10 vertices of 12 + 8 bytes that is 200 bytes.
StreamLengths required_lengths(uint64_t p_format, uint64_t p_vertex_count, uint64_t p_index_count,
                               uint32_t p_vertex_size, uint32_t p_normal_size, uint32_t p_attrib_size,
                               uint32_t p_skin_size) {
    StreamLengths lengths;
    lengths.vertex = (uint64_t(p_vertex_size) + p_normal_size) * p_vertex_count;
    lengths.attribute = uint64_t(p_attrib_size) * p_vertex_count;
    lengths.skin = uint64_t(p_skin_size) * p_vertex_count;
    // Uses the same width rule as index_width, computed on 64-bit counts. For example, 300 indices
    // over 70000 vertices need 4 * 300 = 1200 bytes, and the same 300 indices over 1000 vertices
    // need 600.
    if ((p_format & RenderingServer::ARRAY_FORMAT_INDEX) && p_index_count > 0) {
        lengths.index = uint64_t(p_vertex_count >= 1 && p_vertex_count <= 65536 ? 2 : 4) * p_index_count;
    }
    return lengths;
}

// Sorts keys ascending by the value ordering. A merge sort: it stays within bounds even when the
// ordering is not consistent (numbers that are not numbers compare false both ways).
void sort_keys(LocalVector<Variant> &r_keys) {
    // A bottom-up merge sort. It merges runs of width 1, 2, 4 and so on, until one run covers all
    // n keys. With zero or one key no pass runs.
    const uint32_t n = r_keys.size();
    LocalVector<Variant> scratch;
    scratch.resize(n);
    for (uint32_t width = 1; width < n; width *= 2) {
        for (uint32_t lo = 0; lo < n; lo += 2 * width) {
            const uint32_t mid = MIN(lo + width, n);
            const uint32_t hi = MIN(lo + 2 * width, n);
            uint32_t a = lo, b = mid, out = lo;
            while (a < mid && b < hi) {
                // The right-hand key is taken only when it is strictly less than the left-hand
                // one. Equal keys, and pairs that compare false both ways, keep their input order,
                // which makes the sort stable.
                scratch[out++] = (r_keys[b] < r_keys[a]) ? r_keys[b++] : r_keys[a++];
            }
            while (a < mid) {
                scratch[out++] = r_keys[a++];
            }
            while (b < hi) {
                scratch[out++] = r_keys[b++];
            }
        }
        // Each pass merges from r_keys into scratch, then copies scratch back, so the next pass
        // merges the runs just built.
        for (uint32_t i = 0; i < n; i++) {
            r_keys[i] = scratch[i];
        }
    }
}

} // namespace rendering_surface_format

namespace rsf = rendering_surface_format;

// Offsets and strides.

void RenderingServer::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len,
                                                            uint32_t *r_offsets, uint32_t &r_vertex_element_size,
                                                            uint32_t &r_normal_element_size,
                                                            uint32_t &r_attrib_element_size,
                                                            uint32_t &r_skin_element_size) const {
    // Reporting is on here, so a format with the index bit but no index count prints an error.
    rsf::compute_offsets(p_format, p_vertex_len, p_index_len, r_offsets, r_vertex_element_size, r_normal_element_size,
                         r_attrib_element_size, r_skin_element_size, true);
}

uint32_t RenderingServer::mesh_surface_get_format_offset(BitField<ArrayFormat> p_format, int p_vertex_len,
                                                         int p_array_index) const {
    ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
    // The index bit is cleared and no index count is passed. That keeps the per-array queries from
    // printing the missing-index error, and from depending on an index count they are not given.
    const uint64_t format = uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX);
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
    mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vertex_element_size, normal_element_size,
                                          attrib_element_size, skin_element_size);
    // Only the normal and tangent offsets depend on p_vertex_len, because they start after the
    // whole position block. Every other offset is the same for any vertex count.
    return offsets[p_array_index];
}

uint32_t RenderingServer::mesh_surface_get_format_vertex_stride(BitField<ArrayFormat> p_format,
                                                                int p_vertex_len) const {
    const uint64_t format = uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX);
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
    mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vertex_element_size, normal_element_size,
                                          attrib_element_size, skin_element_size);
    return vertex_element_size;
}

uint32_t RenderingServer::mesh_surface_get_format_normal_tangent_stride(BitField<ArrayFormat> p_format,
                                                                        int p_vertex_len) const {
    const uint64_t format = uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX);
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
    mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vertex_element_size, normal_element_size,
                                          attrib_element_size, skin_element_size);
    return normal_element_size;
}

uint32_t RenderingServer::mesh_surface_get_format_attribute_stride(BitField<ArrayFormat> p_format,
                                                                   int p_vertex_len) const {
    const uint64_t format = uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX);
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
    mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vertex_element_size, normal_element_size,
                                          attrib_element_size, skin_element_size);
    return attrib_element_size;
}

uint32_t RenderingServer::mesh_surface_get_format_skin_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
    const uint64_t format = uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX);
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_element_size, normal_element_size, attrib_element_size, skin_element_size;
    mesh_surface_make_offsets_from_format(format, p_vertex_len, 0, offsets, vertex_element_size, normal_element_size,
                                          attrib_element_size, skin_element_size);
    return skin_element_size;
}

uint32_t RenderingServer::mesh_surface_get_format_index_stride(BitField<ArrayFormat> p_format, int p_vertex_len) const {
    // The index width depends only on the index bit and the vertex count, so there is no need to
    // run the whole offset computation.
    if (!(int64_t(p_format) & ARRAY_FORMAT_INDEX)) {
        return 0;
    }
    return rsf::index_width(p_vertex_len);
}

// Packing.

Error RenderingServer::_surface_set_data(Array p_arrays, uint64_t p_format, uint32_t *p_offsets,
                                         uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride,
                                         uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array,
                                         Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array,
                                         int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len,
                                         AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale) {
    // Writes every array whose bit is set in p_format into byte buffers the caller has already
    // sized from the same offsets and strides. It returns ERR_INVALID_PARAMETER on the first array
    // whose type or length does not match the vertex count. Buffers may be partly written when
    // that happens.
    if (p_arrays.size() < ARRAY_MAX) {
        // Blend shapes may come with fewer entries: the missing ones read as nil, and the caller's
        // array stays as it was.
        p_arrays = p_arrays.duplicate();
        p_arrays.resize(ARRAY_MAX);
    }
    // Raw write pointers into the caller's buffers. Every write below lands at offset + vertex *
    // stride, which stays inside only because the caller sized each buffer from the same strides.
    uint8_t *vw = r_vertex_array.ptrw();
    uint8_t *aw = r_attrib_array.ptrw();
    uint8_t *sw = r_skin_array.ptrw();
    // Stays null when there is no index buffer; the index case fails on it.
    uint8_t *iw = nullptr;
    if (!r_index_array.is_empty()) {
        iw = r_index_array.ptrw();
    }

    const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
    // The highest bone index written. The number of bone boxes is this value plus one.
    int max_bone = 0;

    // Both UV channels share one decision about scaling, so their ranges are gathered before any
    // UV is written.
    if (compressed && (p_format & (ARRAY_FORMAT_TEX_UV | ARRAY_FORMAT_TEX_UV2))) {
        Vector2 uv_min, uv_max, uv2_min, uv2_max;
        for (int which = 0; which < 2; which++) {
            const int ai = which == 0 ? ARRAY_TEX_UV : ARRAY_TEX_UV2;
            if (!(p_format & (uint64_t(1) << ai))) {
                continue;
            }
            const Vector<Vector2> uvs = rsf::entry(p_arrays, ai);
            if (uvs.size() != p_vertex_array_len) {
                continue; // its own step fails on it
            }
            // lo and hi start at the origin, so every range includes 0. uv_min is never positive
            // and uv_max never negative, and a missing channel leaves both at zero.
            Vector2 &lo = which == 0 ? uv_min : uv2_min;
            Vector2 &hi = which == 0 ? uv_max : uv2_max;
            for (const Vector2 &uv : uvs) {
                lo = lo.min(uv);
                hi = hi.max(uv);
            }
        }
        // The largest magnitude per axis, whichever sign it has.
        const Vector2 uv_m = uv_max.abs().max(uv_min.abs());
        const Vector2 uv2_m = uv2_max.abs().max(uv2_min.abs());
        // Scaling is used as soon as any UV falls outside [0, 1]. For UVs spanning -1 to 3 on x, m
        // is 3 and the x scale is 6. Encoding v / 6 + 0.5 then maps 3 to 1.0 and -1 to about
        // 0.333.
        if (uv_min.x < 0 || uv_min.y < 0 || uv2_min.x < 0 || uv2_min.y < 0 || uv_m.x > 1.0f || uv_m.y > 1.0f ||
            uv2_m.x > 1.0f || uv2_m.y > 1.0f) {
            r_uv_scale = Vector4(uv_m.x * 2.0f, uv_m.y * 2.0f, uv2_m.x * 2.0f, uv2_m.y * 2.0f);
        } else {
            // A zero scale means the compressed UVs are stored as they are, which is only possible
            // because every one of them lies in [0, 1].
            r_uv_scale = Vector4();
        }
    }

    for (int ai = 0; ai < ARRAY_MAX; ai++) {
        if (!(p_format & (uint64_t(1) << ai))) {
            continue;
        }

        switch (ai) {
            case ARRAY_VERTEX: {
                if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
                    const Vector<Vector2> array = rsf::entry(p_arrays, ai);
                    ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                    const Vector2 *src = array.ptr();
                    // The 2D box starts at the first point and is widened by min_extent_2d, then
                    // grows to cover every other point. It is written out with zero depth.
                    Vector2 lo, hi;
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        const float vector[2] = {src[i].x, src[i].y};
                        memcpy(&vw[p_offsets[ai] + size_t(i) * p_vertex_stride], vector, sizeof(vector));
                        if (i == 0) {
                            lo = src[i];
                            hi = src[i] + min_extent_2d;
                        } else {
                            lo = lo.min(src[i]);
                            hi = hi.max(src[i]);
                        }
                    }
                    const Vector2 size = hi - lo;
                    r_aabb = AABB(Vector3(lo.x, lo.y, 0), Vector3(size.x, size.y, 0));
                } else {
                    const Vector<Vector3> array = rsf::entry(p_arrays, ai);
                    ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                    const Vector3 *src = array.ptr();

                    Vector3 lo, hi;
                    // Bounds are found before any position is written, because the compressed
                    // paths express each position as a fraction of this box.
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        if (i == 0) {
                            lo = src[i];
                            hi = src[i];
                        } else {
                            lo = lo.min(src[i]);
                            hi = hi.max(src[i]);
                        }
                    }
                    // Each axis of the box is at least min_extent_3d. The compressed paths divide
                    // by this size, and unpacking multiplies by the same box to undo it.
                    AABB aabb(lo, (hi - lo).max(min_extent_3d));
                    r_aabb = aabb;

                    if (!compressed) {
                        for (int i = 0; i < p_vertex_array_len; i++) {
                            const float vector[3] = {src[i].x, src[i].y, src[i].z};
                            memcpy(&vw[p_offsets[ai] + size_t(i) * p_vertex_stride], vector, sizeof(vector));
                        }
                    } else if (!(p_format & ARRAY_FORMAT_NORMAL)) {
                        for (int i = 0; i < p_vertex_array_len; i++) {
                            const Vector3 pos = (src[i] - aabb.position) / aabb.size;
                            const uint16_t vector[4] = {rsf::unorm16(pos.x), rsf::unorm16(pos.y), rsf::unorm16(pos.z),
                                                        0};
                            memcpy(&vw[p_offsets[ai] + size_t(i) * p_vertex_stride], vector, sizeof(vector));
                        }
                    } else {
                        // The whole tangent frame becomes one rotation: its axis goes into the normal
                        // slot and its angle, with the bitangent sign, into the position's fourth value.
                        ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() !=
                                            Variant::PACKED_VECTOR3_ARRAY,
                                        ERR_INVALID_PARAMETER);
                        // Indexing ARRAY_NORMAL directly stays within the list because a short
                        // list was padded to ARRAY_MAX on entry.
                        const Vector<Vector3> normal_array = p_arrays[ARRAY_NORMAL];
                        ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                        const Variant tangent_entry = rsf::entry(p_arrays, ARRAY_TANGENT);
                        const Variant::Type tangent_type = tangent_entry.get_type();
                        ERR_FAIL_COND_V(tangent_type != Variant::PACKED_FLOAT32_ARRAY &&
                                            tangent_type != Variant::PACKED_FLOAT64_ARRAY &&
                                            tangent_type != Variant::NIL,
                                        ERR_INVALID_PARAMETER);
                        const Vector<float> tangent_array = tangent_entry; // 64-bit tangents go to single precision
                        // Given tangents must be four floats per vertex: direction x, y, z, then
                        // the bitangent sign.
                        if (tangent_type != Variant::NIL) {
                            ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
                        }
                        const Vector3 *normal_src = normal_array.ptr();
                        const float *tangent_src = tangent_array.ptr();

                        for (int i = 0; i < p_vertex_array_len; i++) {
                            const Vector3 n = normal_src[i];
                            const Vector3 normal = n.normalized();
                            Vector3 tangent;
                            float sign = 1.0f;
                            if (tangent_type == Variant::NIL) {
                                // Without tangents, one is built by crossing a permutation of the
                                // normal's components with the unit normal, and the sign stays +1.
                                tangent = Vector3(n.z, -n.x, n.y).cross(normal).normalized();
                            } else {
                                tangent =
                                    Vector3(tangent_src[i * 4 + 0], tangent_src[i * 4 + 1], tangent_src[i * 4 + 2])
                                        .normalized();
                                sign = tangent_src[i * 4 + 3];
                            }
                            // The frame's rows are tangent, bitangent and normal, with the
                            // bitangent taken as normal × tangent. The sign is not applied to the
                            // rows; it only chooses the side of one half in angle_code.
                            const Vector3 bitangent = normal.cross(tangent).normalized();
                            const Basis frame(tangent.x, tangent.y, tangent.z, bitangent.x, bitangent.y, bitangent.z,
                                              normal.x, normal.y, normal.z);
                            Vector3 axis;
                            real_t angle = 0;
                            frame.get_axis_angle(axis, angle);
                            // The unit rotation axis is octahedron-encoded into the 4-byte normal
                            // slot, at the normal offset with the normal stride.
                            rsf::store_pair(&vw[p_offsets[ARRAY_NORMAL] + size_t(i) * p_normal_stride],
                                            axis.octahedron_encode());

                            // Each coordinate becomes its fraction of the box, from 0 to 1. A
                            // point at the box's far corner encodes as 65535 on every axis.
                            const Vector3 pos = (src[i] - aabb.position) / aabb.size;
                            const uint16_t vector[4] = {rsf::unorm16(pos.x), rsf::unorm16(pos.y), rsf::unorm16(pos.z),
                                                        rsf::unorm16(rsf::angle_code(angle, sign))};
                            memcpy(&vw[p_offsets[ai] + size_t(i) * p_vertex_stride], vector, sizeof(vector));
                        }
                    }
                }
            } break;
            case ARRAY_NORMAL: {
                // Compressed normals were written in the vertex case together with the positions.
                if (compressed) {
                    break; // written with the positions
                }
                // Uncompressed normals are normalized, octahedron-encoded to two unorm16 values,
                // and placed at the normal offset inside the normal/tangent block. When a tangent
                // is present the stride is 8 bytes, so normal and tangent alternate.
                ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
                const Vector<Vector3> array = p_arrays[ai];
                ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                const Vector3 *src = array.ptr();
                for (int i = 0; i < p_vertex_array_len; i++) {
                    rsf::store_pair(&vw[p_offsets[ai] + size_t(i) * p_normal_stride],
                                    src[i].normalized().octahedron_encode());
                }
            } break;
            case ARRAY_TANGENT: {
                if (compressed) {
                    break; // carried by the normal slot and the positions
                }
                const Variant tangent_entry = rsf::entry(p_arrays, ai);
                const Variant::Type type = tangent_entry.get_type();
                ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY &&
                                    type != Variant::NIL,
                                ERR_INVALID_PARAMETER);
                // 32-bit tangents are read as they are; 64-bit ones in the next branch are
                // narrowed to float before encoding.
                if (type == Variant::PACKED_FLOAT32_ARRAY) {
                    const Vector<float> array = tangent_entry;
                    ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
                    const float *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        rsf::store_tangent(&vw[p_offsets[ai] + size_t(i) * p_normal_stride],
                                           Vector3(src[i * 4 + 0], src[i * 4 + 1], src[i * 4 + 2]), src[i * 4 + 3]);
                    }
                } else if (type == Variant::PACKED_FLOAT64_ARRAY) {
                    const Vector<double> array = tangent_entry;
                    ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
                    const double *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        rsf::store_tangent(&vw[p_offsets[ai] + size_t(i) * p_normal_stride],
                                           Vector3(float(src[i * 4 + 0]), float(src[i * 4 + 1]), float(src[i * 4 + 2])),
                                           float(src[i * 4 + 3]));
                    }
                } else {
                    // No tangents: one is made perpendicular to each normal.
                    ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY,
                                    ERR_INVALID_PARAMETER);
                    const Vector<Vector3> normal_array = p_arrays[ARRAY_NORMAL];
                    ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                    const Vector3 *normal_src = normal_array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        const Vector3 n = normal_src[i];
                        // The same construction as the compressed path uses, stored with a
                        // positive sign.
                        const Vector3 tangent = Vector3(n.z, -n.x, n.y).cross(n.normalized()).normalized();
                        rsf::store_tangent(&vw[p_offsets[ai] + size_t(i) * p_normal_stride], tangent, 1.0f);
                    }
                }
            } break;
            case ARRAY_COLOR: {
                // Colors go to the attribute stream as four unorm8 bytes, r, g, b, a, with each
                // channel clamped to [0, 1].
                ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_COLOR_ARRAY, ERR_INVALID_PARAMETER);
                const Vector<Color> array = p_arrays[ai];
                ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                const Color *src = array.ptr();
                for (int i = 0; i < p_vertex_array_len; i++) {
                    const uint8_t color8[4] = {rsf::unorm8(src[i].r), rsf::unorm8(src[i].g), rsf::unorm8(src[i].b),
                                               rsf::unorm8(src[i].a)};
                    memcpy(&aw[p_offsets[ai] + size_t(i) * p_attrib_stride], color8, sizeof(color8));
                }
            } break;
            case ARRAY_TEX_UV:
            case ARRAY_TEX_UV2: {
                // Vector3 arrays are accepted here as well as Vector2 arrays. The test cube hands
                // its UVs over as a Vector3 array.
                ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY &&
                                    p_arrays[ai].get_type() != Variant::PACKED_VECTOR2_ARRAY,
                                ERR_INVALID_PARAMETER);
                const Vector<Vector2> array = p_arrays[ai];
                ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
                const Vector2 *src = array.ptr();
                if (!compressed) {
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        const float uv[2] = {src[i].x, src[i].y};
                        memcpy(&aw[p_offsets[ai] + size_t(i) * p_attrib_stride], uv, sizeof(uv));
                    }
                } else {
                    // Uses the range decision made before the loop. With a scale of (6, 6), u = 3
                    // is stored as 3 / 6 + 0.5 = 1.0, and unpacking computes (1.0 - 0.5) * 6 = 3.
                    const bool scaled = !r_uv_scale.is_zero_approx();
                    const Vector2 scale =
                        ai == ARRAY_TEX_UV ? Vector2(r_uv_scale.x, r_uv_scale.y) : Vector2(r_uv_scale.z, r_uv_scale.w);
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        Vector2 v = src[i];
                        if (scaled) {
                            v = Vector2(v.x / scale.x + 0.5f, v.y / scale.y + 0.5f);
                        }
                        // When unscaled, every UV was found inside [0, 1], so clamping in unorm16
                        // does not change it.
                        rsf::store_pair(&aw[p_offsets[ai] + size_t(i) * p_attrib_stride], v);
                    }
                }
            } break;
            case ARRAY_CUSTOM0:
            case ARRAY_CUSTOM1:
            case ARRAY_CUSTOM2:
            case ARRAY_CUSTOM3: {
                // Custom formats up to ARRAY_CUSTOM_RGBA_HALF arrive as raw bytes and are copied
                // unchanged. Higher formats arrive as floats.
                const uint32_t type = rsf::custom_format_of(p_format, ai - ARRAY_CUSTOM0);
                if (type <= ARRAY_CUSTOM_RGBA_HALF) {
                    ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
                    const Vector<uint8_t> array = p_arrays[ai];
                    // Byte formats take 4 bytes per vertex, except ARRAY_CUSTOM_RGBA_HALF, which
                    // takes 8. These sizes match the table the offsets were computed from.
                    const int s = type == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
                    if (s == 4) {
                        ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
                    } else {
                        ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 8, ERR_INVALID_PARAMETER);
                    }
                    const uint8_t *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        memcpy(&aw[p_offsets[ai] + size_t(i) * p_attrib_stride], &src[size_t(i) * s], s);
                    }
                } else {
                    ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
                    const Vector<float> array = p_arrays[ai];
                    // Float formats count one float each from ARRAY_CUSTOM_R_FLOAT on, so the
                    // fourth float format carries 4 floats, which is 16 bytes per vertex.
                    const int s = int(type) - ARRAY_CUSTOM_R_FLOAT + 1;
                    ERR_FAIL_COND_V(array.size() != p_vertex_array_len * s, ERR_INVALID_PARAMETER);
                    const float *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        memcpy(&aw[p_offsets[ai] + size_t(i) * p_attrib_stride], &src[size_t(i) * s],
                               sizeof(float) * s);
                    }
                }
            } break;
            case ARRAY_BONES: {
                // Int32 or float32 arrays are accepted here, and either one is read as int32
                // values.
                ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY &&
                                    p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY,
                                ERR_INVALID_PARAMETER);
                const Vector<int32_t> array = p_arrays[ai];
                ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
                const int32_t *src = array.ptr();
                for (int i = 0; i < p_vertex_array_len; i++) {
                    uint16_t data[8];
                    for (int j = 0; j < bone_count; j++) {
                        // Each bone index is narrowed to uint16. The largest stored value sets
                        // max_bone.
                        data[j] = uint16_t(src[i * bone_count + j]);
                        max_bone = MAX(int(data[j]), max_bone);
                    }
                    // Writes 8 or 16 bytes, matching the bone element size chosen from
                    // ARRAY_FLAG_USE_8_BONE_WEIGHTS.
                    memcpy(&sw[p_offsets[ai] + size_t(i) * p_skin_stride], data, 2 * bone_count);
                }
            } break;
            case ARRAY_WEIGHTS: {
                const Variant::Type type = p_arrays[ai].get_type();
                ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY,
                                ERR_INVALID_PARAMETER);
                uint16_t data[8];
                if (type == Variant::PACKED_FLOAT32_ARRAY) {
                    const Vector<float> array = p_arrays[ai];
                    ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
                    const float *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        for (int j = 0; j < bone_count; j++) {
                            // Weights become unorm16 fractions, so values outside [0, 1] are
                            // clamped.
                            data[j] = rsf::unorm16(src[i * bone_count + j]);
                        }
                        memcpy(&sw[p_offsets[ai] + size_t(i) * p_skin_stride], data, 2 * bone_count);
                    }
                } else {
                    const Vector<double> array = p_arrays[ai];
                    ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
                    const double *src = array.ptr();
                    for (int i = 0; i < p_vertex_array_len; i++) {
                        for (int j = 0; j < bone_count; j++) {
                            data[j] = rsf::unorm16(src[i * bone_count + j]);
                        }
                        memcpy(&sw[p_offsets[ai] + size_t(i) * p_skin_stride], data, 2 * bone_count);
                    }
                }
            } break;
            case ARRAY_INDEX: {
                // An index bit needs both a real buffer and a positive count. Both come from the
                // main surface call; blend shapes pass neither.
                ERR_FAIL_NULL_V(iw, ERR_INVALID_DATA);
                ERR_FAIL_COND_V(p_index_array_len <= 0, ERR_INVALID_DATA);
                ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY, ERR_INVALID_PARAMETER);
                const Vector<int32_t> indices = p_arrays[ai];
                ERR_FAIL_COND_V(indices.is_empty(), ERR_INVALID_PARAMETER);
                ERR_FAIL_COND_V(indices.size() != p_index_array_len, ERR_INVALID_PARAMETER);
                const int32_t *src = indices.ptr();
                // The same width rule that sized the buffer in compute_offsets: 2-byte indices are
                // narrowed one by one, while 4-byte indices are int32 values copied directly.
                if (rsf::index_width(p_vertex_array_len) == 2) {
                    for (int i = 0; i < p_index_array_len; i++) {
                        rsf::store<uint16_t>(&iw[size_t(i) * 2], uint16_t(src[i]));
                    }
                } else {
                    memcpy(iw, src, size_t(p_index_array_len) * 4);
                }
            } break;
        }
    }

    if (p_format & ARRAY_FORMAT_BONES) {
        // Each bone's box encloses the positions it moves with a non-zero weight.
        const int total_bones = max_bone + 1;
        // An empty input list means no box exists yet. Blend-shape formats carry no bone bit, so
        // this block runs only for the main surface.
        const bool first = r_bone_aabb.is_empty();
        r_bone_aabb.resize(total_bones);
        if (first) {
            for (AABB &box : r_bone_aabb) {
                box = AABB(Vector3(), Vector3(-1, -1, -1)); // no vertex uses this bone yet
            }
        }

        // Bones and weights are read again from the arrays. Boxes are built only when the counts
        // agree with bone_count entries per vertex; otherwise every box keeps its marker.
        const Vector<Vector3> vertices = rsf::entry(p_arrays, ARRAY_VERTEX);
        const Vector<int32_t> bones = rsf::entry(p_arrays, ARRAY_BONES);
        const Vector<float> weights = rsf::entry(p_arrays, ARRAY_WEIGHTS);
        bool any_valid = false;
        if (vertices.size() && bones.size() == vertices.size() * bone_count && weights.size() == bones.size()) {
            const int vs = vertices.size();
            const Vector3 *rv = vertices.ptr();
            const int32_t *rb = bones.ptr();
            const float *rw = weights.ptr();
            AABB *bptr = r_bone_aabb.ptrw();
            for (int i = 0; i < vs; i++) {
                const Vector3 v = rv[i];
                for (int j = 0; j < bone_count; j++) {
                    const int idx = rb[i * bone_count + j];
                    const float w = rw[i * bone_count + j];
                    // A zero weight means the bone does not move this vertex, so the vertex is
                    // left out of that bone's box.
                    if (w == 0) {
                        continue;
                    }
                    ERR_FAIL_INDEX_V(idx, total_bones, ERR_INVALID_DATA);
                    // A negative width is the "unused" marker set above. The first vertex replaces
                    // it with a box of min_extent_3d at that vertex; later vertices widen the box.
                    if (bptr[idx].size.x < 0) {
                        bptr[idx] = AABB(v, min_extent_3d);
                        any_valid = true;
                    } else {
                        const Vector3 lo = bptr[idx].position.min(v);
                        const Vector3 hi = bptr[idx].get_end().max(v);
                        bptr[idx] = AABB(lo, hi - lo);
                    }
                }
            }
        }
        // If no vertex got a box, a newly made list is dropped entirely, so the surface carries no
        // bone boxes at all.
        if (!any_valid && first) {
            r_bone_aabb.clear();
        }
    }
    return OK;
}

Error RenderingServer::mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive,
                                                            const Array &p_arrays, const Array &p_blend_shapes,
                                                            const Dictionary &p_lods, uint64_t p_compress_format) {
    // Builds a SurfaceData from an array list. It derives the format from the non-nil slots and
    // the caller's flags, packs the main arrays and then each blend shape into fresh buffers, and
    // converts LOD index lists to the surface's index width. r_surface_data is written only when
    // every step succeeds.
    ERR_FAIL_INDEX_V(p_primitive, RenderingServer::PRIMITIVE_MAX, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);

    uint64_t format = 0;
    int array_len = 0;
    int index_array_len = 0;

    // Each non-nil slot sets its own bit. The slot's length and type decide the extra flags below.
    for (int i = 0; i < p_arrays.size(); i++) {
        if (p_arrays[i].get_type() == Variant::NIL) {
            continue;
        }
        format |= uint64_t(1) << i;

        if (i == RenderingServer::ARRAY_VERTEX) {
            switch (p_arrays[i].get_type()) {
                // A Vector2 position array forces ARRAY_FLAG_USE_2D_VERTICES, whatever flags the
                // caller passed.
                case Variant::PACKED_VECTOR2_ARRAY: {
                    array_len = PackedVector2Array(p_arrays[i]).size();
                    format |= ARRAY_FLAG_USE_2D_VERTICES;
                } break;
                case Variant::PACKED_VECTOR3_ARRAY: {
                    // A Vector3 array together with a requested 2D flag is contradictory and is
                    // refused.
                    ERR_FAIL_COND_V(p_compress_format & ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER);
                    array_len = PackedVector3Array(p_arrays[i]).size();
                } break;
                default: {
                    ERR_FAIL_V_MSG(ERR_INVALID_DATA,
                                   "Vertex array must be a PackedVector2Array or PackedVector3Array.");
                } break;
            }
            // A present but empty position array is refused. A missing one is handled further down
            // by the empty-vertex flag.
            ERR_FAIL_COND_V(array_len == 0, ERR_INVALID_DATA);
        } else if (i == RenderingServer::ARRAY_NORMAL) {
            if (p_arrays[RenderingServer::ARRAY_TANGENT].get_type() == Variant::NIL) {
                // Tangents are made from the normals when none are given.
                format |= RenderingServer::ARRAY_FORMAT_TANGENT;
            }
        } else if (i == RenderingServer::ARRAY_BONES) {
            // Only Int32 bone arrays pass here, even though packing itself would also take
            // Float32.
            switch (p_arrays[i].get_type()) {
                case Variant::PACKED_INT32_ARRAY: {
                    const Vector<Vector3> vertices = p_arrays[RenderingServer::ARRAY_VERTEX];
                    const Vector<int32_t> bones = p_arrays[i];
                    // Eight bones per vertex are chosen when there are exactly eight entries per
                    // vertex. For 100 vertices, 800 entries give 8; 400 entries give 50 instead,
                    // which is not 100, so 4 stays.
                    if (vertices.size() == bones.size() / 8) {
                        format |= RenderingServer::ARRAY_FLAG_USE_8_BONE_WEIGHTS;
                    }
                } break;
                default: {
                    ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Bones array must be a PackedInt32Array.");
                } break;
            }
        } else if (i == RenderingServer::ARRAY_INDEX) {
            // The index count sizes the index buffer and decides whether LODs are read at all.
            index_array_len = PackedInt32Array(p_arrays[i]).size();
        }
    }

    // Every blend shape must fill exactly the same vertex, normal and tangent slots as the main
    // arrays.
    for (int i = 0; i < p_blend_shapes.size(); i++) {
        const Array arrays = p_blend_shapes[i];
        uint64_t bsformat = 0;
        for (int j = 0; j < arrays.size(); j++) {
            if (arrays[j].get_type() != Variant::NIL) {
                // An entry past the array list's slots can never match the main format.
                bsformat |= j < RenderingServer::ARRAY_MAX ? uint64_t(1) << j : uint64_t(1) << ARRAY_MAX;
            }
        }
        // The same rule as for the main arrays: normals imply a tangent, so the two formats
        // compare equal.
        if (bsformat & RenderingServer::ARRAY_FORMAT_NORMAL) {
            bsformat |= RenderingServer::ARRAY_FORMAT_TANGENT;
        }
        ERR_FAIL_COND_V_MSG(bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK),
                            ERR_INVALID_PARAMETER,
                            "Blend shape format must match the main array format for Vertex, Normal and Tangent "
                            "arrays.");
    }

    // Only option flags are taken from the caller. Slot bits and any version in p_compress_format
    // are ignored, and the version is then set to current on the next line.
    format |= p_compress_format & ~(rsf::ARRAY_BITS_MASK | rsf::VERSION_FIELD_MASK);
    format = (format & ~rsf::VERSION_FIELD_MASK) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;

    uint32_t offsets[RenderingServer::ARRAY_MAX];
    uint32_t vertex_element_size;
    uint32_t normal_element_size;
    uint32_t attrib_element_size;
    uint32_t skin_element_size;
    // The real index count is passed here, so the index "offset" entry holds the 2- or 4-byte
    // width used to size the index buffer.
    mesh_surface_make_offsets_from_format(format, array_len, index_array_len, offsets, vertex_element_size,
                                          normal_element_size, attrib_element_size, skin_element_size);

    if (!(format & RenderingServer::ARRAY_FORMAT_VERTEX) &&
        !(format & RenderingServer::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY)) {
        ERR_PRINT("Mesh created without vertex array. This mesh will not be visible with the default shader. If "
                  "using an empty vertex array is intentional, create the mesh with the "
                  "ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
        // The flag is added after the offsets were computed, so it does not change any size.
        format |= RenderingServer::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY;
    }

    // Compressed normals and tangents are written by the position case into the position element
    // and the normal slot. That needs both the position array and a normal array to read from.
    if ((format & RenderingServer::ARRAY_FLAG_COMPRESS_ATTRIBUTES) &&
        (format & (RenderingServer::ARRAY_FORMAT_NORMAL | RenderingServer::ARRAY_FORMAT_TANGENT))) {
        ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_VERTEX), ERR_INVALID_PARAMETER,
                            "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or "
                            "tangents without vertex array.");
        ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_NORMAL), ERR_INVALID_PARAMETER,
                            "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without "
                            "normal array.");
    }

    // Each buffer is element size times vertex count. For example, 10 compressed positions with
    // normals take (8 + 4) * 10 = 120 bytes.
    Vector<uint8_t> vertex_array;
    vertex_array.resize(int64_t(vertex_element_size + normal_element_size) * array_len);
    Vector<uint8_t> attrib_array;
    attrib_array.resize(int64_t(attrib_element_size) * array_len);
    Vector<uint8_t> skin_array;
    skin_array.resize(int64_t(skin_element_size) * array_len);
    Vector<uint8_t> index_array;
    // The index buffer is width times count. With no index bit or no indices this is 0 bytes, and
    // packing leaves it untouched.
    index_array.resize(int64_t(offsets[RenderingServer::ARRAY_INDEX]) * index_array_len);

    if ((format & ARRAY_FLAG_USE_2D_VERTICES) && (format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && normal_element_size) {
        // 2D positions skip the compressed tangent frame, so nothing else writes the normal block.
        memset(vertex_array.ptrw() + size_t(vertex_element_size) * array_len, 0,
               size_t(normal_element_size) * array_len);
    }

    AABB aabb;
    Vector<AABB> bone_aabb;
    Vector4 uv_scale;

    Error err = _surface_set_data(p_arrays, format, offsets, vertex_element_size, normal_element_size,
                                  attrib_element_size, skin_element_size, vertex_array, attrib_array, skin_array,
                                  array_len, index_array, index_array_len, aabb, bone_aabb, uv_scale);
    ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Invalid array format for surface.");

    // Blend shapes are packed one at a time with the format limited to the blend-shape bits, into
    // vertex-stream-sized blocks. These have no attribute, skin or index parts.
    Vector<uint8_t> blend_shape_data;
    if (p_blend_shapes.size()) {
        const uint64_t bs_format = format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
        uint32_t bs_offsets[RenderingServer::ARRAY_MAX];
        uint32_t bs_vertex_element_size;
        uint32_t bs_normal_element_size;
        uint32_t bs_attrib_element_size;
        uint32_t bs_skin_element_size;
        mesh_surface_make_offsets_from_format(bs_format, array_len, 0, bs_offsets, bs_vertex_element_size,
                                              bs_normal_element_size, bs_attrib_element_size, bs_skin_element_size);
        for (int i = 0; i < p_blend_shapes.size(); i++) {
            Vector<uint8_t> vertex_array_shape;
            vertex_array_shape.resize(int64_t(bs_vertex_element_size + bs_normal_element_size) * array_len);
            Vector<uint8_t> noindex;
            Vector<uint8_t> noattrib;
            Vector<uint8_t> noskin;
            AABB laabb;
            Vector4 bs_uv_scale;
            // Zero attribute and skin strides, and an index count of 0, are passed because the
            // masked format has none of those arrays.
            Error err2 = _surface_set_data(p_blend_shapes[i], bs_format, bs_offsets, bs_vertex_element_size,
                                           bs_normal_element_size, 0, 0, vertex_array_shape, noattrib, noskin,
                                           array_len, noindex, 0, laabb, bone_aabb, bs_uv_scale);
            // The surface box grows to cover every shape's positions, so the bounds hold for any
            // blend.
            aabb.merge_with(laabb);
            ERR_FAIL_COND_V_MSG(err2 != OK, ERR_INVALID_DATA, "Invalid blend shape array format for surface.");
            // Blocks are appended in order. Readers split them again by the block size and count
            // them against the mesh's blend shape count.
            blend_shape_data.append_array(vertex_array_shape);
        }
    }

    Vector<SurfaceData::LOD> lods;
    // LODs are only read for indexed surfaces. Their keys are edge lengths, which are sorted
    // ascending before conversion.
    if (index_array_len) {
        LocalVector<Variant> keys = p_lods.get_key_list();
        rsf::sort_keys(keys);
        for (const Variant &key : keys) {
            // Keys that are zero or negative, and empty index lists, are skipped with an error
            // rather than failing the whole surface.
            const float distance = key;
            ERR_CONTINUE(distance <= 0.0);
            const Vector<int32_t> indices = p_lods[key];
            ERR_CONTINUE(indices.is_empty());
            const uint32_t index_count = indices.size();
            ERR_CONTINUE(index_count >= (uint32_t)index_array_len); // a level has fewer indices than the surface

            SurfaceData::LOD lod;
            lod.edge_length = distance;
            const int32_t *src = indices.ptr();
            // More than 65536 vertices give 4-byte indices and otherwise 2-byte ones.
            // mesh_surface_get_lods reads them back using the same test.
            if (array_len > 65536) {
                lod.index_data.resize(int64_t(index_count) * 4);
                memcpy(lod.index_data.ptrw(), src, size_t(index_count) * 4);
            } else {
                lod.index_data.resize(int64_t(index_count) * 2);
                uint8_t *w = lod.index_data.ptrw();
                for (uint32_t j = 0; j < index_count; j++) {
                    rsf::store<uint16_t>(&w[j * 2], uint16_t(src[j]));
                }
            }
            lods.push_back(lod);
        }
    }

    // The output is written only here, after all validation, so a failed call leaves the caller's
    // record untouched.
    SurfaceData &surface_data = *r_surface_data;
    surface_data.primitive = p_primitive;
    surface_data.format = format;
    surface_data.vertex_data = vertex_array;
    surface_data.attribute_data = attrib_array;
    surface_data.skin_data = skin_array;
    surface_data.vertex_count = array_len;
    surface_data.index_data = index_array;
    surface_data.index_count = index_array_len;
    surface_data.aabb = aabb;
    surface_data.lods = lods;
    surface_data.bone_aabbs = bone_aabb;
    surface_data.blend_shape_data = blend_shape_data;
    surface_data.uv_scale = uv_scale;
    return OK;
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays,
                                                   const Array &p_blend_shapes, const Dictionary &p_lods,
                                                   BitField<ArrayFormat> p_compress_format) {
    SurfaceData sd;
    const Error err = mesh_create_surface_data_from_arrays(&sd, p_primitive, p_arrays, p_blend_shapes, p_lods,
                                                           uint64_t(int64_t(p_compress_format)));
    // Errors have already been reported by the call above, and no surface is added.
    if (err != OK) {
        return;
    }
    mesh_add_surface(p_mesh, sd);
}

// Unpacking.

Array RenderingServer::_get_array_from_surface(uint64_t p_format, Vector<uint8_t> p_vertex_data,
                                               Vector<uint8_t> p_attrib_data, Vector<uint8_t> p_skin_data,
                                               int p_vertex_len, Vector<uint8_t> p_index_data, int p_index_len,
                                               const AABB &p_aabb, const Vector4 &p_uv_scale) const {
    // The reverse of packing. It computes the offsets for p_format, checks that every stream is
    // long enough, then decodes each present array into the matching typed array of an ARRAY_MAX
    // list. Slots whose bit is clear stay nil.
    uint32_t offsets[ARRAY_MAX];
    uint32_t vertex_elem_size;
    uint32_t normal_elem_size;
    uint32_t attrib_elem_size;
    uint32_t skin_elem_size;
    mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, offsets, vertex_elem_size,
                                          normal_elem_size, attrib_elem_size, skin_elem_size);

    // Packed surfaces also come from files and scripts: every stream must hold what the format and
    // the counts say before a byte of it is read.
    ERR_FAIL_COND_V_MSG(p_vertex_len < 0, Array(), "Invalid surface: negative vertex count.");
    // Negative index counts count as no indices when the index length is computed.
    const rsf::StreamLengths needed =
        rsf::required_lengths(p_format, uint64_t(p_vertex_len), p_index_len > 0 ? uint64_t(p_index_len) : 0,
                              vertex_elem_size, normal_elem_size, attrib_elem_size, skin_elem_size);
    ERR_FAIL_COND_V_MSG(uint64_t(p_vertex_data.size()) < needed.vertex, Array(),
                        "Invalid surface: the vertex stream holds " + itos(p_vertex_data.size()) +
                            " bytes, its format and vertex count need " + itos(int64_t(needed.vertex)) + ".");
    ERR_FAIL_COND_V_MSG(uint64_t(p_attrib_data.size()) < needed.attribute, Array(),
                        "Invalid surface: the attribute stream holds " + itos(p_attrib_data.size()) +
                            " bytes, its format and vertex count need " + itos(int64_t(needed.attribute)) + ".");
    ERR_FAIL_COND_V_MSG(uint64_t(p_skin_data.size()) < needed.skin, Array(),
                        "Invalid surface: the skin stream holds " + itos(p_skin_data.size()) +
                            " bytes, its format and vertex count need " + itos(int64_t(needed.skin)) + ".");
    ERR_FAIL_COND_V_MSG(uint64_t(p_index_data.size()) < needed.index, Array(),
                        "Invalid surface: the index buffer holds " + itos(p_index_data.size()) +
                            " bytes, its index count needs " + itos(int64_t(needed.index)) + ".");

    // The list is sized to ARRAY_MAX up front, so absent arrays read as nil in their slots.
    Array ret;
    ret.resize(ARRAY_MAX);

    const uint8_t *r = p_vertex_data.ptr();
    const uint8_t *ar = p_attrib_data.ptr();
    const uint8_t *sr = p_skin_data.ptr();
    const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;
    const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;

    for (int i = 0; i < ARRAY_MAX; i++) {
        if (!(p_format & (uint64_t(1) << i))) {
            continue;
        }

        switch (i) {
            case ARRAY_VERTEX: {
                // 2D positions are two raw floats per element.
                if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
                    Vector<Vector2> arr_2d;
                    arr_2d.resize(p_vertex_len);
                    Vector2 *w = arr_2d.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        float v[2];
                        memcpy(v, &r[offsets[i] + size_t(j) * vertex_elem_size], sizeof(v));
                        w[j] = Vector2(v[0], v[1]);
                    }
                    ret[i] = arr_2d;
                } else if (!compressed) {
                    Vector<Vector3> arr_3d;
                    arr_3d.resize(p_vertex_len);
                    Vector3 *w = arr_3d.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        float v[3];
                        memcpy(v, &r[offsets[i] + size_t(j) * vertex_elem_size], sizeof(v));
                        w[j] = Vector3(v[0], v[1], v[2]);
                    }
                    ret[i] = arr_3d;
                } else if (!(p_format & ARRAY_FORMAT_NORMAL)) {
                    Vector<Vector3> arr_3d;
                    arr_3d.resize(p_vertex_len);
                    Vector3 *w = arr_3d.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        uint16_t v[4];
                        memcpy(v, &r[offsets[i] + size_t(j) * vertex_elem_size], sizeof(v));
                        w[j] =
                            Vector3(rsf::unorm16_decode(v[0]), rsf::unorm16_decode(v[1]), rsf::unorm16_decode(v[2])) *
                                p_aabb.size +
                            p_aabb.position;
                    }
                    ret[i] = arr_3d;
                } else {
                    Vector<Vector3> arr_3d;
                    arr_3d.resize(p_vertex_len);
                    Vector<Vector3> normals;
                    normals.resize(p_vertex_len);
                    Vector<float> tangents;
                    tangents.resize(int64_t(p_vertex_len) * 4);
                    Vector3 *w = arr_3d.ptrw();
                    Vector3 *nw = normals.ptrw();
                    float *tw = tangents.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        // The rotation axis comes back from the normal slot, which is filled only
                        // by compressed 3D packing with normals.
                        const Vector3 axis = Vector3::octahedron_decode(
                            rsf::load_pair(&r[offsets[ARRAY_NORMAL] + size_t(j) * normal_elem_size]));
                        uint16_t v[4];
                        memcpy(v, &r[offsets[i] + size_t(j) * vertex_elem_size], sizeof(v));
                        w[j] =
                            Vector3(rsf::unorm16_decode(v[0]), rsf::unorm16_decode(v[1]), rsf::unorm16_decode(v[2])) *
                                p_aabb.size +
                            p_aabb.position;

                        // The fourth position value holds angle_code's result. For example, 49151
                        // decodes to about 0.75, which gives a positive sign and an angle of |1.5
                        // - 1| * pi = pi/2.
                        const float code = rsf::unorm16_decode(v[3]);
                        const float sign = code > 0.5f ? 1.0f : -1.0f;
                        const float angle = float(Math::abs(double(code) * 2.0 - 1.0) * Math::PI);
                        Basis frame;
                        frame.set_axis_angle(axis, angle);
                        // Rebuilding the frame as a rotation gives the normal as row 2 and the
                        // tangent as row 0, matching the row order used when packing.
                        nw[j] = frame.rows[2];
                        tw[j * 4 + 0] = frame.rows[0].x;
                        tw[j * 4 + 1] = frame.rows[0].y;
                        tw[j * 4 + 2] = frame.rows[0].z;
                        tw[j * 4 + 3] = sign;
                    }
                    // Normals and tangents are set here. Their own cases stop early under
                    // compression, so these values are not overwritten.
                    ret[ARRAY_NORMAL] = normals;
                    ret[ARRAY_TANGENT] = tangents;
                    ret[i] = arr_3d;
                }
            } break;
            case ARRAY_NORMAL: {
                if (compressed) {
                    break;
                }
                Vector<Vector3> arr;
                arr.resize(p_vertex_len);
                Vector3 *w = arr.ptrw();
                for (int j = 0; j < p_vertex_len; j++) {
                    // Each normal is an octahedron-decoded pair from the normal/tangent block,
                    // read with the normal stride.
                    w[j] = Vector3::octahedron_decode(rsf::load_pair(&r[offsets[i] + size_t(j) * normal_elem_size]));
                }
                ret[i] = arr;
            } break;
            case ARRAY_TANGENT: {
                if (compressed) {
                    break;
                }
                Vector<float> arr;
                arr.resize(int64_t(p_vertex_len) * 4);
                float *w = arr.ptrw();
                for (int j = 0; j < p_vertex_len; j++) {
                    float sign = 1.0f;
                    // Decoding the tangent pair also recovers the bitangent sign, written as the
                    // fourth float.
                    const Vector3 tangent = Vector3::octahedron_tangent_decode(
                        rsf::load_pair(&r[offsets[i] + size_t(j) * normal_elem_size]), &sign);
                    w[j * 4 + 0] = tangent.x;
                    w[j * 4 + 1] = tangent.y;
                    w[j * 4 + 2] = tangent.z;
                    w[j * 4 + 3] = sign;
                }
                ret[i] = arr;
            } break;
            case ARRAY_COLOR: {
                Vector<Color> arr;
                arr.resize(p_vertex_len);
                Color *w = arr.ptrw();
                for (int j = 0; j < p_vertex_len; j++) {
                    const uint8_t *v = &ar[offsets[i] + size_t(j) * attrib_elem_size];
                    // Each byte is divided by 255, so colors come back quantized to 1/255 steps.
                    w[j] = Color(rsf::unorm8_decode(v[0]), rsf::unorm8_decode(v[1]), rsf::unorm8_decode(v[2]),
                                 rsf::unorm8_decode(v[3]));
                }
                ret[i] = arr;
            } break;
            case ARRAY_TEX_UV:
            case ARRAY_TEX_UV2: {
                Vector<Vector2> arr;
                arr.resize(p_vertex_len);
                Vector2 *w = arr.ptrw();
                if (compressed) {
                    // With a scale set, (u - 0.5) * scale undoes the encoding. Otherwise the
                    // decoded fractions are the UVs themselves.
                    const bool scaled = !p_uv_scale.is_zero_approx();
                    const Vector2 scale =
                        i == ARRAY_TEX_UV ? Vector2(p_uv_scale.x, p_uv_scale.y) : Vector2(p_uv_scale.z, p_uv_scale.w);
                    for (int j = 0; j < p_vertex_len; j++) {
                        uint16_t v[2];
                        memcpy(v, &ar[offsets[i] + size_t(j) * attrib_elem_size], sizeof(v));
                        const Vector2 uv(rsf::unorm16_decode(v[0]), rsf::unorm16_decode(v[1]));
                        w[j] = scaled ? Vector2((uv.x - 0.5f) * scale.x, (uv.y - 0.5f) * scale.y) : uv;
                    }
                } else {
                    for (int j = 0; j < p_vertex_len; j++) {
                        float v[2];
                        memcpy(v, &ar[offsets[i] + size_t(j) * attrib_elem_size], sizeof(v));
                        w[j] = Vector2(v[0], v[1]);
                    }
                }
                ret[i] = arr;
            } break;
            case ARRAY_CUSTOM0:
            case ARRAY_CUSTOM1:
            case ARRAY_CUSTOM2:
            case ARRAY_CUSTOM3: {
                const uint32_t type = rsf::custom_format_of(p_format, i - ARRAY_CUSTOM0);
                // The custom format decides between copying 4 or 8 raw bytes and copying 1 to 4
                // floats per vertex, as in packing.
                if (type <= ARRAY_CUSTOM_RGBA_HALF) {
                    const uint32_t s = type == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
                    Vector<uint8_t> arr;
                    arr.resize(int64_t(s) * p_vertex_len);
                    uint8_t *w = arr.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        memcpy(&w[size_t(j) * s], &ar[offsets[i] + size_t(j) * attrib_elem_size], s);
                    }
                    ret[i] = arr;
                } else {
                    const uint32_t s = type - ARRAY_CUSTOM_R_FLOAT + 1;
                    Vector<float> arr;
                    arr.resize(int64_t(s) * p_vertex_len);
                    float *w = arr.ptrw();
                    for (int j = 0; j < p_vertex_len; j++) {
                        memcpy(&w[size_t(j) * s], &ar[offsets[i] + size_t(j) * attrib_elem_size], sizeof(float) * s);
                    }
                    ret[i] = arr;
                }
            } break;
            case ARRAY_BONES: {
                Vector<int32_t> arr;
                arr.resize(int64_t(p_vertex_len) * bone_count);
                int32_t *w = arr.ptrw();
                for (int j = 0; j < p_vertex_len; j++) {
                    uint16_t v[8];
                    memcpy(v, &sr[offsets[i] + size_t(j) * skin_elem_size], 2 * bone_count);
                    for (int k = 0; k < bone_count; k++) {
                        // uint16 bone indices widen to int32, so they come back as values from 0
                        // to 65535.
                        w[j * bone_count + k] = v[k];
                    }
                }
                ret[i] = arr;
            } break;
            case ARRAY_WEIGHTS: {
                Vector<float> arr;
                arr.resize(int64_t(p_vertex_len) * bone_count);
                float *w = arr.ptrw();
                for (int j = 0; j < p_vertex_len; j++) {
                    uint16_t v[8];
                    memcpy(v, &sr[offsets[i] + size_t(j) * skin_elem_size], 2 * bone_count);
                    for (int k = 0; k < bone_count; k++) {
                        // Weights come back as unorm16 fractions, so a packed 0.5 returns as about
                        // 0.499992.
                        w[j * bone_count + k] = rsf::unorm16_decode(v[k]);
                    }
                }
                ret[i] = arr;
            } break;
            case ARRAY_INDEX: {
                Vector<int32_t> arr;
                // With no indices the slot holds an empty array instead of nil.
                if (p_index_len > 0) {
                    arr.resize(p_index_len);
                    int32_t *w = arr.ptrw();
                    const uint8_t *ir = p_index_data.ptr();
                    if (rsf::index_width(p_vertex_len) == 2) {
                        for (int j = 0; j < p_index_len; j++) {
                            w[j] = rsf::load<uint16_t>(&ir[size_t(j) * 2]);
                        }
                    } else {
                        memcpy(w, ir, size_t(p_index_len) * 4);
                    }
                }
                ret[i] = arr;
            } break;
        }
    }
    return ret;
}

Array RenderingServer::mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const {
    const Vector<uint8_t> vertex_data = p_data.vertex_data;
    // A position bit with no bytes is refused before the length checks.
    ERR_FAIL_COND_V(vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX), Array());
    return _get_array_from_surface(p_data.format, vertex_data, p_data.attribute_data, p_data.skin_data,
                                   int(p_data.vertex_count), p_data.index_data, int(p_data.index_count), p_data.aabb,
                                   p_data.uv_scale);
}

Array RenderingServer::mesh_surface_get_arrays(RID p_mesh, int p_surface) const {
    const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
    return mesh_create_arrays_from_surface_data(sd);
}

TypedArray<Array> RenderingServer::mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const {
    const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
    // A surface with no vertices has no blend-shape data to split.
    ERR_FAIL_COND_V(sd.vertex_count == 0, Array());

    const Vector<uint8_t> blend_shape_data = sd.blend_shape_data;
    if (blend_shape_data.is_empty()) {
        return TypedArray<Array>();
    }

    const uint64_t bs_format = sd.format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK;
    uint32_t offsets[RenderingServer::ARRAY_MAX];
    uint32_t vertex_elem_size;
    uint32_t normal_elem_size;
    uint32_t attrib_elem_size;
    uint32_t skin_elem_size;
    mesh_surface_make_offsets_from_format(bs_format, int(sd.vertex_count), 0, offsets, vertex_elem_size,
                                          normal_elem_size, attrib_elem_size, skin_elem_size);
    // The size of one blend-shape block. For 100 vertices with position, normal and tangent
    // uncompressed it is (12 + 8) * 100 = 2000 bytes, so 6000 bytes of data hold 3 shapes.
    const uint64_t divisor = uint64_t(vertex_elem_size + normal_elem_size) * sd.vertex_count;
    // Blend-shape blocks hold positions, normals or tangents; a format with none of them has no blocks.
    ERR_FAIL_COND_V_MSG(divisor == 0, Array(), "Invalid surface: blend-shape data without blend-shape arrays.");
    // The data must be a whole number of blocks, and the count must equal the mesh's own blend
    // shape count.
    ERR_FAIL_COND_V((blend_shape_data.size() % divisor) != 0, Array());
    const uint32_t blend_shape_count = uint32_t(blend_shape_data.size() / divisor);
    ERR_FAIL_COND_V(blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh), Array());

    TypedArray<Array> blend_shape_array;
    blend_shape_array.resize(mesh_get_blend_shape_count(p_mesh));
    for (uint32_t i = 0; i < blend_shape_count; i++) {
        // Each block is decoded alone, with empty attribute, skin and index streams. It uses the
        // surface's box and UV scale, because compressed positions are expressed relative to that
        // box.
        const Vector<uint8_t> bs_data = blend_shape_data.slice(int64_t(i * divisor), int64_t((i + 1) * divisor));
        const Vector<uint8_t> unused;
        blend_shape_array.set(int(i), _get_array_from_surface(bs_format, bs_data, unused, unused, int(sd.vertex_count),
                                                              unused, 0, sd.aabb, sd.uv_scale));
    }
    return blend_shape_array;
}

Dictionary RenderingServer::mesh_surface_get_lods(RID p_mesh, int p_surface) const {
    const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
    ERR_FAIL_COND_V(sd.vertex_count == 0, Dictionary());

    Dictionary ret;
    for (const SurfaceData::LOD &lod : sd.lods) {
        Vector<int32_t> lods;
        const uint8_t *r = lod.index_data.ptr();
        // The same width rule used when the LODs were created: 4-byte indices above 65536
        // vertices, 2-byte ones otherwise.
        if (sd.vertex_count > 65536) {
            const int64_t lc = lod.index_data.size() / 4;
            lods.resize(lc);
            if (lc) {
                memcpy(lods.ptrw(), r, size_t(lc) * 4);
            }
        } else {
            const int64_t lc = lod.index_data.size() / 2;
            lods.resize(lc);
            int32_t *w = lods.ptrw();
            for (int64_t j = 0; j < lc; j++) {
                w[j] = rsf::load<uint16_t>(&r[j * 2]);
            }
        }
        // The edge length is the dictionary key, so it is the same key shape that
        // mesh_create_surface_data_from_arrays accepts.
        ret[lod.edge_length] = lods;
    }
    return ret;
}

// The older layout.

Vector<uint8_t> _convert_surface_version_1_to_surface_version_2(uint64_t p_format, Vector<uint8_t> p_src,
                                                                uint32_t p_elements, uint32_t p_old_stride,
                                                                uint32_t p_normal_offset, uint32_t p_normal_size,
                                                                uint32_t p_new_stride, uint32_t p_new_normal_stride) {
    // Moves interleaved elements (position, normal, tangent per vertex, p_old_stride bytes apart)
    // into the planar layout. Positions go p_new_stride apart from offset 0, then the
    // normal/tangent pairs go p_new_normal_stride apart from normal_block. The output has the
    // input's length.
    const uint32_t position_size = (p_format & RenderingServer::ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12;
    const bool has_vertex = p_format & RenderingServer::ARRAY_FORMAT_VERTEX;
    const bool has_normal = p_format & RenderingServer::ARRAY_FORMAT_NORMAL;
    const bool has_tangent = p_format & RenderingServer::ARRAY_FORMAT_TANGENT;

    // Every copy must stay inside the input and the result, which have the same length.
    uint64_t read_extent = 0; // bytes read within one old element
    // The furthest byte any write reaches, which must fit within p_src.size() because dst is given
    // that same size.
    uint64_t write_end = 0;
    const uint64_t count = p_elements;
    // Where the normal/tangent block starts in the new layout. For 10 3D positions with a stride
    // of 12, it starts at 120.
    const uint64_t normal_block = count * p_new_stride;
    if (count > 0) {
        if (has_vertex) {
            read_extent = MAX(read_extent, uint64_t(position_size));
            // For example, 10 vertices of 12-byte positions end at 9 * 12 + 12 = 120. With normals
            // and tangents packed 8 bytes apart, the last tangent ends at 120 + 4 + 9 * 8 + 4 =
            // 200.
            write_end = MAX(write_end, (count - 1) * p_new_stride + position_size);
        }
        if (has_normal) {
            read_extent = MAX(read_extent, uint64_t(p_normal_offset) + 4);
            write_end = MAX(write_end, normal_block + (count - 1) * p_new_normal_stride + 4);
        }
        if (has_tangent) {
            read_extent = MAX(read_extent, uint64_t(p_normal_offset) + p_normal_size + 4);
            write_end = MAX(write_end, normal_block + p_normal_size + (count - 1) * p_new_normal_stride + 4);
        }
    }
    // The last element's furthest read. It is 0 when nothing is copied.
    const uint64_t read_end = count > 0 && read_extent > 0 ? (count - 1) * p_old_stride + read_extent : 0;
    // On failure an empty vector is returned, which the caller catches with its length check.
    ERR_FAIL_COND_V_MSG(read_extent > p_old_stride || read_end > uint64_t(p_src.size()) ||
                            write_end > uint64_t(p_src.size()),
                        Vector<uint8_t>(), "Surface data is too short for its vertex count and stride.");

    Vector<uint8_t> dst;
    dst.resize(p_src.size());
    const uint8_t *src_ptr = p_src.ptr();
    uint8_t *dst_ptr = dst.ptrw();

    if (has_vertex) {
        for (uint32_t i = 0; i < p_elements; i++) {
            // Positions keep their size, 8 or 12 bytes, and only their spacing changes.
            memcpy(&dst_ptr[size_t(i) * p_new_stride], &src_ptr[size_t(i) * p_old_stride], position_size);
        }
    }
    if (has_normal) {
        for (uint32_t i = 0; i < p_elements; i++) {
            memcpy(&dst_ptr[normal_block + size_t(i) * p_new_normal_stride],
                   &src_ptr[size_t(i) * p_old_stride + p_normal_offset], 4);
        }
    }
    if (has_tangent) {
        for (uint32_t i = 0; i < p_elements; i++) {
            // The tangent sits p_normal_size bytes after the normal, in both the old and the new
            // element.
            memcpy(&dst_ptr[normal_block + p_normal_size + size_t(i) * p_new_normal_stride],
                   &src_ptr[size_t(i) * p_old_stride + p_normal_offset + p_normal_size], 4);
        }
    }
    return dst;
}

void RenderingServer::fix_surface_compatibility(SurfaceData &p_surface, const String &p_path) {
    static_cast<void>(p_path); // callers pass it for their own reports; the upgrade does not use it
    // The version field compared in place. A version newer than current is refused and the record
    // is left unchanged.
    const uint64_t surface_version = p_surface.format & rsf::VERSION_FIELD_MASK;
    ERR_FAIL_COND_MSG(
        surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION,
        "Cannot convert surface with version provided (" +
            itos(int64_t((surface_version >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) & ARRAY_FLAG_FORMAT_VERSION_MASK)) +
            ") to current version (" +
            itos(int64_t((ARRAY_FLAG_FORMAT_CURRENT_VERSION >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) &
                         ARRAY_FLAG_FORMAT_VERSION_MASK)) +
            ")");

    // Only version-1 records with data are rearranged. Every other version at or below current,
    // and empty version-1 records, just get the current version stamped below.
    if (surface_version == ARRAY_FLAG_FORMAT_VERSION_1 && !p_surface.vertex_data.is_empty() &&
        p_surface.vertex_count != 0) {
        // The older layout interleaves position, normal and tangent per vertex; the current one keeps
        // all positions first, then the normal/tangent block.
        const uint32_t old_stride = uint32_t(p_surface.vertex_data.size() / p_surface.vertex_count);
        // With no position bit the position size is 0, so normals start each element.
        const uint32_t position_size =
            (p_surface.format & ARRAY_FORMAT_VERTEX) ? ((p_surface.format & ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12) : 0;
        const uint32_t normal_size = (p_surface.format & ARRAY_FORMAT_NORMAL) ? 4 : 0;
        const uint32_t tangent_size = (p_surface.format & ARRAY_FORMAT_TANGENT) ? 4 : 0;
        // A version-1 element with 3D position, normal and tangent takes 12 + 4 + 4 = 20 bytes.
        // Any extra bytes per vertex in the stride are skipped when reading.
        const uint32_t element_size = position_size + normal_size + tangent_size;

        // Everything is checked before anything changes: a refused record stays as it was.
        ERR_FAIL_COND_MSG(old_stride < element_size, "Cannot convert surface: its vertex stream holds " +
                                                         itos(p_surface.vertex_data.size()) + " bytes for " +
                                                         itos(p_surface.vertex_count) + " vertices of " +
                                                         itos(element_size) + " bytes.");
        const bool has_blend_shapes = !p_surface.blend_shape_data.is_empty();
        // One blend-shape block in the old layout: element size times vertex count.
        const uint64_t divisor = uint64_t(element_size) * p_surface.vertex_count;
        if (has_blend_shapes) {
            ERR_FAIL_COND_MSG(divisor == 0,
                              "Cannot convert surface: blend-shape data without positions, normals or tangents.");
            ERR_FAIL_COND((p_surface.blend_shape_data.size() % divisor) != 0);
            // Blend-shape blocks are read with the vertex stream's stride.
            ERR_FAIL_COND_MSG(old_stride != element_size,
                              "Cannot convert surface: blend shapes with a vertex stride of " + itos(old_stride) +
                                  " bytes for elements of " + itos(element_size) + " bytes.");
        }

        // Arguments: the normal offset inside an old element equals position_size, the new
        // position stride is position_size, and normal and tangent are packed together normal_size
        // + tangent_size bytes apart.
        const Vector<uint8_t> new_vertex_data = _convert_surface_version_1_to_surface_version_2(
            p_surface.format, p_surface.vertex_data, p_surface.vertex_count, old_stride, position_size, normal_size,
            position_size, normal_size + tangent_size);
        // The converter returns an empty vector when its bounds check fails, and this comparison
        // catches that before anything is replaced.
        ERR_FAIL_COND(new_vertex_data.size() != p_surface.vertex_data.size());

        Vector<uint8_t> new_blend_shape_data;
        if (has_blend_shapes) {
            // Each block is converted on its own, so the normal/tangent block of every shape
            // follows that shape's own positions.
            const uint64_t shape_count = p_surface.blend_shape_data.size() / divisor;
            for (uint64_t i = 0; i < shape_count; i++) {
                const Vector<uint8_t> block =
                    p_surface.blend_shape_data.slice(int64_t(i * divisor), int64_t((i + 1) * divisor));
                new_blend_shape_data.append_array(_convert_surface_version_1_to_surface_version_2(
                    p_surface.format, block, p_surface.vertex_count, old_stride, position_size, normal_size,
                    position_size, normal_size + tangent_size));
            }
            ERR_FAIL_COND(p_surface.blend_shape_data.size() != new_blend_shape_data.size());
        }

        // Data is replaced only after every block has converted at full length.
        p_surface.vertex_data = new_vertex_data;
        if (has_blend_shapes) {
            p_surface.blend_shape_data = new_blend_shape_data;
        }
    }

    // Runs for every accepted version and clears any old version bits before setting the current
    // ones.
    p_surface.format = (p_surface.format & ~rsf::VERSION_FIELD_MASK) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;
}

// Surface dictionaries.

Dictionary RenderingServer::_mesh_get_surface(RID p_mesh, int p_idx) {
    // Turns a stored surface into the dictionary form that _dict_to_surf reads back. Optional keys
    // appear only when their data is non-empty or non-zero.
    const SurfaceData sd = mesh_get_surface(p_mesh, p_idx);

    Dictionary d;
    d["primitive"] = int(sd.primitive);
    d["format"] = sd.format;
    d["vertex_data"] = sd.vertex_data;
    if (sd.attribute_data.size()) {
        d["attribute_data"] = sd.attribute_data;
    }
    if (sd.skin_data.size()) {
        d["skin_data"] = sd.skin_data;
    }
    d["vertex_count"] = sd.vertex_count;
    // index_data and index_count are written together, so that _dict_to_surf's requirement of a
    // count alongside the data holds.
    if (sd.index_count) {
        d["index_data"] = sd.index_data;
        d["index_count"] = sd.index_count;
    }
    d["aabb"] = sd.aabb;
    d["uv_scale"] = sd.uv_scale;

    if (sd.lods.size()) {
        Array lods;
        for (const SurfaceData::LOD &lod : sd.lods) {
            Dictionary ld;
            ld["edge_length"] = lod.edge_length;
            ld["index_data"] = lod.index_data;
            lods.push_back(ld);
        }
        d["lods"] = lods;
    }
    if (sd.bone_aabbs.size()) {
        Array aabbs;
        for (const AABB &box : sd.bone_aabbs) {
            aabbs.push_back(box);
        }
        d["bone_aabbs"] = aabbs;
    }
    if (sd.blend_shape_data.size()) {
        d["blend_shape_data"] = sd.blend_shape_data;
    }
    if (sd.material.is_valid()) {
        d["material"] = sd.material;
    }
    return d;
}

// Reads the dictionary form into a SurfaceData. A missing required key, or a current-version
// surface whose streams are too short, gives a default SurfaceData instead of a partial one.
RenderingServer::SurfaceData _dict_to_surf(const Dictionary &p_dictionary) {
    ERR_FAIL_COND_V(!p_dictionary.has("primitive"), RenderingServer::SurfaceData());
    ERR_FAIL_COND_V(!p_dictionary.has("format"), RenderingServer::SurfaceData());
    ERR_FAIL_COND_V(!p_dictionary.has("vertex_data"), RenderingServer::SurfaceData());
    ERR_FAIL_COND_V(!p_dictionary.has("vertex_count"), RenderingServer::SurfaceData());
    ERR_FAIL_COND_V(!p_dictionary.has("aabb"), RenderingServer::SurfaceData());

    RenderingServer::SurfaceData sd;
    // The primitive is read as an int and cast without a range check.
    sd.primitive = RenderingServer::PrimitiveType(int(p_dictionary["primitive"]));
    sd.format = p_dictionary["format"];
    sd.vertex_data = p_dictionary["vertex_data"];
    if (p_dictionary.has("attribute_data")) {
        sd.attribute_data = p_dictionary["attribute_data"];
    }
    if (p_dictionary.has("skin_data")) {
        sd.skin_data = p_dictionary["skin_data"];
    }
    sd.vertex_count = p_dictionary["vertex_count"];
    if (p_dictionary.has("index_data")) {
        sd.index_data = p_dictionary["index_data"];
        // Index data is rejected without a count. A count without data stays at its default.
        ERR_FAIL_COND_V(!p_dictionary.has("index_count"), RenderingServer::SurfaceData());
        sd.index_count = p_dictionary["index_count"];
    }
    sd.aabb = p_dictionary["aabb"];
    if (p_dictionary.has("uv_scale")) {
        sd.uv_scale = p_dictionary["uv_scale"];
    }

    if (p_dictionary.has("lods")) {
        const Array lods = p_dictionary["lods"];
        for (int i = 0; i < lods.size(); i++) {
            const Dictionary lod = lods[i];
            // LOD entries missing either key are skipped with an error, and the rest are kept.
            ERR_CONTINUE(!lod.has("edge_length"));
            ERR_CONTINUE(!lod.has("index_data"));
            RenderingServer::SurfaceData::LOD l;
            l.edge_length = lod["edge_length"];
            l.index_data = lod["index_data"];
            sd.lods.push_back(l);
        }
    }
    if (p_dictionary.has("bone_aabbs")) {
        const Array aabbs = p_dictionary["bone_aabbs"];
        for (int i = 0; i < aabbs.size(); i++) {
            const AABB box = aabbs[i];
            sd.bone_aabbs.push_back(box);
        }
    }
    if (p_dictionary.has("blend_shape_data")) {
        sd.blend_shape_data = p_dictionary["blend_shape_data"];
    }
    if (p_dictionary.has("material")) {
        sd.material = p_dictionary["material"];
    }

    // A surface of the current layout must hold the bytes its format and counts say; the mesh
    // storages read them as given. Older layouts are checked by their upgrade.
    if ((sd.format & rsf::VERSION_FIELD_MASK) == RenderingServer::ARRAY_FLAG_FORMAT_CURRENT_VERSION) {
        // Reporting is off here, so an index bit with a zero count produces no extra print.
        // required_lengths already asks for no index bytes in that case.
        uint32_t offsets[RenderingServer::ARRAY_MAX];
        uint32_t vertex_size, normal_size, attrib_size, skin_size;
        rsf::compute_offsets(sd.format, int(sd.vertex_count), int(sd.index_count), offsets, vertex_size, normal_size,
                             attrib_size, skin_size, false);
        const rsf::StreamLengths needed = rsf::required_lengths(sd.format, sd.vertex_count, sd.index_count, vertex_size,
                                                                normal_size, attrib_size, skin_size);
        // A single combined check covers all four streams. Any shortfall rejects the whole
        // surface.
        ERR_FAIL_COND_V_MSG(
            uint64_t(sd.vertex_data.size()) < needed.vertex || uint64_t(sd.attribute_data.size()) < needed.attribute ||
                uint64_t(sd.skin_data.size()) < needed.skin || uint64_t(sd.index_data.size()) < needed.index,
            RenderingServer::SurfaceData(), "Invalid surface: a stream is shorter than its format and counts need.");

        uint32_t bs_offsets[RenderingServer::ARRAY_MAX];
        uint32_t bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size;
        rsf::compute_offsets(sd.format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK, int(sd.vertex_count), 0,
                             bs_offsets, bs_vertex_size, bs_normal_size, bs_attrib_size, bs_skin_size, false);
        // The size of one blend-shape block. Non-empty data must fill whole blocks, and a block
        // size of 0 means the format has no blend-shape arrays for that data to belong to.
        const uint64_t block = (uint64_t(bs_vertex_size) + bs_normal_size) * sd.vertex_count;
        ERR_FAIL_COND_V_MSG(
            !sd.blend_shape_data.is_empty() && (block == 0 || uint64_t(sd.blend_shape_data.size()) % block != 0),
            RenderingServer::SurfaceData(), "Invalid surface: the blend-shape data is not a whole number of blocks.");
    }
    return sd;
}

void RenderingServer::_mesh_add_surface(RID p_mesh, const Dictionary &p_surface) {
    // Whatever _dict_to_surf returns, including a default record after a rejection, is what gets
    // added.
    const SurfaceData sd = _dict_to_surf(p_surface);
    mesh_add_surface(p_mesh, sd);
}

RID RenderingServer::_mesh_create_from_surfaces(const TypedArray<Dictionary> &p_surfaces, int p_blend_shape_count) {
    Vector<SurfaceData> surfaces;
    // One entry per dictionary, in order, so surface indices follow the input array.
    for (int i = 0; i < p_surfaces.size(); i++) {
        surfaces.push_back(_dict_to_surf(p_surfaces[i]));
    }
    return mesh_create_from_surfaces(surfaces, p_blend_shape_count);
}

// Meshes from convex geometry.

void RenderingServer::mesh_add_surface_from_mesh_data(RID p_mesh, const Geometry3D::MeshData &p_mesh_data) {
    // Makes a flat-shaded, non-indexed triangle surface. Each face is fanned into triangles, and
    // every corner gets the face's plane normal.
    Vector<Vector3> vertices;
    Vector<Vector3> normals;
    const uint32_t vertex_count = p_mesh_data.vertices.size();

    for (const Geometry3D::MeshData::Face &face : p_mesh_data.faces) {
        const uint32_t n = face.indices.size();
        // Faces with fewer than three corners cannot form a triangle and are skipped quietly.
        if (n < 3) {
            continue;
        }
        bool in_range = true;
        // Every index is checked before any vertex of the face is added, so a bad face adds
        // nothing.
        for (uint32_t k = 0; k < n; k++) {
            in_range = in_range && face.indices[k] < vertex_count;
        }
        ERR_CONTINUE_MSG(!in_range, "Face index out of range of the vertex list; the face is skipped.");
        // Fan triangulation from corner 0. A pentagon with corners 0 to 4 gives (0,1,2), (0,2,3)
        // and (0,3,4): three triangles, nine vertices.
        for (uint32_t k = 2; k < n; k++) {
            const uint32_t corners[3] = {face.indices[0], face.indices[k - 1], face.indices[k]};
            for (uint32_t corner : corners) {
                vertices.push_back(p_mesh_data.vertices[corner]);
                normals.push_back(face.plane.normal);
            }
        }
    }

    Array d;
    d.resize(ARRAY_MAX);
    d[ARRAY_VERTEX] = vertices;
    d[ARRAY_NORMAL] = normals;
    // No tangent is supplied, so packing builds one from each normal.
    mesh_add_surface_from_arrays(p_mesh, PRIMITIVE_TRIANGLES, d, Array(), Dictionary(), 0);
}

void RenderingServer::mesh_add_surface_from_planes(RID p_mesh, const Vector<Plane> &p_planes) {
    const Geometry3D::MeshData mdata = Geometry3D::build_convex_mesh(p_planes);
    mesh_add_surface_from_mesh_data(p_mesh, mdata);
}

// Built-in test resources.

RID RenderingServer::get_test_texture() {
    // The white texture is guarded by the same mutex. The first caller creates the texture, and
    // later callers get the stored RID.
    MutexLock lock(test_texture_mutex);
    if (test_texture.is_valid()) {
        return test_texture;
    }

    constexpr int TEST_TEXTURE_SIZE = 256;
    Vector<uint8_t> test_data;
    test_data.resize(TEST_TEXTURE_SIZE * TEST_TEXTURE_SIZE * 3);
    uint8_t *w = test_data.ptrw();
    for (int x = 0; x < TEST_TEXTURE_SIZE; x++) {
        for (int y = 0; y < TEST_TEXTURE_SIZE; y++) {
            // A diagonal ramp from 255 at the top-left corner down to 0 at (255, 255), since (255
            // + 255) / 2 = 255.
            const int r = 255 - (x + y) / 2;
            int c[3];
            // Lines two pixels wide every 32 pixels permute the channels, which draws an 8 by 8
            // grid. For example, at x = 40, y = 10 neither test holds, so the pixel is (255 - 25,
            // 40, 10) = (230, 40, 10).
            if ((x % (TEST_TEXTURE_SIZE / 8)) < 2 || (y % (TEST_TEXTURE_SIZE / 8)) < 2) {
                c[0] = y;
                c[1] = r;
                c[2] = x;
            } else {
                c[0] = r;
                c[1] = x;
                c[2] = y;
            }
            // Rows are stored one after another, three bytes per pixel in RGB order.
            uint8_t *pixel = &w[(y * TEST_TEXTURE_SIZE + x) * 3];
            for (int k = 0; k < 3; k++) {
                pixel[k] = uint8_t(MIN(c[k], 255));
            }
        }
    }

    Ref<Image> data = memnew(Image(TEST_TEXTURE_SIZE, TEST_TEXTURE_SIZE, false, Image::FORMAT_RGB8, test_data));
    test_texture = texture_2d_create(data);
    return test_texture;
}

RID RenderingServer::get_white_texture() {
    MutexLock lock(test_texture_mutex);
    if (white_texture.is_valid()) {
        return white_texture;
    }

    Vector<uint8_t> wt;
    // 4 by 4 pixels, three bytes each, all set to 255.
    wt.resize(16 * 3);
    memset(wt.ptrw(), 255, 16 * 3);
    Ref<Image> white = memnew(Image(4, 4, false, Image::FORMAT_RGB8, wt));
    white_texture = texture_2d_create(white);
    return white_texture;
}

RID RenderingServer::_make_test_cube() {
    Vector<Vector3> vertices;
    Vector<Vector3> normals;
    Vector<float> tangents;
    Vector<Vector3> uvs;

    // Builds a 2-unit cube from six faces with two triangles each, giving 36 vertices, with
    // per-face normals, tangents and UVs.
    for (int i = 0; i < 6; i++) {
        // Corner j of face i is (1, s, s * t) on the axes i, i + 1, i + 2; the far faces mirror it.
        Vector3 face_points[4];
        Vector3 normal_points[4];
        const float uv_points[8] = {0, 0, 0, 1, 1, 1, 1, 0};
        for (int j = 0; j < 4; j++) {
            float v[3];
            v[0] = 1.0f;
            // For corners j = 0..3 this gives (1, 1, 1), (1, 1, -1), (1, -1, -1), (1, -1, 1), laid
            // out on axes rotated by i.
            v[1] = float(1 - 2 * ((j >> 1) & 1));
            v[2] = v[1] * float(1 - 2 * (j & 1));
            for (int k = 0; k < 3; k++) {
                if (i < 3) {
                    face_points[j][(i + k) % 3] = v[k];
                } else {
                    // Negating the corners mirrors the face onto the far side. Storing them in
                    // reverse order keeps the triangles wound the same way as on the near faces.
                    face_points[3 - j][(i + k) % 3] = -v[k];
                }
            }
            normal_points[j] = Vector3();
            // Each normal points along axis i % 3, negative for the far faces.
            normal_points[j][i % 3] = (i >= 3 ? -1.0f : 1.0f);
        }

        // Two triangles per face: corners 0, 1, 2 and 2, 3, 0.
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (int corner : order) {
            vertices.push_back(face_points[corner]);
            normals.push_back(normal_points[corner]);
            // The tangent is the normal with its components rotated (y, z, x). Since the normal
            // has only one non-zero axis, the result is perpendicular to it; for example, normal
            // (1, 0, 0) gives tangent (0, 0, 1).
            tangents.push_back(normal_points[corner][1]);
            tangents.push_back(normal_points[corner][2]);
            tangents.push_back(normal_points[corner][0]);
            tangents.push_back(1.0f);
            // UVs are handed over as a Vector3 array, which the UV type check accepts.
            uvs.push_back(Vector3(uv_points[corner * 2 + 0], uv_points[corner * 2 + 1], 0));
        }
    }

    const RID test_cube = mesh_create();

    Array d;
    d.resize(ARRAY_MAX);
    d[ARRAY_NORMAL] = normals;
    d[ARRAY_TANGENT] = tangents;
    d[ARRAY_TEX_UV] = uvs;
    d[ARRAY_VERTEX] = vertices;

    Vector<int32_t> indices;
    // Indices 0 to 35 in order, so every stored vertex is used exactly once.
    indices.resize(vertices.size());
    int32_t *index_w = indices.ptrw();
    for (int i = 0; i < vertices.size(); i++) {
        index_w[i] = i;
    }
    d[ARRAY_INDEX] = indices;

    mesh_add_surface_from_arrays(test_cube, PRIMITIVE_TRIANGLES, d, Array(), Dictionary(), 0);
    // The cube's only surface gets test_material.
    mesh_surface_set_material(test_cube, 0, test_material);
    return test_cube;
}

RID RenderingServer::make_sphere_mesh(int p_lats, int p_lons, float p_radius) {
    Vector<Vector3> vertices;
    Vector<Vector3> normals;
    // Both steps divide a full turn, so the latitudes cover a whole turn as well.
    const double lat_step = Math::TAU / p_lats;
    const double lon_step = Math::TAU / p_lons;

    for (int i = 1; i <= p_lats; i++) {
        // The bands run from -pi/2 to 3pi/2, over the pole and down the far side.
        const double lat0 = lat_step * (i - 1) - Math::TAU / 4;
        // z is the height of one band edge and zr is the radius of the ring there.
        const double z0 = Math::sin(lat0);
        const double zr0 = Math::cos(lat0);

        const double lat1 = lat_step * i - Math::TAU / 4;
        const double z1 = Math::sin(lat1);
        const double zr1 = Math::cos(lat1);

        for (int j = p_lons; j >= 1; j--) {
            const double lng0 = lon_step * (j - 1);
            const double x0 = Math::cos(lng0);
            const double y0 = Math::sin(lng0);

            const double lng1 = lon_step * j;
            const double x1 = Math::cos(lng1);
            const double y1 = Math::sin(lng1);

            // Unit-length corners: (x * zr, z, y * zr) has length sqrt(zr^2 (x^2 + y^2) + z^2) =
            // 1. Each position can therefore also serve as its own normal.
            const Vector3 v[4] = {
                Vector3(float(x1 * zr0), float(z0), float(y1 * zr0)),
                Vector3(float(x1 * zr1), float(z1), float(y1 * zr1)),
                Vector3(float(x0 * zr1), float(z1), float(y0 * zr1)),
                Vector3(float(x0 * zr0), float(z0), float(y0 * zr0)),
            };
            const int order[6] = {0, 1, 2, 2, 3, 0};
            for (int k : order) {
                // Normals are the unit corners, and positions are those corners scaled by
                // p_radius. With 4 latitudes and 8 longitudes this gives 4 * 8 * 6 = 192 vertices.
                normals.push_back(v[k]);
                vertices.push_back(v[k] * p_radius);
            }
        }
    }

    const RID mesh = mesh_create();
    Array d;
    d.resize(ARRAY_MAX);
    d[ARRAY_VERTEX] = vertices;
    d[ARRAY_NORMAL] = normals;
    // Not indexed and with no tangent array, so packing builds a tangent from each normal.
    mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, d, Array(), Dictionary(), 0);
    return mesh;
}
