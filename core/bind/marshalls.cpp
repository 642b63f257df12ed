/*
 * Converts between Base64 text and three payloads: Variants in the binary encoding, raw bytes and
 * UTF-8 text. Encoding fills a byte buffer and passes it to CryptoCore's encoder. Decoding sizes a
 * buffer from the text length and decodes into it, then trims it, decodes a Variant from it or
 * reads it as UTF-8. A failure reports an error and returns an empty result.
 */
#include "core/bind/marshalls.h"

#include "core/crypto/crypto_core.h"
#include "core/io/marshalls.h"

#include <cstring>

namespace CoreBind {

String Marshalls::variant_to_base64(const Variant &p_var, bool p_full_objects) {
    int len = 0;
    // The first pass uses a null buffer and only measures the encoded size into len. The second
    // pass writes into a buffer of exactly that size.
    Error err = encode_variant(p_var, nullptr, len, p_full_objects);
    ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

    Vector<uint8_t> buff;
    buff.resize(len);
    err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
    ERR_FAIL_COND_V_MSG(err != OK, "", "Error when trying to encode Variant.");

    const String ret = CryptoCore::b64_encode_str(buff.ptr(), size_t(len));
    ERR_FAIL_COND_V(ret.is_empty(), ret);
    return ret;
}

Variant Marshalls::base64_to_variant(const String &p_str, bool p_allow_objects) {
    const CharString cstr = p_str.ascii();
    const size_t strlen = size_t(cstr.length());
    size_t len = 0;
    Vector<uint8_t> buf;
    // Every 4 Base64 characters yield at most 3 bytes. So 8 characters get a 7-byte buffer for at
    // most 6 decoded bytes, and len receives the real count.
    buf.resize(int64_t(strlen / 4 * 3 + 1));
    uint8_t *w = buf.ptrw();
    ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], size_t(buf.size()), &len, (unsigned char *)cstr.get_data(), strlen) !=
                        OK,
                    Variant());

    Variant v;
    const Error err = decode_variant(v, &w[0], int(len), nullptr, p_allow_objects);
    ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
    return v;
}

String Marshalls::raw_to_base64(const Vector<uint8_t> &p_arr) {
    const String ret = CryptoCore::b64_encode_str(p_arr.ptr(), size_t(p_arr.size()));
    ERR_FAIL_COND_V(ret.is_empty(), ret);
    return ret;
}

Vector<uint8_t> Marshalls::base64_to_raw(const String &p_str) {
    const CharString cstr = p_str.ascii();
    const size_t strlen = size_t(cstr.length());
    size_t arr_len = 0;
    Vector<uint8_t> buf;
    buf.resize(int64_t(strlen / 4 * 3 + 1));
    uint8_t *w = buf.ptrw();
    ERR_FAIL_COND_V(
        CryptoCore::b64_decode(&w[0], size_t(buf.size()), &arr_len, (unsigned char *)cstr.get_data(), strlen) != OK,
        Vector<uint8_t>());
    // Shrinks the buffer from its upper bound to the decoded count. For example, 8 characters
    // ending in one padding character decode to 5 bytes, so 7 shrinks to 5.
    buf.resize(int64_t(arr_len));
    return buf;
}

String Marshalls::utf8_to_base64(const String &p_str) {
    // Empty text returns early, since its Base64 form is also empty and the check below would
    // report that as a failure.
    if (p_str.is_empty()) {
        return String();
    }
    const CharString cstr = p_str.utf8();
    const String ret =
        CryptoCore::b64_encode_str(reinterpret_cast<const uint8_t *>(cstr.get_data()), size_t(cstr.length()));
    ERR_FAIL_COND_V(ret.is_empty(), ret);
    return ret;
}

String Marshalls::base64_to_utf8(const String &p_str) {
    const CharString cstr = p_str.ascii();
    const size_t strlen = size_t(cstr.length());
    size_t len = 0;
    Vector<uint8_t> buf;
    // Two spare bytes instead of one leave room for the terminator written after the decoded
    // bytes. For example, 4 characters give a 5-byte buffer, at most 3 decoded bytes, and the zero
    // at index 3.
    buf.resize(int64_t(strlen / 4 * 3 + 2));
    uint8_t *w = buf.ptrw();
    ERR_FAIL_COND_V(CryptoCore::b64_decode(&w[0], size_t(buf.size()), &len, (unsigned char *)cstr.get_data(), strlen) !=
                        OK,
                    String());
    w[len] = 0;
    return String::utf8(reinterpret_cast<const char *>(w));
}

void Marshalls::_bind_methods() {
    ClassDB::bind_method("variant_to_base64", &Marshalls::variant_to_base64, DEFVAL(false));
    ClassDB::bind_method("base64_to_variant", &Marshalls::base64_to_variant, DEFVAL(false));
    ClassDB::bind_method("raw_to_base64", &Marshalls::raw_to_base64);
    ClassDB::bind_method("base64_to_raw", &Marshalls::base64_to_raw);
    ClassDB::bind_method("utf8_to_base64", &Marshalls::utf8_to_base64);
    ClassDB::bind_method("base64_to_utf8", &Marshalls::base64_to_utf8);
}

Marshalls::~Marshalls() {
    // Only the instance the constructor published clears the singleton, so destroying a temporary
    // instance leaves it set.
    if (singleton == this) {
        singleton = nullptr;
    }
}

} // namespace CoreBind
