/*
 * Stores content as AES-256 CFB ciphertext behind a header of an optional MAGIC, a 16-byte MD5 of
 * the plaintext, the 64-bit plaintext length and a 16-byte IV. Both directions keep the whole
 * plaintext in data: open_and_parse decrypts and verifies everything up front and reads copy from
 * data, while writes fill data and _close hashes, pads, encrypts and appends it at the base file's
 * current position. Writers without a supplied IV draw one from a shared random generator, which
 * deinitialize frees.
 */
#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"

#include <cstring>

namespace {

// Shared by every writer that needs a fresh IV; made on first use.
CryptoCore::RandomGenerator *file_access_encrypted_rng = nullptr;

// Rounds up to a multiple of the 16-byte AES block: 20 becomes 32, while 16 and 0 stay as they
// are.
uint64_t file_access_encrypted_padded(uint64_t p_length) {
    return (p_length + 15) & ~uint64_t(15);
}

} // namespace

void FileAccessEncrypted::deinitialize() {
    if (file_access_encrypted_rng) {
        memdelete(file_access_encrypted_rng);
        file_access_encrypted_rng = nullptr;
    }
}

// The key must be 32 bytes. Write mode only records the base file, key and IV; nothing reaches the
// base file until _close.
Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode,
                                          bool p_with_magic, const Vector<uint8_t> &p_iv) {
    ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE,
                        "Can't open file while another file from path '" + file->get_path_absolute() + "' is open.");
    ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);

    pos = 0;
    eof = false;
    use_magic = p_with_magic;

    if (p_mode == MODE_WRITE_AES256) {
        data.clear();
        writing = true;
        file = p_base;
        key = p_key;
        if (!p_iv.is_empty()) {
            ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
            iv = p_iv;
            return OK;
        }
        iv.resize(16);
        // If init fails, the generator is freed so that the next writer tries to create it again.
        if (!file_access_encrypted_rng) {
            file_access_encrypted_rng = memnew(CryptoCore::RandomGenerator);
            if (file_access_encrypted_rng->init() != OK) {
                memdelete(file_access_encrypted_rng);
                file_access_encrypted_rng = nullptr;
                ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
            }
        }
        const Error err = file_access_encrypted_rng->get_random_bytes(iv.ptrw(), 16);
        ERR_FAIL_COND_V(err != OK, err);
        return OK;
    }
    if (p_mode != MODE_READ) {
        return OK;
    }

    writing = false;
    key = p_key;
    if (use_magic) {
        const uint32_t magic = p_base->get_32();
        ERR_FAIL_COND_V(magic != MAGIC, ERR_FILE_UNRECOGNIZED);
    }
    uint8_t md5d[16];
    // Header fields are read in the same order _close writes them.
    p_base->get_buffer(md5d, 16);
    length = p_base->get_64();
    iv.resize(16);
    p_base->get_buffer(iv.ptrw(), 16);
    // The ciphertext starts here, right after the IV.
    base = p_base->get_position();
    // Compared without the sum overflowing, so a huge length cannot wrap around.
    ERR_FAIL_COND_V(p_base->get_length() < base || p_base->get_length() - base < length, ERR_FILE_CORRUPT);

    // The ciphertext is stored padded, so the padded size is what gets read: a 20-byte plaintext
    // occupies 32 bytes.
    const uint64_t ds = file_access_encrypted_padded(length);
    ERR_FAIL_COND_V(data.resize(int64_t(ds)) != OK, ERR_OUT_OF_MEMORY);
    const uint64_t blen = p_base->get_buffer(data.ptrw(), ds);
    ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

    {
        CryptoCore::AESContext ctx;
        ctx.set_encode_key(key.ptr(), 256);
        uint8_t running_iv[16];
        // Decrypts with a copy of the IV so that iv keeps the value read from the header.
        std::memcpy(running_iv, iv.ptr(), 16);
        ctx.decrypt_cfb(ds, running_iv, data.ptr(), data.ptrw());
    }
    // Drops the padding before hashing, since the stored MD5 covers only the plaintext.
    data.resize(int64_t(length));

    uint8_t hash[16];
    ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), data.size(), hash) != OK, ERR_BUG);
    ERR_FAIL_COND_V_MSG(std::memcmp(hash, md5d, 16) != 0, ERR_FILE_CORRUPT,
                        "The MD5 sum of the decrypted file does not match the expected value. It could be that the "
                        "file is corrupt, or that the provided decryption key is invalid.");
    // file is set only after every check passes, so a failed read open leaves is_open false and
    // the object can be opened again.
    file = p_base;
    return OK;
}

// Derives the key from a password. The MD5 of its UTF-8 bytes is written out as 32 lowercase hex
// characters, and those characters' bytes form the 32-byte key; a digest byte 0x3a contributes '3'
// and 'a'.
Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
    const CharString utf8 = p_key.utf8();
    uint8_t digest[16];
    CryptoCore::md5(reinterpret_cast<const uint8_t *>(utf8.get_data()), size_t(utf8.length()), digest);
    static const char hex[] = "0123456789abcdef";
    Vector<uint8_t> key;
    key.resize(32);
    for (int i = 0; i < 16; i++) {
        key.write[i * 2] = uint8_t(hex[digest[i] >> 4]);
        key.write[i * 2 + 1] = uint8_t(hex[digest[i] & 0xf]);
    }
    return open_and_parse(p_base, key, p_mode);
}

// Builds a writer's output here. The plaintext hash, the unpadded length and the IV go into the
// header, then the padded copy is encrypted in place and appended. A reader recomputes the padding
// from the stored length.
void FileAccessEncrypted::_close() {
    if (file.is_null()) {
        return;
    }
    if (writing) {
        uint8_t hash[16];
        ERR_FAIL_COND(CryptoCore::md5(data.ptr(), data.size(), hash) != OK);
        const uint64_t len = data.size();
        Vector<uint8_t> compressed;
        compressed.resize_initialized(int64_t(file_access_encrypted_padded(len)));
        if (len) {
            std::memcpy(compressed.ptrw(), data.ptr(), len);
        }
        if (use_magic) {
            file->store_32(MAGIC);
        }
        file->store_buffer(hash, 16);
        file->store_64(len);
        file->store_buffer(iv.ptr(), 16);
        {
            CryptoCore::AESContext ctx;
            ctx.set_encode_key(key.ptr(), 256);
            ctx.encrypt_cfb(compressed.size(), iv.ptrw(), compressed.ptr(), compressed.ptrw());
        }
        file->store_buffer(compressed.ptr(), compressed.size());
        data.clear();
    }
    file.unref();
}

FileAccessEncrypted::~FileAccessEncrypted() {
    _close();
}

String FileAccessEncrypted::get_path() const {
    return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
    return file.is_valid() ? file->get_path_absolute() : String();
}

// Clamps to the data length instead of failing, and clears eof so that reading after a seek back
// works again.
void FileAccessEncrypted::seek(uint64_t p_position) {
    const uint64_t len = get_length();
    pos = p_position > len ? len : p_position;
    eof = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
    seek(get_length() + p_position);
}

// Copies at most what remains after pos, and a short read sets eof: asking for 10 bytes with 4
// left returns 4.
uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
    if (p_length == 0) {
        return 0;
    }
    ERR_FAIL_NULL_V(p_dst, -1);
    const uint64_t left = get_length() - pos;
    const uint64_t to_copy = p_length < left ? p_length : left;
    if (to_copy) {
        std::memcpy(p_dst, data.ptr() + pos, to_copy);
    }
    pos += to_copy;
    if (to_copy < p_length) {
        eof = true;
    }
    return to_copy;
}

void FileAccessEncrypted::flush() {
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

// Overwrites from pos and grows data when the write reaches the end: with 12 bytes stored, writing
// 4 at pos 10 resizes data to 14.
bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
    if (p_length == 0) {
        return true;
    }
    ERR_FAIL_NULL_V(p_src, false);
    if (pos + p_length >= get_length()) {
        ERR_FAIL_COND_V(data.resize(int64_t(pos + p_length)) != OK, false);
    }
    std::memcpy(data.ptrw() + pos, p_src, p_length);
    pos += p_length;
    return true;
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
    return FileAccess::open(p_name, READ).is_valid();
}

// Like the other queries below, this answers only while a base file is held.
uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
    return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
    return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
    return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

uint32_t FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
    return file.is_valid() ? file->_get_unix_permissions(p_file) : 0;
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
    return file.is_valid() ? file->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
    return file.is_valid() && file->_get_hidden_attribute(p_file);
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
    return file.is_valid() ? file->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
    return file.is_valid() && file->_get_read_only_attribute(p_file);
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
    return file.is_valid() ? file->_set_read_only_attribute(p_file, p_ro) : FAILED;
}
