/*
 * Builds a pack file in one pass. pck_start writes a header in which two 64-bit slots are left at
 * zero. add_file and add_file_removal append aligned content and record an Entry for each call.
 * flush writes the directory and patches its offset into the header. The output stays open in file
 * between these calls, and add_file, add_file_removal and flush fail with ERR_INVALID_PARAMETER
 * while no output is open. File content and the directory can each be encrypted with the one
 * 32-byte key parsed in pck_start.
 */
#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"

#include <cstdio>

void PCKPacker::_bind_methods() {
    ClassDB::bind_method("pck_start", &PCKPacker::pck_start, DEFVAL(32),
                         DEFVAL("0000000000000000000000000000000000000000000000000000000000000000"), DEFVAL(false));
    ClassDB::bind_method("add_file", &PCKPacker::add_file, DEFVAL(false));
    ClassDB::bind_method("add_file_removal", &PCKPacker::add_file_removal);
    ClassDB::bind_method("flush", &PCKPacker::flush, DEFVAL(false));
}

// A session still open at destruction gets its directory written, so the pack is not left without
// one.
PCKPacker::~PCKPacker() {
    if (file.is_valid()) {
        flush(false);
    }
}

void PCKPacker::_pad_to_alignment() {
    const uint64_t pos = file->get_position();
    // Writes zero bytes up to the next multiple of alignment. With alignment 32, position 100 gets
    // 28 bytes. Position 128 gets none, because the outer modulo turns a full 32 into 0.
    const uint64_t pad = (alignment - pos % alignment) % alignment;
    for (uint64_t i = 0; i < pad; i++) {
        file->store_8(0);
    }
}

Vector<uint8_t> PCKPacker::_key_bytes() const {
    Vector<uint8_t> bytes;
    bytes.resize(32);
    for (int i = 0; i < 32; i++) {
        bytes.write[i] = key[i];
    }
    return bytes;
}

namespace {

// Accepts exactly 64 hexadecimal digits in either case, one pair per key byte.
bool pck_packer_is_hex_key(const String &p_key) {
    if (p_key.length() != 64) {
        return false;
    }
    for (int i = 0; i < 64; i++) {
        const char32_t c = p_key[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Expects a lower-case digit already checked by pck_packer_is_hex_key; pck_start lowers the key
// first, so 'A' never reaches the subtraction from 'a'.
uint8_t pck_packer_nibble(char32_t p_c) {
    if (p_c >= '0' && p_c <= '9') {
        return uint8_t(p_c - '0');
    }
    return uint8_t(p_c - 'a' + 10);
}

String pck_packer_target(const String &p_path) {
    const String simplified = p_path.simplify_path();
    return simplified.begins_with("res://") ? simplified.substr(6) : simplified;
}

} // namespace

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
    ERR_FAIL_COND_V_MSG(!pck_packer_is_hex_key(p_key), ERR_CANT_CREATE,
                        "Invalid Encryption Key (must be 64 characters long).");
    ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");
    const String lower = p_key.to_lower();
    for (int i = 0; i < 32; i++) {
        // Each byte comes from a digit pair, high nibble first: "a3" gives 10 << 4 | 3 = 163.
        key[i] = uint8_t((pck_packer_nibble(lower[i * 2]) << 4) | pck_packer_nibble(lower[i * 2 + 1]));
    }
    encrypt_directory = p_encrypt_directory;

    file = FileAccess::open(p_pck_path, FileAccess::WRITE);
    ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, "Can't open file to write: '" + p_pck_path + "'.");
    alignment = p_alignment;

    file->store_32(PACK_HEADER_MAGIC);
    file->store_32(PACK_FORMAT_VERSION);
    file->store_32(4);
    file->store_32(6);
    file->store_32(3);
    // The flags word records that entry offsets are relative to the file base, as flush writes
    // them, and whether the directory is encrypted.
    file->store_32(PACK_REL_FILEBASE | (encrypt_directory ? PACK_DIR_ENCRYPTED : 0));
    // Remembers where the file-base slot is so it can be patched once the padded header length is
    // known; directory_field is patched only in flush.
    file_base_field = file->get_position();
    file->store_64(0);
    directory_field = file->get_position();
    file->store_64(0);
    for (int i = 0; i < 16; i++) {
        file->store_32(0);
    }
    _pad_to_alignment();
    file_base = file->get_position();
    // Fills in the file-base slot, then returns to the aligned end of the header, where the first
    // file goes.
    file->seek(file_base_field);
    file->store_64(file_base);
    file->seek(file_base);
    entries.clear();
    return OK;
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
    ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
    Ref<FileAccess> src = FileAccess::open(p_source_path, FileAccess::READ);
    if (src.is_null()) {
        return ERR_FILE_CANT_OPEN;
    }
    Entry entry;
    entry.path = pck_packer_target(p_target_path);
    entry.src_path = p_source_path;
    // ofs is the absolute position in the pack and flush subtracts file_base from it. size and the
    // MD5 describe the source bytes, not what encryption writes.
    entry.ofs = file->get_position();
    entry.size = src->get_length();
    const Vector<uint8_t> content = FileAccess::get_file_as_bytes(p_source_path);
    CryptoCore::md5(content.ptr(), content.size(), entry.md5);
    entry.encrypted = p_encrypt;

    if (p_encrypt) {
        Ref<FileAccessEncrypted> fae;
        fae.instantiate();
        ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
        const Error err = fae->open_and_parse(file, _key_bytes(), FileAccessEncrypted::MODE_WRITE_AES256, false);
        ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
        fae->store_buffer(content);
        fae->close();
    } else {
        file->store_buffer(content);
    }
    // Every file, plain or encrypted, starts on an alignment boundary because the end of the
    // previous one is padded.
    _pad_to_alignment();
    entries.push_back(entry);
    return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
    ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
    // A removal writes no content: its Entry keeps size 0 and a zeroed MD5, and only the removal
    // flag marks it.
    Entry entry;
    entry.path = pck_packer_target(p_target_path);
    entry.ofs = file->get_position();
    entry.removal = true;
    entries.push_back(entry);
    return OK;
}

Error PCKPacker::flush(bool p_verbose) {
    ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
    _pad_to_alignment();
    const uint64_t dir_offset = file->get_position();
    file->seek(directory_field);
    file->store_64(dir_offset);
    file->seek(dir_offset);
    // The entry count is written in plain form even when the records after it are encrypted.
    file->store_32(uint32_t(entries.size()));

    Ref<FileAccess> dir = file;
    Ref<FileAccessEncrypted> fae;
    if (encrypt_directory) {
        fae.instantiate();
        ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
        const Error err = fae->open_and_parse(file, _key_bytes(), FileAccessEncrypted::MODE_WRITE_AES256, false);
        ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
        dir = fae;
    }

    const int count = entries.size();
    for (int i = 0; i < count; i++) {
        const Entry &entry = entries[i];
        const CharString utf8 = entry.path.utf8();
        // The path length is rounded up to a multiple of 4 and the gap is filled with zeros: a
        // 5-byte UTF-8 path is stored as length 8 plus 3 zero bytes.
        const uint32_t padded = (uint32_t(utf8.length()) + 3) & ~3u;
        dir->store_32(padded);
        dir->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
        for (uint32_t pad = utf8.length(); pad < padded; pad++) {
            dir->store_8(0);
        }
        dir->store_64(entry.ofs - file_base);
        dir->store_64(entry.size);
        dir->store_buffer(entry.md5, 16);
        dir->store_32((entry.encrypted ? PACK_FILE_ENCRYPTED : 0) | (entry.removal ? PACK_FILE_REMOVAL : 0));
        // The percentage counts entries already written, so the first line shows 0% and the last
        // stays below 100%.
        if (p_verbose) {
            char line[64];
            snprintf(line, sizeof(line), "[%d/%d - %d%%] PCKPacker flush: ", i, count,
                     int(float(i) / float(count) * 100.0f));
            print_line(String(line) + entry.src_path + " -> " + entry.path);
        }
    }
    if (fae.is_valid()) {
        fae->close();
    }
    // Dropping the output ends the session: the destructor will not flush again, and further calls
    // need a new pck_start.
    file.unref();
    return OK;
}
