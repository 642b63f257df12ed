#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_patched.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"

#include <cstring>

#ifndef ZYREL_SCRIPT_ENCRYPTION_KEY_BYTES
#define ZYREL_SCRIPT_ENCRYPTION_KEY_BYTES 0
#endif

// Copied into a fresh 32-byte key vector each time an encrypted pack directory or entry is opened;
// its initialiser is the build-time byte list macro.
uint8_t script_encryption_key[32] = {ZYREL_SCRIPT_ENCRYPTION_KEY_BYTES};

// Registry.

PackedData::PathDigest::PathDigest(const String &p_normalised_path) {
    const CharString utf8 = p_normalised_path.utf8();
    uint8_t digest[16];
    CryptoCore::md5(reinterpret_cast<const uint8_t *>(utf8.get_data()), size_t(utf8.length()), digest);
    // Packs the digest little-endian: digest[0] lands in the low byte of a and digest[8] in the
    // low byte of b, with bytes 7 and 15 in the high bytes.
    for (int i = 7; i >= 0; i--) {
        a = (a << 8) | digest[i];
        b = (b << 8) | digest[i + 8];
    }
}

uint32_t PackedData::PathDigest::hash() const {
    // Mixes only the low 32 bits of each half; operator== still compares all 128 bits, so
    // colliding hashes only cost a probe. A zero result is mapped to 1, so this never returns 0.
    uint32_t h = hash_murmur3_step_32(uint32_t(a), HASH_MURMUR3_DEFAULT_SEED);
    h = hash_murmur3_finalize(hash_murmur3_step_32(uint32_t(b), h));
    return h == 0 ? 1 : h;
}

String PackedData::_normalise(const String &p_path) {
    const String simplified = p_path.simplify_path();
    return simplified.begins_with("res://") ? simplified.substr(6) : simplified;
}

PackedData::PackedData() {
    // The last constructed instance becomes the singleton. The pack-file source is registered
    // first, so add_pack always offers a pack to it before any later source.
    singleton = this;
    root = memnew(PackedDir);
    add_pack_source(memnew(PackedSourcePCK));
}

PackedData::~PackedData() {
    // Clears the singleton only when it still points here, so destroying an older instance leaves
    // a newer one reachable. The registry owns every source and every directory node and deletes
    // them.
    if (singleton == this) {
        singleton = nullptr;
    }
    for (PackSource *source : sources) {
        memdelete(source);
    }
    _free_packed_dirs(root);
}

void PackedData::_free_packed_dirs(PackedDir *p_dir) {
    // Frees children depth-first before the node itself, so the root goes last.
    for (const KeyValue<String, PackedDir *> &E : p_dir->subdirs) {
        _free_packed_dirs(E.value);
    }
    memdelete(p_dir);
}

Error PackedData::add_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
    // Sources are tried in registration order, and the first that accepts the pack stops the
    // search; ERR_FILE_UNRECOGNIZED means none did.
    for (PackSource *source : sources) {
        if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
            return OK;
        }
    }
    return ERR_FILE_UNRECOGNIZED;
}

void PackedData::add_pack_source(PackSource *p_source) {
    // A null source is ignored; a non-null one becomes owned by the registry and is deleted with
    // it.
    if (p_source) {
        sources.push_back(p_source);
    }
}

PackedData::PackedDir *PackedData::_walk_to(const String &p_normalised_path, bool p_create) {
    PackedDir *cd = root;
    // A path with no slash names a file at the root, e.g. "icon.png".
    if (!(p_normalised_path.find("/") != -1)) {
        return cd;
    }
    // For "a/b/c.png" the base dir "a/b" is split into "a" and "b", and each part is looked up
    // under the node reached so far.
    for (const String &part : (p_normalised_path.get_base_dir()).split("/")) {
        PackedDir **child = cd->subdirs.getptr(part);
        if (child) {
            cd = *child;
            continue;
        }
        // In lookup mode a missing part means the directory does not exist in any pack.
        if (!p_create) {
            return nullptr;
        }
        // In create mode the missing directory is linked both ways: into the parent's subdirs and
        // back through parent, which DirAccessPack uses for ".." and get_current_dir.
        PackedDir *created = memnew(PackedDir);
        created->name = part;
        created->parent = cd;
        cd->subdirs.insert(part, created);
        cd = created;
    }
    return cd;
}

void PackedData::add_path(const String &p_pkg_path, const String &p_path, uint64_t p_ofs, uint64_t p_size,
                          const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted,
                          bool p_bundle, bool p_delta) {
    const String simplified = _normalise(p_path);
    const PathDigest key(simplified);
    // Taken before any insert, since it decides both whether a replace is needed and whether the
    // name tree needs a new entry.
    const bool exists = files.has(key);

    PackedFile pf;
    pf.pack = p_pkg_path;
    pf.offset = p_ofs;
    pf.size = p_size;
    std::memcpy(pf.md5, p_md5, sizeof(pf.md5));
    pf.src = p_src;
    pf.encrypted = p_encrypted;
    pf.bundle = p_bundle;
    pf.delta = p_delta;

    // A delta entry never replaces the base record. It is appended to the path's patch list in
    // mount order, and FileAccessPatched applies the list in that order.
    if (p_delta) {
        delta_patches[key].push_back(pf);
    } else if (!exists || p_replace_files) {
        files.insert(key, pf);
        delta_patches.erase(key);
    }

    // The name tree gets an entry only the first time a key is seen; a replacement changes only
    // the record, not the listing.
    if (!exists) {
        PackedDir *cd = _walk_to(simplified, true);
        const String name = simplified.get_file();
        // A path ending in a slash yields an empty file name and adds directories only.
        if (!name.is_empty()) {
            cd->files.insert(name);
        }
    }
}

void PackedData::remove_path(const String &p_path) {
    const String simplified = _normalise(p_path);
    const PathDigest key(simplified);
    // Unknown paths are a no-op, so a removal entry for a file no pack provided does nothing.
    if (!files.has(key)) {
        return;
    }
    PackedDir *cd = _walk_to(simplified, false);
    if (!cd) {
        return;
    }
    // The directory node itself stays, even if this was its last file.
    cd->files.erase(simplified.get_file());
    files.erase(key);
}

Vector<PackedData::PackedFile> PackedData::get_delta_patches(const String &p_path) const {
    const Vector<PackedFile> *patches = delta_patches.getptr(PathDigest(_normalise(p_path)));
    // Returns a copy of the list in mount order, or an empty vector when nothing is queued.
    return patches ? *patches : Vector<PackedFile>();
}

bool PackedData::has_delta_patches(const String &p_path) const {
    const Vector<PackedFile> *patches = delta_patches.getptr(PathDigest(_normalise(p_path)));
    return patches && !patches->is_empty();
}

Ref<FileAccess> PackedData::try_open_path(const String &p_path) {
    // Only the lookup key uses the normalised form; the source receives the caller's path as
    // given.
    PackedFile *pf = files.getptr(PathDigest(_normalise(p_path)));
    if (!pf) {
        return Ref<FileAccess>();
    }
    return pf->src->get_file(p_path, pf);
}

bool PackedData::has_path(const String &p_path) {
    return files.has(PathDigest(_normalise(p_path)));
}

bool PackedData::has_directory(const String &p_path) {
    // A fresh DirAccessPack starts at the root, so relative paths resolve from there; change_dir
    // succeeds only if the directory exists in the tree.
    Ref<DirAccessPack> da;
    da.instantiate();
    return da->change_dir(p_path) == OK;
}

int64_t PackedData::get_packed_size(const String &p_path) const {
    const PackedFile *pf = files.getptr(PathDigest(_normalise(p_path)));
    // Directory-pack entries are registered with offset 0, so they report -1 just like unknown
    // paths.
    if (!pf || pf->offset == 0) {
        return -1;
    }
    return int64_t(pf->size);
}

// Pack files.

namespace {

bool pack_magic_matches(uint32_t p_magic) {
    return p_magic == PACK_HEADER_MAGIC || p_magic == PACK_HEADER_MAGIC_ALT;
}

// Finds the header: at the offset, in an embedded section, or through the trailer of an executable.
bool pack_find_start(const Ref<FileAccess> &p_file, uint64_t p_offset, uint64_t &r_start) {
    // Tries three places in order: the header at the given offset; for offset 0 only, up to eight
    // positions from the OS-reported embedded offset; then a trailer at the end of the file.
    p_file->seek(p_offset);
    if (pack_magic_matches(p_file->get_32())) {
        r_start = p_offset;
        return true;
    }
    if (p_offset != 0) {
        ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
    }
    const OS *os = OS::get_singleton();
    const uint64_t embedded = os ? uint64_t(os->get_embedded_pck_offset()) : 0;
    if (embedded != 0) {
        // Checks the eight positions from embedded through embedded + 7.
        for (uint64_t probe = embedded; probe < embedded + 8; probe++) {
            p_file->seek(probe);
            if (pack_magic_matches(p_file->get_32())) {
                r_start = probe;
                return true;
            }
        }
    }
    // The trailer is 12 bytes: an 8-byte pack size followed by the 4-byte magic.
    const uint64_t length = p_file->get_length();
    if (length < 12) {
        return false;
    }
    p_file->seek(length - 4);
    if (!pack_magic_matches(p_file->get_32())) {
        return false;
    }
    p_file->seek(length - 12);
    const uint64_t pack_size = p_file->get_64();
    // Checked before subtracting, so the computed start cannot wrap below zero.
    if (pack_size > length - 12) {
        return false; // The trailer points before the start of the file.
    }
    // Example: a 1000-byte file with a trailer size of 300 puts the header at 1000 - 12 - 300 =
    // 688, where the magic must be found again.
    const uint64_t start = length - 12 - pack_size;
    p_file->seek(start);
    if (!pack_magic_matches(p_file->get_32())) {
        return false;
    }
    r_start = start;
    return true;
}

struct PackDirectoryEntry {
    String path;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint8_t md5[16] = {};
    uint32_t flags = 0;
};

// Reads every entry before any is registered, so a directory cut short mounts nothing.
bool pack_read_directory(const Ref<FileAccess> &p_dir, int32_t p_count, Vector<PackDirectoryEntry> &r_entries) {
    // Each record holds a 32-bit path length, the path bytes, a 64-bit offset, a 64-bit size, a
    // 16-byte MD5 and 32-bit flags.
    for (int32_t i = 0; i < p_count; i++) {
        PackDirectoryEntry entry;
        const uint32_t path_len = p_dir->get_32();
        const uint64_t left = p_dir->get_length() - p_dir->get_position();
        // Rejects lengths with the top bit set and lengths larger than the bytes left in the
        // stream, before any buffer is sized from them.
        if (path_len >= 0x80000000u || path_len > left || p_dir->eof_reached()) {
            return false;
        }
        Vector<uint8_t> name;
        // One byte beyond the path length is allocated and initialised, giving String::utf8 a
        // terminating byte after the path.
        name.resize_initialized(int64_t(path_len) + 1);
        if (p_dir->get_buffer(name.ptrw(), path_len) != path_len) {
            return false;
        }
        entry.path = String::utf8(reinterpret_cast<const char *>(name.ptr()));
        entry.offset = p_dir->get_64();
        entry.size = p_dir->get_64();
        p_dir->get_buffer(entry.md5, 16);
        entry.flags = p_dir->get_32();
        // The fixed fields are read unchecked and the EOF flag is tested once afterwards, so a
        // record cut anywhere in them fails the whole directory.
        if (p_dir->eof_reached()) {
            return false;
        }
        r_entries.push_back(entry);
    }
    return true;
}

} // namespace

// Parses a pack file and registers its entries. After the magic, the header holds the format
// version, the engine major, minor and patch numbers, the pack flags and a file base. Version 3
// then gives the directory offset relative to the pack start, while in version 2 the directory
// follows 16 reserved words. Nothing is registered unless every entry reads back and passes the
// bounds check.
bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
    if (f.is_null()) {
        return false;
    }
    uint64_t pck_start = 0;
    if (!pack_find_start(f, p_offset, pck_start)) {
        return false;
    }
    // Skips the 4-byte magic already matched by pack_find_start.
    f->seek(pck_start + 4);

    const uint32_t version = f->get_32();
    const uint32_t ver_major = f->get_32();
    const uint32_t ver_minor = f->get_32();
    const uint32_t ver_patch = f->get_32();
    ERR_FAIL_COND_V_MSG(version != 3 && version != 2, false, "Pack version unsupported: " + itos(version) + ".");
    // Accepts engine versions up to 4.6; e.g. 4.7 or 5.0 fails.
    ERR_FAIL_COND_V_MSG(ver_major > 4 || (ver_major == 4 && ver_minor > 6), false,
                        "Pack created with a newer version of the engine: " + itos(ver_major) + "." + itos(ver_minor) +
                            "." + itos(ver_patch) + ".");

    const uint32_t pack_flags = f->get_32();
    uint64_t file_base = f->get_64();
    if (version == 3) {
        const uint64_t dir_offset = f->get_64();
        f->seek(pck_start + dir_offset);
    } else {
        for (int i = 0; i < 16; i++) {
            f->get_32();
        }
    }
    // Version 3 always stores the file base relative to the pack start, and version 2 does so only
    // with PACK_REL_FILEBASE. This matters for packs found inside an executable, where pck_start
    // is not zero.
    if (version == 3 || (pack_flags & PACK_REL_FILEBASE)) {
        file_base += pck_start;
    }

    // The count is read from the plain stream before any encrypted wrapper is set up; a negative
    // count makes the read loop do nothing.
    const int32_t file_count = int32_t(f->get_32());
    Ref<FileAccess> dir = f;
    // With an encrypted directory, the records are read through a FileAccessEncrypted opened on f
    // at its current position, right after the count.
    if (pack_flags & PACK_DIR_ENCRYPTED) {
        Ref<FileAccessEncrypted> fae;
        fae.instantiate();
        ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");
        Vector<uint8_t> key;
        key.resize(32);
        for (int i = 0; i < 32; i++) {
            key.write[i] = script_encryption_key[i];
        }
        const Error err = fae->open_and_parse(f, key, FileAccessEncrypted::MODE_READ, false);
        ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
        dir = fae;
    }

    Vector<PackDirectoryEntry> entries;
    bool complete = pack_read_directory(dir, file_count, entries);
    // Every file of a plain pack must lie inside it.
    const uint64_t pack_length = f->get_length();
    // Sparse-bundle entries name files outside the pack and skip this check, as do removal
    // entries, which carry no data.
    for (int i = 0; complete && !(pack_flags & PACK_SPARSE_BUNDLE) && i < entries.size(); i++) {
        const PackDirectoryEntry &entry = entries[i];
        if (entry.flags & PACK_FILE_REMOVAL) {
            continue;
        }
        // Encrypted entries take 40 bytes of overhead plus the size rounded up to 16: a 20-byte
        // file occupies 40 + 32 = 72 bytes.
        const uint64_t stored =
            (entry.flags & PACK_FILE_ENCRYPTED) ? 40 + ((entry.size + 15) & ~uint64_t(15)) : entry.size;
        // Each comparison subtracts from the pack length instead of adding offsets, so huge values
        // cannot overflow; size <= stored catches a size whose rounding wrapped around.
        complete = file_base <= pack_length && entry.offset <= pack_length - file_base &&
                   stored <= pack_length - file_base - entry.offset && entry.size <= stored;
    }
    ERR_FAIL_COND_V_MSG(!complete, false, "Pack directory of '" + p_path + "' is truncated or corrupt.");

    PackedData *packs = PackedData::get_singleton();
    // Entries are applied in directory order, so a removal affects paths registered by earlier
    // packs or earlier entries. Offsets become absolute by adding the file base.
    for (const PackDirectoryEntry &entry : entries) {
        if (entry.flags & PACK_FILE_REMOVAL) {
            packs->remove_path(entry.path);
        } else {
            packs->add_path(p_path, entry.path, file_base + entry.offset, entry.size, entry.md5, this, p_replace_files,
                            entry.flags & PACK_FILE_ENCRYPTED, pack_flags & PACK_SPARSE_BUNDLE,
                            entry.flags & PACK_FILE_DELTA);
        }
    }
    return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackedData::PackedFile *p_file) {
    // The window opens its own handle on the pack, so each call gets an independent read position.
    Ref<FileAccess> file = memnew(FileAccessPack(p_path, *p_file));
    // With queued deltas the caller gets the patched content; the plain window is only the input
    // to the first patch.
    if (PackedData::get_singleton()->has_delta_patches(p_path)) {
        Ref<FileAccessPatched> patched;
        patched.instantiate();
        const Error err = patched->open_custom(file);
        ERR_FAIL_COND_V(err != OK, Ref<FileAccess>());
        return patched;
    }
    return file;
}

// The resource directory as a pack.

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
    // Only the resource root itself is accepted; other paths return false so add_pack can offer
    // them to other sources.
    ERR_FAIL_COND_V_MSG(p_offset != 0, false,
                        "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with "
                        "directories.");
    if (p_path != "res://") {
        return false;
    }
    add_directory(p_path, p_replace_files);
    return true;
}

void PackedSourceDirectory::add_directory(const String &p_path, bool p_replace_files) {
    Ref<DirAccess> da = DirAccess::open(p_path);
    if (da.is_null()) {
        return;
    }
    // Hidden files are registered too.
    da->set_include_hidden(true);
    static const uint8_t no_md5[16] = {};
    for (const String &file : da->get_files()) {
        PackedData::get_singleton()->add_path(p_path, p_path.path_join(file), 0, 0, no_md5, this, p_replace_files,
                                              false);
    }
    for (const String &sub : da->get_directories()) {
        // Recurses into every subdirectory.
        add_directory(p_path.path_join(sub), p_replace_files);
    }
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackedData::PackedFile *p_file) {
    // Opens the real file at the given path; the registry record is not consulted.
    Ref<FileAccess> file = FileAccess::create_for_path(p_path);
    if (file.is_valid()) {
        file->reopen(p_path, FileAccess::READ);
    }
    return file;
}

// One file of a pack.

FileAccessPack::FileAccessPack(const String &p_path, const PackedData::PackedFile &p_file) : pf(p_file), path(p_path) {
    // A sparse-bundle entry is opened at its own simplified path with SKIP_PACK and read from byte
    // 0; a regular entry opens the pack file and starts at the entry's offset.
    if (pf.bundle) {
        const String simplified = path.simplify_path();
        f = FileAccess::open(simplified, FileAccess::READ | FileAccess::SKIP_PACK);
        off = 0;
        ERR_FAIL_COND_MSG(f.is_null(), "Can't open pack-referenced file \"" + simplified + "\" from sparse pack \"" +
                                           pf.pack + "\".");
    } else {
        f = FileAccess::open(pf.pack, FileAccess::READ);
        ERR_FAIL_COND_MSG(f.is_null(),
                          "Can't open pack-referenced file \"" + path + "\" from pack \"" + pf.pack + "\".");
        f->seek(pf.offset);
        off = pf.offset;
    }
    // Decryption wraps the handle at its current position, and off returns to 0 because positions
    // are then counted within the decrypted stream.
    if (pf.encrypted) {
        Ref<FileAccessEncrypted> fae;
        fae.instantiate();
        Vector<uint8_t> key;
        key.resize(32);
        for (int i = 0; i < 32; i++) {
            key.write[i] = script_encryption_key[i];
        }
        const Error err = fae->open_and_parse(f, key, FileAccessEncrypted::MODE_READ, false);
        // On failure f is released, so is_open reports false and the other methods fail their null
        // checks.
        if (err != OK) {
            f.unref();
            ERR_FAIL_MSG("Can't open encrypted pack-referenced file \"" + path + "\" from pack \"" + pf.pack + "\".");
        }
        f = fae;
        off = 0;
    }
    pos = 0;
    eof = false;
}

Error FileAccessPack::open_internal(const String &p_path, int p_mode_flags) {
    // Entries are opened only through the constructor; reopening by path always fails.
    ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
    return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
    ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
    // Seeking exactly to the end is not EOF; only a position past pf.size is, e.g. 101 for a
    // 100-byte entry.
    eof = p_position > pf.size;
    f->seek(off + p_position);
    pos = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
    // Relative to the entry's end: with a 100-byte entry, seek_end(-4) goes to 96.
    seek(pf.size + p_position);
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
    ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
    if (eof) {
        return 0;
    }
    int64_t to_read = int64_t(p_length);
    // Reads are clipped at the entry's end: at pos 90 of a 100-byte entry, a request for 20 reads
    // 10 and sets EOF.
    if (pos + p_length > pf.size) {
        eof = true;
        to_read = int64_t(pf.size) - int64_t(pos);
    }
    if (to_read <= 0) {
        return 0;
    }
    // Count what the pack really delivered: a pack cut short must not pass
    // unread bytes off as content.
    const uint64_t got = f->get_buffer(p_dst, uint64_t(to_read));
    // A count larger than requested is treated as nothing read.
    const uint64_t delivered = got > uint64_t(to_read) ? 0 : got;
    pos += delivered;
    // A short read from the underlying handle also ends the stream.
    if (delivered < uint64_t(to_read)) {
        eof = true;
    }
    return delivered;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
    ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
    FileAccess::set_big_endian(p_big_endian);
    f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
    // Pack entries are read-only; flush and store_buffer always fail.
    ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_V(false);
}

// Directory access over the packs.

DirAccessPack::DirAccessPack() {
    PackedData *packs = PackedData::get_singleton();
    // Without a registry, current stays null and every lookup and listing finds nothing.
    current = packs ? packs->root : nullptr;
}

PackedData::PackedDir *DirAccessPack::_find_dir(const String &p_dir) {
    if (!current) {
        return nullptr;
    }
    // A bare ".." returns the parent directly, which is null at the root, so change_dir("..")
    // fails there.
    if (p_dir == "..") {
        return current->parent;
    }
    String nd = p_dir.replace_char('\\', '/');
    bool absolute = false;
    if (nd.begins_with("res://")) {
        nd = nd.substr(6);
        absolute = true;
    }
    nd = nd.simplify_path();
    // An empty path resolves to the current directory.
    if (nd.is_empty()) {
        nd = ".";
    }
    if (nd.begins_with("/")) {
        nd = nd.substr(1);
        absolute = true;
    }

    PackedData::PackedDir *pd = absolute ? PackedData::get_singleton()->root : current;
    for (const String &part : nd.split("/")) {
        if (part == ".") {
            continue;
        }
        // Inside a longer path, ".." stops at the root instead of failing: from the root, "../a"
        // reaches "a".
        if (part == "..") {
            if (pd->parent) {
                pd = pd->parent;
            }
            continue;
        }
        PackedData::PackedDir **child = pd->subdirs.getptr(part);
        if (!child) {
            return nullptr;
        }
        pd = *child;
    }
    return pd;
}

Error DirAccessPack::list_dir_begin() {
    // Restarting discards any listing in progress. The names are copied into the lists, so later
    // changes to the tree do not affect this listing.
    list_dir_end();
    if (!current) {
        return OK;
    }
    for (const KeyValue<String, PackedData::PackedDir *> &E : current->subdirs) {
        dirs_to_list.push_back(E.key);
    }
    for (const String &file : current->files) {
        files_to_list.push_back(file);
    }
    return OK;
}

// Returns all subdirectories first, then all files, each in the iteration order of its hash
// container, and an empty string once both lists are empty; last_is_dir records which list the
// name came from.
String DirAccessPack::get_next() {
    if (!dirs_to_list.is_empty()) {
        last_is_dir = true;
        const String name = dirs_to_list.front()->get();
        dirs_to_list.pop_front();
        return name;
    }
    if (!files_to_list.is_empty()) {
        last_is_dir = false;
        const String name = files_to_list.front()->get();
        files_to_list.pop_front();
        return name;
    }
    return String();
}

void DirAccessPack::list_dir_end() {
    dirs_to_list.clear();
    files_to_list.clear();
}

Error DirAccessPack::change_dir(const String &p_dir) {
    PackedData::PackedDir *pd = _find_dir(p_dir);
    if (!pd) {
        return ERR_INVALID_PARAMETER;
    }
    current = pd;
    return OK;
}

String DirAccessPack::get_current_dir(bool p_include_drive) const {
    String path;
    for (const PackedData::PackedDir *pd = current; pd && pd->parent; pd = pd->parent) {
        path = path.is_empty() ? pd->name : pd->name + "/" + path;
    }
    return "res://" + path;
}

bool DirAccessPack::file_exists(const String &p_file) {
    // The directory part is resolved like change_dir, so relative names start at the current
    // directory.
    PackedData::PackedDir *pd = _find_dir(p_file.get_base_dir());
    return pd && pd->files.has(p_file.get_file());
}
