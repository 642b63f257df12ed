/*
 * Adapters that let minizip do its file I/O through the engine's FileAccess, plus helpers for
 * reading zip entries. zipio_create_io packs the callbacks into a zlib_filefunc_def whose opaque
 * pointer is the caller's Ref<FileAccess>; every callback casts that pointer back, zipio_open
 * fills the Ref and zipio_close releases it. The Ref must therefore outlive the minizip handle.
 * The allocation pair routes zlib memory through the engine allocator and hands it out zeroed. The
 * unzip helpers read an entry's full name of any length and find an entry by name with a linear
 * scan.
 */
#include "core/io/zip_io.h"

#include "core/os/memory.h"

#include <cstring>

// Overwrites whatever the Ref held with the newly opened file and returns the opaque pointer
// itself as minizip's stream handle, so the later callbacks ignore p_stream; nullptr signals a
// failed open.
void *zipio_open(void *p_opaque, const char *p_fname, int p_mode) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, nullptr);
    const String fname = String::utf8(p_fname);
    int file_access_mode = 0;
    // Create mode always opens as WRITE_READ; any other mode passes its read/write filter bits to
    // FileAccess unchanged.
    if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
        file_access_mode = FileAccess::WRITE_READ;
    } else {
        file_access_mode = p_mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER;
    }
    (*fa) = FileAccess::open(fname, file_access_mode);
    if (fa->is_null()) {
        return nullptr;
    }
    return p_opaque;
}

uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, 0);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    // Returns the byte count FileAccess actually delivered, which falls short of p_size at end of
    // file.
    return uLong((*fa)->get_buffer(static_cast<uint8_t *>(p_buf), p_size));
}

uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, 0);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    (*fa)->store_buffer(static_cast<const uint8_t *>(p_buf), p_size);
    // Reports the whole of p_size as written.
    return p_size;
}

long zipio_tell(voidpf p_opaque, voidpf p_stream) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, 0);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    return long((*fa)->get_position());
}

// Start-of-file and any unknown origin treat p_offset as absolute; for example, SEEK_END with
// offset 0 on a 100-byte file seeks to 100.
void zipio_seek_file(const Ref<FileAccess> &p_file, uLong p_offset, int p_origin) {
    uint64_t pos = p_offset;
    switch (p_origin) {
        case ZLIB_FILEFUNC_SEEK_CUR:
            pos = p_file->get_position() + p_offset;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            pos = p_file->get_length() + p_offset;
            break;
        default:
            break;
    }
    p_file->seek(pos);
}

// Always reports success (0) once a file is open.
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, 0);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    zipio_seek_file(*fa, p_offset, p_origin);
    return 0;
}

int zipio_close(voidpf p_opaque, voidpf p_stream) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    ERR_FAIL_NULL_V(fa, 0);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    // Drops only this Ref's hold; the Ref object stays with the caller and can be opened again.
    fa->unref();
    return 0;
}

int zipio_testerror(voidpf p_opaque, voidpf p_stream) {
    Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
    // A missing opaque pointer counts as an error (1), but a Ref with no open file reports 0.
    ERR_FAIL_NULL_V(fa, 1);
    ERR_FAIL_COND_V(fa->is_null(), 0);
    return (*fa)->get_error() != OK ? 1 : 0;
}

void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
    // The product is formed in size_t so items times size cannot wrap in unsigned int before
    // allocating.
    const size_t size = size_t(p_items) * size_t(p_size);
    void *ptr = Memory::alloc_static(size);
    if (ptr) {
        std::memset(ptr, 0, size);
    }
    return ptr;
}

void zipio_free(void *p_opaque, void *p_address) {
    // Pairs only with zipio_alloc, since both use the engine's static allocator.
    Memory::free_static(p_address);
}

zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_file) {
    // The packaged minizip takes no allocation functions in its I/O definition.
    zlib_filefunc_def io;
    // Stored as-is, so every callback dereferences the caller's Ref through this pointer.
    io.opaque = p_file;
    io.zopen_file = zipio_open;
    io.zread_file = zipio_read;
    io.zwrite_file = zipio_write;
    io.ztell_file = zipio_tell;
    io.zseek_file = zipio_seek;
    io.zclose_file = zipio_close;
    io.zerror_file = zipio_testerror;
    return io;
}

int zyrel_unzip_get_current_file_info(unzFile p_zip_file, unz_file_info64 &r_file_info, String &r_filepath) {
    const uLong long_path_size = 16384;
    // Thread-local, so concurrent threads do not share one name buffer; names of up to 16384 bytes
    // are served from it without allocating.
    static thread_local char path_buffer[16384 + 1];
    int err = unzGetCurrentFileInfo64(p_zip_file, &r_file_info, path_buffer, long_path_size, nullptr, 0, nullptr, 0);
    // A failed read leaves the information undefined: its name length must not size anything.
    if (err != UNZ_OK) {
        return err;
    }
    // A name of exactly 16384 bytes still fits; a 20000-byte name instead triggers a second read
    // into a 20001-byte heap buffer.
    if (r_file_info.size_filename <= long_path_size) {
        r_filepath = String::utf8(path_buffer, int(r_file_info.size_filename));
        return UNZ_OK;
    }
    Vector<char> long_name;
    long_name.resize(int64_t(r_file_info.size_filename) + 1);
    err = unzGetCurrentFileInfo64(p_zip_file, &r_file_info, long_name.ptrw(), r_file_info.size_filename, nullptr, 0,
                                  nullptr, 0);
    if (err != UNZ_OK) {
        return err;
    }
    r_filepath = String::utf8(long_name.ptr(), int(r_file_info.size_filename));
    return UNZ_OK;
}

// Scans from the first entry; a match leaves that entry current, and running off the end returns
// whatever non-OK code unzGoToNextFile produced.
int zyrel_unzip_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive) {
    int err = unzGoToFirstFile(p_zip_file);
    while (err == UNZ_OK) {
        unz_file_info64 info;
        String name;
        err = zyrel_unzip_get_current_file_info(p_zip_file, info, name);
        if (err != UNZ_OK) {
            return err;
        }
        // The case-insensitive path lowercases both names on every entry, so "A/B.txt" matches
        // "a/b.TXT".
        const bool same = p_case_sensitive ? name == p_filepath : name.to_lower() == p_filepath.to_lower();
        if (same) {
            return UNZ_OK;
        }
        err = unzGoToNextFile(p_zip_file);
    }
    return err;
}
