/*
 * Implements the script-callable methods of the byte array and registers them on the
 * PACKED_BYTE_ARRAY variant type through register_byte_array_own_methods. Text decoders hand the
 * raw bytes to String's append routines. Compression wraps the Compression module and trims its
 * buffer to the written count. Fixed-width numbers go through decode_scalar, encode_scalar and
 * swap_units, which share offset_fits and report through the OffsetCheck texts. One scalar list
 * macro drives both the Scalar_ kinds and the decode_ and encode_ bindings, so a row added there
 * appears in both. Encoded values pass through encoded_span to decode_variant, and bytes_as copies
 * the bytes whole into another packed element type.
 */
#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/math/half_float.h"
#include "core/os/os.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"
#include "core/variant/variant_call_packed.h"

#include <climits>
#include <cstring>

// The byte array's own methods: text decoding, compression, fixed-width
// numbers and encoded values at byte offsets, byte swapping, and its bytes
// read as the other packed arrays. Every offset is checked before a byte is
// read or written, and no method ever grows the array.

// Numbers are stored little-endian; reads and writes copy host memory.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "Byte array numbers assume a little-endian host.");

namespace {

// --- Text ------------------------------------------------------------------------------

// Bytes before the first zero, each one code point: no check below 0x80.
String func_PackedByteArray_get_string_from_ascii(const PackedByteArray &p_self) {
    String text;
    const int64_t size = p_self.size();
    // An empty array returns the empty text before ptr() is read or memchr is given a length of
    // zero.
    if (size <= 0) {
        return text;
    }
    // memchr finds the first zero byte; with none, the whole array is used. For example, the bytes
    // 'a', 'b', 0, 'c' give length 2 and the text "ab".
    const void *zero = memchr(p_self.ptr(), 0, size_t(size));
    const int64_t length = zero ? static_cast<const uint8_t *>(zero) - p_self.ptr() : size;
    // append_latin1 turns each byte into the code point of the same value, so bytes 0x80 and up
    // become Latin-1 characters.
    text.append_latin1(Span<char>(reinterpret_cast<const char *>(p_self.ptr()), uint64_t(length)));
    return text;
}

// The parsers count in 32 bits; longer arrays are read up to that count.
int parser_count(int64_t p_units) {
    // Clamps before the cast to int so the count cannot wrap. For example, 3,000,000,000 becomes
    // 2,147,483,647, and bytes past that count are not parsed.
    return int(MIN(p_units, int64_t(INT32_MAX)));
}

// The array size, clamped by parser_count, is the length given to append_utf8; an empty array
// gives the empty text without a parse.
String func_PackedByteArray_get_string_from_utf8(const PackedByteArray &p_self) {
    String text;
    if (p_self.size() > 0) {
        text.append_utf8(reinterpret_cast<const char *>(p_self.ptr()), parser_count(p_self.size()));
    }
    return text;
}

// A trailing odd byte is ignored; a byte-order mark picks the byte order.
String func_PackedByteArray_get_string_from_utf16(const PackedByteArray &p_self) {
    String text;
    if (p_self.size() > 0) {
        // The count passed is in 16-bit units, not bytes, so parser_count clamps the unit count
        // rather than the byte count.
        text.append_utf16(reinterpret_cast<const char16_t *>(p_self.ptr()), parser_count(p_self.size() / 2), true);
    }
    return text;
}

// Host-order 32-bit units, no byte-order mark; wide characters are 32 bits
// here, so the wchar form decodes the same way.
String func_PackedByteArray_get_string_from_utf32(const PackedByteArray &p_self) {
    String text;
    if (p_self.size() > 0) {
        // size / 4 drops up to three trailing bytes; for example, 10 bytes give 2 code units. This
        // count goes to the Span as 64 bits without parser_count.
        text.append_utf32(
            Span<char32_t>(reinterpret_cast<const char32_t *>(p_self.ptr()), uint64_t(p_self.size() / 4)));
    }
    return text;
}

// Delegates to the OS singleton, which receives the whole array together with the encoding name as
// given.
String func_PackedByteArray_get_string_from_multibyte_char(const PackedByteArray &p_self, const String &p_encoding) {
    // Without an OS layer (tools that never start one) nothing converts.
    if (p_self.size() <= 0 || OS::get_singleton() == nullptr) {
        return String();
    }
    return OS::get_singleton()->multibyte_to_string(p_encoding, p_self);
}

String func_PackedByteArray_hex_encode(const PackedByteArray &p_self) {
    // An empty array gives the empty text; otherwise the byte count, clamped by parser_count, goes
    // to hex_encode_buffer.
    if (p_self.size() == 0) {
        return String();
    }
    return String::hex_encode_buffer(p_self.ptr(), parser_count(p_self.size()));
}

// --- Compression -----------------------------------------------------------------------

PackedByteArray func_PackedByteArray_compress(const PackedByteArray &p_self, int p_mode) {
    PackedByteArray compressed;
    const int64_t size = p_self.size();
    if (size <= 0) {
        return compressed;
    }
    const Compression::Mode mode = Compression::Mode(p_mode);
    // Sizes the output to the bound Compression reports for this input and mode, before any byte
    // is written.
    const int64_t capacity = Compression::get_max_compressed_buffer_size(size, mode);
    // A refused mode or size has been reported while sizing (and by resize).
    if (compressed.resize(capacity) != OK) {
        return PackedByteArray();
    }
    // compress returns the count it wrote. The resize that follows trims the buffer to exactly
    // that count, and a count of zero or below leaves an empty array.
    const int64_t written = Compression::compress(compressed.ptrw(), p_self.ptr(), size, mode);
    compressed.resize(written > 0 ? written : 0);
    return compressed;
}

// The caller names the output size; the buffer must really have grown to it
// before the decoder may write there.
PackedByteArray func_PackedByteArray_decompress(const PackedByteArray &p_self, int64_t p_buffer_size, int p_mode) {
    PackedByteArray decompressed;
    // Both checks report and return an empty array, so no buffer is allocated for a zero or
    // negative size or for an empty input.
    if (p_buffer_size <= 0) {
        ERR_FAIL_V_MSG(decompressed, "Decompression buffer size must be greater than zero.");
    }
    const int64_t size = p_self.size();
    if (size <= 0) {
        ERR_FAIL_V_MSG(decompressed, "Compressed buffer size must be greater than zero.");
    }
    if (decompressed.resize(p_buffer_size) != OK || decompressed.size() != p_buffer_size) {
        return PackedByteArray();
    }
    const int64_t written =
        Compression::decompress(decompressed.ptrw(), p_buffer_size, p_self.ptr(), size, Compression::Mode(p_mode));
    // The decoder returns the count it produced. For example, a 1024-byte request that decodes to
    // 300 bytes is trimmed to 300, and a negative result leaves the array empty.
    decompressed.resize(written > 0 ? written : 0);
    return decompressed;
}

PackedByteArray func_PackedByteArray_decompress_dynamic(const PackedByteArray &p_self, int64_t p_max_output_size,
                                                        int p_mode) {
    PackedByteArray decompressed;
    // decompress_dynamic grows the output itself, up to p_max_output_size; any nonzero result
    // counts as failure.
    const int result = Compression::decompress_dynamic(&decompressed, p_max_output_size, p_self.ptr(), p_self.size(),
                                                       Compression::Mode(p_mode));
    if (result != 0) {
        // clear drops any partial output, so a failure returns an empty array along with the
        // report.
        decompressed.clear();
        ERR_FAIL_V_MSG(decompressed, "Decompression failed.");
    }
    return decompressed;
}

// --- Fixed-width numbers ---------------------------------------------------------------

// The offset checks of one width, with their report texts.
template <int W>
struct OffsetCheck;
// Width 1 has no swap texts; swap_units is instantiated only for widths 2, 4 and 8.
template <>
struct OffsetCheck<1> {
    // Decode texts name the returned zero, since decode_scalar returns 0 on failure; encode texts
    // do not, since encode_scalar returns nothing.
    static constexpr const char *decode =
        "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0";
    static constexpr const char *encode = "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true.";
};
template <>
struct OffsetCheck<2> {
    static constexpr const char *decode =
        "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0";
    static constexpr const char *encode = "Condition \"p_offset < 0 || p_offset > int64_t(size) - 2\" is true.";
    static constexpr const char *swap_offset = "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true.";
    static constexpr const char *swap_count = "Condition \"p_count > floor((sz - p_offset) / 2)\" is true.";
    static constexpr const char *swap_function = "func_PackedByteArray_bswap16";
};
template <>
struct OffsetCheck<4> {
    static constexpr const char *decode =
        "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 4)\" is true. Returning: 0";
    static constexpr const char *encode = "Condition \"p_offset < 0 || p_offset > int64_t(size) - 4\" is true.";
    static constexpr const char *swap_offset = "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 4\" is true.";
    static constexpr const char *swap_count = "Condition \"p_count > floor((sz - p_offset) / 4)\" is true.";
    static constexpr const char *swap_function = "func_PackedByteArray_bswap32";
};
template <>
struct OffsetCheck<8> {
    static constexpr const char *decode =
        "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 8)\" is true. Returning: 0";
    static constexpr const char *encode = "Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true.";
    static constexpr const char *swap_offset = "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true.";
    static constexpr const char *swap_count = "Condition \"p_count > floor((sz - p_offset) / 8)\" is true.";
    static constexpr const char *swap_function = "func_PackedByteArray_bswap64";
};

// Subtracting the width from the size, instead of adding it to the offset, keeps large offsets
// from overflowing. For example, size 10 with width 4 accepts offsets 0 to 6, while size 3 with
// width 4 gives a negative bound that no offset meets.
bool offset_fits(int64_t p_offset, int64_t p_width, int64_t p_size) {
    return p_offset >= 0 && p_offset <= p_size - p_width;
}

// A half travels as its 16 bits; the script sees a float.
struct HalfBits {
    // decode_scalar and encode_scalar take the width from sizeof(Store), so this one field sets
    // how many bytes a half reads and writes.
    uint16_t bits;
};

// One kind per suffix: the stored form and the script value.
template <typename Stored, typename Script>
struct PlainScalar {
    using Store = Stored;
    using Value = Script;
    // Both conversions are plain casts. A u64 above INT64_MAX comes back as a negative int64_t,
    // and encoding keeps only the low bits of the stored width; for example, 300 encoded as u8
    // stores 44.
    static Script to_value(Stored p_stored) { return Script(p_stored); }
    static Stored to_stored(Script p_value) { return Stored(p_value); }
};
struct HalfScalar {
    using Store = HalfBits;
    using Value = double;
    // to_value widens the decoded half to a double; to_stored first narrows the double to float,
    // then converts it to half bits with from_float_truncated.
    static double to_value(HalfBits p_stored) { return half_float::to_float(p_stored.bits); }
    static HalfBits to_stored(double p_value) { return HalfBits{half_float::from_float_truncated(float(p_value))}; }
};

// ROW(suffix, kind); the kind may hold commas.
#define ZY_BYTE_SCALAR_LIST(ROW)                                                                                       \
    ROW(u8, PlainScalar<uint8_t, int64_t>)                                                                             \
    ROW(s8, PlainScalar<int8_t, int64_t>)                                                                              \
    ROW(u16, PlainScalar<uint16_t, int64_t>)                                                                           \
    ROW(s16, PlainScalar<int16_t, int64_t>)                                                                            \
    ROW(u32, PlainScalar<uint32_t, int64_t>)                                                                           \
    ROW(s32, PlainScalar<int32_t, int64_t>)                                                                            \
    ROW(u64, PlainScalar<uint64_t, int64_t>)                                                                           \
    ROW(s64, PlainScalar<int64_t, int64_t>)                                                                            \
    ROW(half, HalfScalar)                                                                                              \
    ROW(float, PlainScalar<float, double>)                                                                             \
    ROW(double, PlainScalar<double, double>)

// Each kind is a struct deriving from its row's kind and adding the function names that
// decode_scalar and encode_scalar pass to the error report. __VA_ARGS__ gathers the kind's
// template arguments into one base.
#define ZY_BYTE_SCALAR_KIND(m_suffix, ...)                                                                             \
    struct Scalar_##m_suffix : __VA_ARGS__ {                                                                           \
        static constexpr const char *decode_function = "func_PackedByteArray_decode_" #m_suffix;                       \
        static constexpr const char *encode_function = "func_PackedByteArray_encode_" #m_suffix;                       \
    };
// Expands to eleven Scalar_ structs, one per row; for example, Scalar_u16 has
// PlainScalar<uint16_t, int64_t> as its base.
ZY_BYTE_SCALAR_LIST(ZY_BYTE_SCALAR_KIND)
#undef ZY_BYTE_SCALAR_KIND

template <typename K>
typename K::Value decode_scalar(const PackedByteArray &p_self, int64_t p_offset) {
    using Store = typename K::Store;
    // W picks the OffsetCheck specialization at compile time, so every stored width must be 1, 2,
    // 4 or 8 for this to build.
    constexpr int W = int(sizeof(Store));
    if (unlikely(!offset_fits(p_offset, W, p_self.size()))) {
        // The report carries this file and line but the named script function, and the result is 0
        // (0.0 for the float kinds).
        _err_print_error(K::decode_function, __FILE__, __LINE__, OffsetCheck<W>::decode);
        return 0;
    }
    Store stored;
    // memcpy reads into Store with no alignment demand on the offset, in host order, which the
    // file's static assertion fixes as little-endian.
    memcpy(&stored, p_self.ptr() + p_offset, W);
    return K::to_value(stored);
}

template <typename K>
void encode_scalar(PackedByteArray *p_self, int64_t p_offset, typename K::Value p_value) {
    using Store = typename K::Store;
    constexpr int W = int(sizeof(Store));
    // A failed check reports and returns before ptrw(), so no byte is written. For example, a u32
    // at offset 7 of an 8-byte array is refused, since 7 exceeds 8 - 4.
    if (unlikely(!offset_fits(p_offset, W, p_self->size()))) {
        _err_print_error(K::encode_function, __FILE__, __LINE__, OffsetCheck<W>::encode);
        return;
    }
    const Store stored = K::to_stored(p_value);
    // The caller's array is changed in place through its write pointer.
    memcpy(p_self->ptrw() + p_offset, &stored, W);
}

// A negative count means every whole unit from the offset on.
template <int W>
void swap_units(PackedByteArray *p_self, int64_t p_offset, int64_t p_count) {
    const int64_t sz = p_self->size();
    // An empty array or a zero count returns silently, before the offset is checked, so bswap16 on
    // an empty array reports nothing for any offset.
    if (sz == 0 || p_count == 0) {
        return;
    }
    if (unlikely(!offset_fits(p_offset, W, sz))) {
        _err_print_error(OffsetCheck<W>::swap_function, __FILE__, __LINE__, OffsetCheck<W>::swap_offset);
        return;
    }
    // Counts the whole units after the offset. For example, size 10, width 4 and offset 1 give (10
    // - 1) / 4 = 2, and the last byte is left untouched.
    const int64_t available = (sz - p_offset) / W;
    if (p_count < 0) {
        // A negative count is replaced before the range check, so the bound default of -1 always
        // passes it.
        p_count = available;
    }
    if (unlikely(p_count > available)) {
        _err_print_error(OffsetCheck<W>::swap_function, __FILE__, __LINE__, OffsetCheck<W>::swap_count);
        return;
    }
    uint8_t *unit = p_self->ptrw() + p_offset;
    for (int64_t i = 0; i < p_count; i++, unit += W) {
        // Reverses each unit by swapping from both ends inward; for width 4 that swaps bytes 0 and
        // 3, then bytes 1 and 2.
        for (int lo = 0, hi = W - 1; lo < hi; lo++, hi--) {
            const uint8_t tmp = unit[lo];
            unit[lo] = unit[hi];
            unit[hi] = tmp;
        }
    }
}

// --- Encoded values --------------------------------------------------------------------

// The decoder sees the bytes from the offset to the end and nothing more: an
// offset at or past the end hands it none, and its count never exceeds 32 bits.
struct EncodedSpan {
    const uint8_t *bytes;
    // Kept as int, the type passed as decode_variant's length; parser_count holds it in range.
    int length;
};

EncodedSpan encoded_span(const PackedByteArray &p_self, int64_t p_offset) {
    const int64_t size = p_self.size();
    // An offset at or past the end still returns ptr(), but with length 0, so decode_variant is
    // asked to read no bytes. Callers have already refused negative offsets.
    if (p_offset >= size) {
        return EncodedSpan{p_self.ptr(), 0};
    }
    return EncodedSpan{p_self.ptr() + p_offset, parser_count(size - p_offset)};
}

bool func_PackedByteArray_has_encoded_var(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
    // Reports and answers false for a negative offset; encoded_span itself does not check the
    // lower bound.
    ERR_FAIL_COND_V(p_offset < 0, false);
    const EncodedSpan span = encoded_span(p_self, p_offset);
    Variant decoded;
    // Decodes in full into a Variant that is then discarded; any result other than OK answers
    // false.
    return decode_variant(decoded, span.bytes, span.length, nullptr, p_allow_objects) == OK;
}

Variant func_PackedByteArray_decode_var(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
    ERR_FAIL_COND_V(p_offset < 0, Variant());
    const EncodedSpan span = encoded_span(p_self, p_offset);
    Variant decoded;
    // A failed decode returns an empty Variant, just as a successful decode of an empty value
    // does; has_encoded_var tells the two apart.
    if (decode_variant(decoded, span.bytes, span.length, nullptr, p_allow_objects) != OK) {
        return Variant();
    }
    return decoded;
}

int64_t func_PackedByteArray_decode_var_size(const PackedByteArray &p_self, int64_t p_offset, bool p_allow_objects) {
    ERR_FAIL_COND_V(p_offset < 0, 0);
    const EncodedSpan span = encoded_span(p_self, p_offset);
    Variant decoded;
    int used = 0;
    // used receives the number of bytes the encoding took; a failed decode answers 0.
    if (decode_variant(decoded, span.bytes, span.length, &used, p_allow_objects) != OK) {
        return 0;
    }
    return used;
}

// Measures first, writes in place only when the whole encoding fits.
int64_t func_PackedByteArray_encode_var(PackedByteArray *p_self, int64_t p_offset, const Variant &p_value,
                                        bool p_allow_objects) {
    ERR_FAIL_COND_V(p_offset < 0, -1);
    const int64_t size = p_self->size();
    uint8_t *bytes = size > 0 ? p_self->ptrw() : nullptr;
    int length = 0;
    // The null buffer makes this first call set length to the encoding's size without writing
    // anything.
    if (encode_variant(p_value, nullptr, length, p_allow_objects) != OK) {
        return -1;
    }
    // The sum is done in unsigned 64 bits, so a huge offset cannot overflow it. For example,
    // offset 6 and length 8 on a 12-byte array need 14 bytes, so the method returns -1 and writes
    // nothing.
    if (uint64_t(p_offset) + uint64_t(length) > uint64_t(size)) {
        return -1;
    }
    // The second call writes at the offset; the script receives the measured length.
    encode_variant(p_value, bytes + p_offset, length, p_allow_objects);
    return length;
}

// --- Reinterpretation ------------------------------------------------------------------

template <typename T>
struct BytesAs;

// Each row gives one target element type its report texts: the script function name, the condition
// text built around the sizeof text, and the message tail naming the target array.
#define ZY_BYTES_AS_ROW(m_element, m_function, m_sizeof, m_tail)                                                       \
    template <>                                                                                                        \
    struct BytesAs<m_element> {                                                                                        \
        static constexpr const char *function = m_function;                                                            \
        static constexpr const char *condition = "Condition \"size % sizeof(" m_sizeof ")\" is true. Returning: dest"; \
        static constexpr const char *tail = m_tail;                                                                    \
    };
// Eight rows, one for each to_*_array binding in register_byte_array_own_methods.
ZY_BYTES_AS_ROW(int32_t, "func_PackedByteArray_decode_s32_array", "int32_t",
                " (size of 32-bit integer) to convert to PackedInt32Array.")
ZY_BYTES_AS_ROW(int64_t, "func_PackedByteArray_decode_s64_array", "int64_t",
                " (size of 64-bit integer) to convert to PackedInt64Array.")
ZY_BYTES_AS_ROW(float, "func_PackedByteArray_decode_float_array", "float",
                " (size of 32-bit float) to convert to PackedFloat32Array.")
ZY_BYTES_AS_ROW(double, "func_PackedByteArray_decode_double_array", "double",
                " (size of 64-bit double) to convert to PackedFloat64Array.")
ZY_BYTES_AS_ROW(Vector2, "func_PackedByteArray_decode_vector2_array", "Vector2",
                " (size of Vector2) to convert to PackedVector2Array.")
ZY_BYTES_AS_ROW(Vector3, "func_PackedByteArray_decode_vector3_array", "Vector3",
                " (size of Vector3) to convert to PackedVector3Array.")
ZY_BYTES_AS_ROW(Vector4, "func_PackedByteArray_decode_vector4_array", "Vector4",
                " (size of Vector4) to convert to PackedVector4Array.")
ZY_BYTES_AS_ROW(Color, "func_PackedByteArray_decode_color_array", "Color",
                " (size of Color variant) to convert to PackedColorArray.")
#undef ZY_BYTES_AS_ROW

// Whole elements only: a size that is not a multiple is refused, not cut.
template <typename T>
Vector<T> bytes_as(const PackedByteArray &p_self) {
    using Row = BytesAs<T>;
    Vector<T> dest;
    const int64_t size = p_self.size();
    // An empty array gives an empty result with no report.
    if (size == 0) {
        return dest;
    }
    // For example, 10 bytes read as int32_t fail because 10 % 4 is 2. The report builds its
    // message from sizeof(T) and the row's tail.
    if (unlikely(size % int64_t(sizeof(T)) != 0)) {
        _err_print_error(Row::function, __FILE__, __LINE__, Row::condition,
                         "PackedByteArray size must be a multiple of " + itos(int64_t(sizeof(T))) + Row::tail);
        return dest;
    }
    // Sizes dest to the element count; a resize that leaves dest empty is caught by the next
    // check.
    dest.resize(size / int64_t(sizeof(T)));
    if (unlikely(dest.is_empty())) {
        _err_print_error(Row::function, __FILE__, __LINE__, "Condition \"dest.is_empty()\" is true. Returning: dest");
        return dest;
    }
    // Copies the bytes in host layout straight into the elements; for example, 24 bytes become 3
    // int64_t values.
    memcpy(static_cast<void *>(dest.ptrw()), p_self.ptr(), size_t(size));
    return dest;
}

// --- Registration ----------------------------------------------------------------------

template <auto F>
void bind_bytes(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // BaseMethod wraps F with PackedByteArray as the receiver. p_defaults supply the last
    // parameters; for example, make_variant_vector(0) gives compress a mode of 0.
    register_builtin_method(Variant::PACKED_BYTE_ARRAY, StringName(p_name),
                            builtin_binding::BaseMethod<F, PackedByteArray>::make_info(p_defaults));
}

} // namespace

void register_byte_array_own_methods() {
    bind_bytes<&func_PackedByteArray_get_string_from_ascii>("get_string_from_ascii");
    bind_bytes<&func_PackedByteArray_get_string_from_utf8>("get_string_from_utf8");
    bind_bytes<&func_PackedByteArray_get_string_from_utf16>("get_string_from_utf16");
    bind_bytes<&func_PackedByteArray_get_string_from_utf32>("get_string_from_utf32");
    bind_bytes<&func_PackedByteArray_get_string_from_utf32>("get_string_from_wchar");
    // The encoding defaults to an empty String, which reaches the OS layer unchanged.
    bind_bytes<&func_PackedByteArray_get_string_from_multibyte_char>("get_string_from_multibyte_char",
                                                                     make_variant_vector(String()));
    bind_bytes<&func_PackedByteArray_hex_encode>("hex_encode");

    // Each default of 0 is the mode argument, which the method casts to Compression::Mode.
    bind_bytes<&func_PackedByteArray_compress>("compress", make_variant_vector(0));
    bind_bytes<&func_PackedByteArray_decompress>("decompress", make_variant_vector(0));
    bind_bytes<&func_PackedByteArray_decompress_dynamic>("decompress_dynamic", make_variant_vector(0));

// Expands once per scalar row into decode_<suffix>, bound to decode_scalar of that kind, such as
// decode_u16.
#define ZY_BIND_DECODE(m_suffix, ...) bind_bytes<&decode_scalar<Scalar_##m_suffix>>("decode_" #m_suffix);
    ZY_BYTE_SCALAR_LIST(ZY_BIND_DECODE)
#undef ZY_BIND_DECODE

    bind_bytes<&func_PackedByteArray_has_encoded_var>("has_encoded_var", make_variant_vector(false));
    bind_bytes<&func_PackedByteArray_decode_var>("decode_var", make_variant_vector(false));
    bind_bytes<&func_PackedByteArray_decode_var_size>("decode_var_size", make_variant_vector(false));

    // Each to_*_array name binds the bytes_as instance for its element type.
    bind_bytes<&bytes_as<int32_t>>("to_int32_array");
    bind_bytes<&bytes_as<int64_t>>("to_int64_array");
    bind_bytes<&bytes_as<float>>("to_float32_array");
    bind_bytes<&bytes_as<double>>("to_float64_array");
    bind_bytes<&bytes_as<Vector2>>("to_vector2_array");
    bind_bytes<&bytes_as<Vector3>>("to_vector3_array");
    bind_bytes<&bytes_as<Vector4>>("to_vector4_array");
    bind_bytes<&bytes_as<Color>>("to_color_array");

    // Offset 0 and count -1 as defaults make a call such as bswap16() swap every whole unit in the
    // array.
    const Vector<Variant> whole_array = make_variant_vector(int64_t(0), int64_t(-1));
    bind_bytes<&swap_units<2>>("bswap16", whole_array);
    bind_bytes<&swap_units<4>>("bswap32", whole_array);
    bind_bytes<&swap_units<8>>("bswap64", whole_array);

// The encode_<suffix> bindings come after the byte swaps, one per scalar row, in the list's order.
#define ZY_BIND_ENCODE(m_suffix, ...) bind_bytes<&encode_scalar<Scalar_##m_suffix>>("encode_" #m_suffix);
    ZY_BYTE_SCALAR_LIST(ZY_BIND_ENCODE)
#undef ZY_BIND_ENCODE

    bind_bytes<&func_PackedByteArray_encode_var>("encode_var", make_variant_vector(false));
}
