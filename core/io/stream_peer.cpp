/*
 * Builds typed, endian-aware reads and writes on top of four byte-transfer primitives, and
 * provides two implementations of those primitives. The number helpers copy a value's bytes,
 * reverse them when big_endian is set, and pass them to put_data or fill them from get_data;
 * strings and Variants go as a 32-bit length followed by bytes. Script-facing wrappers return the
 * error and the data together in a two-element array. StreamPeerBuffer keeps the bytes in memory
 * with one cursor shared by reads and writes, and StreamPeerExtension forwards the primitives to
 * script overrides.
 */
#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"
#include "core/math/half_float.h"

#include <cstring>
#include <type_traits>

namespace {

// Reverses a byte run in place: a 16-bit 0x1234 stored as 34 12 becomes 12 34. The middle byte of
// an odd count stays where it is.
void stream_peer_swap_bytes(uint8_t *p_bytes, int p_count) {
    for (int i = 0; i < p_count / 2; i++) {
        const uint8_t tmp = p_bytes[i];
        p_bytes[i] = p_bytes[p_count - 1 - i];
        p_bytes[p_count - 1 - i] = tmp;
    }
}

} // namespace

// The host is little-endian; big-endian peers reverse each number.
template <typename T>
void StreamPeer::_put_number(T p_value) {
    uint8_t buf[sizeof(T)];
    memcpy(buf, &p_value, sizeof(T));
    if (big_endian) {
        stream_peer_swap_bytes(buf, sizeof(T));
    }
    put_data(buf, sizeof(T));
}

template <typename T>
T StreamPeer::_get_number() {
    // Zero-filled, so bytes that a failed read leaves unwritten read back as zero.
    uint8_t buf[sizeof(T)] = {};
    get_data(buf, sizeof(T));
    if (big_endian) {
        stream_peer_swap_bytes(buf, sizeof(T));
    }
    T value;
    memcpy(&value, buf, sizeof(T));
    return value;
}

Error StreamPeer::_put_data(const PackedByteArray &p_data) {
    const int len = p_data.size();
    // An empty array succeeds without calling put_data.
    if (len == 0) {
        return OK;
    }
    return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const PackedByteArray &p_data) {
    Array ret;
    const int len = p_data.size();
    if (len == 0) {
        ret.push_back(OK);
        ret.push_back(0);
        return ret;
    }
    int sent = 0;
    const Error err = put_partial_data(p_data.ptr(), len, sent);
    ret.push_back(err);
    // The sent count is forced to 0 on error; the result is always [error, count].
    ret.push_back(err != OK ? 0 : sent);
    return ret;
}

Array StreamPeer::_get_data(int p_bytes) {
    Array ret;
    PackedByteArray data;
    data.resize_initialized(p_bytes);
    // A size that could not be allocated yields ERR_OUT_OF_MEMORY with an empty array in place of
    // the data.
    if (data.size() != p_bytes) {
        ret.push_back(ERR_OUT_OF_MEMORY);
        ret.push_back(PackedByteArray());
        return ret;
    }
    const Error err = get_data(data.ptrw(), p_bytes);
    ret.push_back(err);
    ret.push_back(data);
    return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
    Array ret;
    PackedByteArray data;
    data.resize_initialized(p_bytes);
    if (data.size() != p_bytes) {
        ret.push_back(ERR_OUT_OF_MEMORY);
        ret.push_back(PackedByteArray());
        return ret;
    }
    int received = 0;
    const Error err = get_partial_data(data.ptrw(), p_bytes, received);
    // On error the data is dropped; on a short read it is trimmed to the bytes actually received.
    if (err != OK) {
        data.resize(0);
    } else if (received != data.size()) {
        data.resize(received);
    }
    ret.push_back(err);
    ret.push_back(data);
    return ret;
}

void StreamPeer::put_8(int8_t p_val) {
    put_data(reinterpret_cast<const uint8_t *>(&p_val), 1);
}

void StreamPeer::put_u8(uint8_t p_val) {
    put_data(&p_val, 1);
}

void StreamPeer::put_16(int16_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_u16(uint16_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_32(int32_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_u32(uint32_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_64(int64_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_u64(uint64_t p_val) {
    _put_number(p_val);
}

void StreamPeer::put_half(float p_val) {
    // Stored as 16 bits; the conversion truncates rather than rounds, so precision is lost.
    _put_number(half_float::from_float_truncated(p_val));
}

void StreamPeer::put_float(float p_val) {
    _put_number(p_val);
}

void StreamPeer::put_double(double p_val) {
    _put_number(p_val);
}

void StreamPeer::put_string(const String &p_string) {
    // ASCII encoding. The length prefix counts bytes and no terminator is sent, so "abc" goes as 3
    // in 32 bits followed by three bytes.
    const CharString cs = p_string.ascii();
    put_u32(uint32_t(cs.length()));
    put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
    const CharString cs = p_string.utf8();
    put_u32(uint32_t(cs.length()));
    put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

uint8_t StreamPeer::get_u8() {
    uint8_t buf = 0;
    get_data(&buf, 1);
    return buf;
}

int8_t StreamPeer::get_8() {
    return int8_t(get_u8());
}

uint16_t StreamPeer::get_u16() {
    return _get_number<uint16_t>();
}

int16_t StreamPeer::get_16() {
    return _get_number<int16_t>();
}

uint32_t StreamPeer::get_u32() {
    return _get_number<uint32_t>();
}

int32_t StreamPeer::get_32() {
    return _get_number<int32_t>();
}

uint64_t StreamPeer::get_u64() {
    return _get_number<uint64_t>();
}

int64_t StreamPeer::get_64() {
    return _get_number<int64_t>();
}

float StreamPeer::get_half() {
    return half_float::to_float(_get_number<uint16_t>());
}

float StreamPeer::get_float() {
    return _get_number<float>();
}

double StreamPeer::get_double() {
    return _get_number<double>();
}

String StreamPeer::get_string(int p_bytes) {
    // A negative size means the length is read from the stream's 32-bit prefix; a prefix of 2^31
    // or more reads as negative and fails.
    if (p_bytes < 0) {
        p_bytes = get_32();
    }
    ERR_FAIL_COND_V(p_bytes < 0, String());

    Vector<uint8_t> buf;
    const Error err = get_data_growing(buf, p_bytes);
    ERR_FAIL_COND_V(err != OK, String());
    const char *text = reinterpret_cast<const char *>(buf.ptr());
    // The text stops at the first zero byte, and each remaining byte becomes one Latin-1
    // character.
    return String::latin1(Span<char>(text, strnlen(text, size_t(buf.size()))));
}

String StreamPeer::get_utf8_string(int p_bytes) {
    if (p_bytes < 0) {
        p_bytes = get_32();
    }
    ERR_FAIL_COND_V(p_bytes < 0, String());

    Vector<uint8_t> buf;
    const Error err = get_data_growing(buf, p_bytes);
    ERR_FAIL_COND_V(err != OK, String());
    // Unlike get_string, the full byte count is decoded, zero bytes included.
    return String::utf8(reinterpret_cast<const char *>(buf.ptr()), buf.size());
}

// A value that cannot be encoded is reported and nothing is written: a length
// prefix over unwritten bytes would read back as a different value.
void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
    int len = 0;
    // The first pass, with a null buffer, only measures the encoded size; the second writes into a
    // buffer of that size.
    Error err = encode_variant(p_variant, nullptr, len, p_full_objects, 0);
    ERR_FAIL_COND_MSG(err != OK, "Error when trying to encode Variant.");
    Vector<uint8_t> buf;
    err = buf.resize(len);
    ERR_FAIL_COND(err != OK);
    err = encode_variant(p_variant, buf.ptrw(), len, p_full_objects, 0);
    ERR_FAIL_COND_MSG(err != OK, "Error when trying to encode Variant.");
    put_32(len);
    put_data(buf.ptr(), len);
}

Variant StreamPeer::get_var(bool p_allow_objects) {
    const int32_t len = get_32();
    Vector<uint8_t> var;
    // A negative length is refused before anything is allocated.
    Error err = len < 0 ? ERR_INVALID_PARAMETER : get_data_growing(var, len);
    ERR_FAIL_COND_V(err != OK, Variant());

    Variant ret;
    err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
    ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
    return ret;
}

Error StreamPeer::get_data_growing(Vector<uint8_t> &r_data, int64_t p_bytes) {
    // Lengths are limited to what an int count can address.
    ERR_FAIL_COND_V(p_bytes < 0 || p_bytes > INT32_MAX, ERR_INVALID_PARAMETER);
    // Memory grows only as data arrives, so a length far larger than what the peer actually sends
    // is not allocated up front. Example for 200000 bytes: read 65536, grow to 131072 and read
    // 65536 more, then grow to 200000 and read the last 68928.
    static constexpr int64_t FIRST_STEP = 64 * 1024;
    int64_t received = 0;
    Error err = r_data.resize(MIN(p_bytes, FIRST_STEP));
    while (err == OK && received < p_bytes) {
        if (received == r_data.size()) {
            // Doubling keeps the copies linear and the buffer within twice what arrived.
            err = r_data.resize(MIN(p_bytes, received * 2));
            if (err != OK) {
                break;
            }
        }
        const int64_t chunk = r_data.size() - received;
        err = get_data(r_data.ptrw() + received, int(chunk));
        // The count advances even when get_data failed; the loop then ends on err.
        received += chunk;
    }
    return err;
}

void StreamPeer::_bind_methods() {
    ClassDB::bind_method("put_data", &StreamPeer::_put_data);
    ClassDB::bind_method("put_partial_data", &StreamPeer::_put_partial_data);
    ClassDB::bind_method("get_data", &StreamPeer::_get_data);
    ClassDB::bind_method("get_partial_data", &StreamPeer::_get_partial_data);
    ClassDB::bind_method("get_available_bytes", &StreamPeer::get_available_bytes);
    ClassDB::bind_method("set_big_endian", &StreamPeer::set_big_endian);
    ClassDB::bind_method("is_big_endian_enabled", &StreamPeer::is_big_endian_enabled);

    ClassDB::bind_method("put_8", &StreamPeer::put_8);
    ClassDB::bind_method("put_u8", &StreamPeer::put_u8);
    ClassDB::bind_method("put_16", &StreamPeer::put_16);
    ClassDB::bind_method("put_u16", &StreamPeer::put_u16);
    ClassDB::bind_method("put_32", &StreamPeer::put_32);
    ClassDB::bind_method("put_u32", &StreamPeer::put_u32);
    ClassDB::bind_method("put_64", &StreamPeer::put_64);
    ClassDB::bind_method("put_u64", &StreamPeer::put_u64);
    ClassDB::bind_method("put_half", &StreamPeer::put_half);
    ClassDB::bind_method("put_float", &StreamPeer::put_float);
    ClassDB::bind_method("put_double", &StreamPeer::put_double);
    ClassDB::bind_method("put_string", &StreamPeer::put_string);
    ClassDB::bind_method("put_utf8_string", &StreamPeer::put_utf8_string);
    ClassDB::bind_method("put_var", &StreamPeer::put_var, DEFVAL(false));

    ClassDB::bind_method("get_8", &StreamPeer::get_8);
    ClassDB::bind_method("get_u8", &StreamPeer::get_u8);
    ClassDB::bind_method("get_16", &StreamPeer::get_16);
    ClassDB::bind_method("get_u16", &StreamPeer::get_u16);
    ClassDB::bind_method("get_32", &StreamPeer::get_32);
    ClassDB::bind_method("get_u32", &StreamPeer::get_u32);
    ClassDB::bind_method("get_64", &StreamPeer::get_64);
    ClassDB::bind_method("get_u64", &StreamPeer::get_u64);
    ClassDB::bind_method("get_half", &StreamPeer::get_half);
    ClassDB::bind_method("get_float", &StreamPeer::get_float);
    ClassDB::bind_method("get_double", &StreamPeer::get_double);
    ClassDB::bind_method("get_string", &StreamPeer::get_string, DEFVAL(-1));
    ClassDB::bind_method("get_utf8_string", &StreamPeer::get_utf8_string, DEFVAL(-1));
    ClassDB::bind_method("get_var", &StreamPeer::get_var, DEFVAL(false));

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

// --- StreamPeerBuffer ---------------------------------------------------------------------------------------

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
    // A write with nothing to write, or with no source, succeeds without moving the cursor.
    if (p_bytes <= 0 || !p_data) {
        return OK;
    }
    // Writes at the cursor, overwriting existing bytes and extending the array past its end: with
    // the cursor at 10, a size of 12 and 5 bytes, the array grows to 15.
    const int64_t end = int64_t(pointer) + p_bytes;
    ERR_FAIL_COND_V_MSG(end > INT32_MAX, ERR_OUT_OF_MEMORY, "A buffer stream holds at most 2 GiB.");
    if (data.size() < end) {
        const Error err = data.resize_initialized(int(end));
        if (err != OK) {
            return err;
        }
    }
    memcpy(data.ptrw() + pointer, p_data, size_t(p_bytes));
    pointer += p_bytes;
    return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
    // A buffer accepts every byte it is given, so the full count is reported as sent.
    r_sent = p_bytes;
    return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
    int received = 0;
    get_partial_data(p_buffer, p_bytes, received);
    // A short read is an error, yet the cursor has still moved past the bytes that were available.
    return received == p_bytes ? OK : ERR_INVALID_PARAMETER;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
    if (p_bytes <= 0) {
        r_received = 0;
        return OK;
    }
    // A read past the end is clamped to the bytes between the cursor and the end; with nothing
    // left it succeeds with 0 bytes.
    if (int64_t(pointer) + p_bytes > data.size()) {
        r_received = data.size() - pointer;
        if (r_received <= 0) {
            r_received = 0;
            return OK;
        }
    } else {
        r_received = p_bytes;
    }
    memcpy(p_buffer, data.ptr() + pointer, size_t(r_received));
    pointer += r_received;
    return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
    return data.size() - pointer;
}

void StreamPeerBuffer::seek(int p_pos) {
    ERR_FAIL_COND(p_pos < 0);
    // Seeking to exactly the size is allowed and puts the cursor at the end.
    ERR_FAIL_COND(p_pos > data.size());
    pointer = p_pos;
}

void StreamPeerBuffer::resize(int p_size) {
    // Only the array changes; the cursor keeps its position.
    data.resize_initialized(p_size);
}

void StreamPeerBuffer::set_data_array(const PackedByteArray &p_data) {
    // Replacing the data rewinds the cursor to the start.
    data = p_data;
    pointer = 0;
}

void StreamPeerBuffer::clear() {
    data.clear();
    pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
    Ref<StreamPeerBuffer> spb;
    spb.instantiate();
    // Only the data array is assigned; the copy's cursor is not taken from this buffer.
    spb->data = data;
    return spb;
}

void StreamPeerBuffer::_bind_methods() {
    ClassDB::bind_method("seek", &StreamPeerBuffer::seek);
    ClassDB::bind_method("get_size", &StreamPeerBuffer::get_size);
    ClassDB::bind_method("get_position", &StreamPeerBuffer::get_position);
    ClassDB::bind_method("resize", &StreamPeerBuffer::resize);
    ClassDB::bind_method("set_data_array", &StreamPeerBuffer::set_data_array);
    ClassDB::bind_method("get_data_array", &StreamPeerBuffer::get_data_array);
    ClassDB::bind_method("clear", &StreamPeerBuffer::clear);
    ClassDB::bind_method("duplicate", &StreamPeerBuffer::duplicate);

    ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}

// The data transfers have no required report of their own: a missing one warns
// once and fails.

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
    // ret stays FAILED when there is no override, and the sent count that the override reports is
    // not passed on.
    Error ret = FAILED;
    int sent = 0;
    if (!_zyvirtual__put_data_call(p_data, p_bytes, &sent, ret)) {
        WARN_PRINT_ONCE("StreamPeerExtension::_put_data is unimplemented!");
    }
    return ret;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
    Error ret = FAILED;
    if (!_zyvirtual__put_partial_data_call(p_data, p_bytes, &r_sent, ret)) {
        WARN_PRINT_ONCE("StreamPeerExtension::_put_partial_data is unimplemented!");
    }
    return ret;
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
    Error ret = FAILED;
    int received = 0;
    if (!_zyvirtual__get_data_call(p_buffer, p_bytes, &received, ret)) {
        WARN_PRINT_ONCE("StreamPeerExtension::_get_data is unimplemented!");
    }
    return ret;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
    Error ret = FAILED;
    if (!_zyvirtual__get_partial_data_call(p_buffer, p_bytes, &r_received, ret)) {
        WARN_PRINT_ONCE("StreamPeerExtension::_get_partial_data is unimplemented!");
    }
    return ret;
}

int StreamPeerExtension::get_available_bytes() const {
    int ret = 0;
    // Without an override this reports 0 and, unlike the transfers, prints no warning.
    _zyvirtual__get_available_bytes_call(ret);
    return ret;
}
