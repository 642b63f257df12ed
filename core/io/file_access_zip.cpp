/*
 * Mounts ZIP archives as read-only packs and reads single entries from them. try_open_pack scans
 * an archive once, records each entry's position under a normalised key, registers the entry's
 * path with the pack registry, and then closes the archive. Each FileAccessZip later asks the
 * singleton ZipArchive for its own fresh handle positioned on its entry. It decompresses forward
 * from that handle and returns it through close_handle. Archive I/O goes through the callbacks
 * below, which route minizip's stream calls to an engine FileAccess opened for reading.
 */
#include "core/io/file_access_zip.h"

#include "core/io/zip_io.h"

namespace {

// Archive callbacks: the stream is a heap-held reference to the archive file.
void *file_access_zip_open(voidpf p_opaque, const char *p_fname, int p_mode) {
    // Archives are only ever read, so a write-mode open fails and minizip gets no stream.
    if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
        return nullptr;
    }
    Ref<FileAccess> f = FileAccess::open(String::utf8(p_fname), FileAccess::READ);
    ERR_FAIL_COND_V(f.is_null(), nullptr);
    // The reference is boxed on the heap because minizip carries the stream as a void pointer;
    // file_access_zip_close deletes the box, which drops the reference.
    Ref<FileAccess> *stream = memnew(Ref<FileAccess>(f));
    return stream;
}

uLong file_access_zip_read(voidpf p_opaque, voidpf p_stream, void *p_buf, uLong p_size) {
    Ref<FileAccess> *f = static_cast<Ref<FileAccess> *>(p_stream);
    return uLong((*f)->get_buffer(static_cast<uint8_t *>(p_buf), p_size));
}

uLong file_access_zip_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size) {
    return 0;
}

long file_access_zip_tell(voidpf p_opaque, voidpf p_stream) {
    return long((*static_cast<Ref<FileAccess> *>(p_stream))->get_position());
}

long file_access_zip_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin) {
    zipio_seek_file(*static_cast<Ref<FileAccess> *>(p_stream), p_offset, p_origin);
    return 0;
}

int file_access_zip_close(voidpf p_opaque, voidpf p_stream) {
    memdelete(static_cast<Ref<FileAccess> *>(p_stream));
    return 0;
}

int file_access_zip_testerror(voidpf p_opaque, voidpf p_stream) {
    // A non-OK error on the underlying file is reported to minizip as 1; otherwise the result is
    // 0.
    return (*static_cast<Ref<FileAccess> *>(p_stream))->get_error() != OK ? 1 : 0;
}

// Builds the callback table passed to unzOpen2. try_open_pack and get_file_handle both open
// archives through it, and no opaque context is used.
zlib_filefunc_def file_access_zip_io() {
    zlib_filefunc_def io;
    io.opaque = nullptr;
    io.zopen_file = file_access_zip_open;
    io.zread_file = file_access_zip_read;
    io.zwrite_file = file_access_zip_write;
    io.ztell_file = file_access_zip_tell;
    io.zseek_file = file_access_zip_seek;
    io.zclose_file = file_access_zip_close;
    io.zerror_file = file_access_zip_testerror;
    return io;
}

} // namespace

// Entries are keyed by the registry's normalised form, so every spelling the
// registry accepts ("res://", "." or ".." parts) finds the same entry.
String ZipArchive::_key(const String &p_path) {
    const String simplified = p_path.simplify_path();
    return simplified.begins_with("res://") ? simplified.substr(6) : simplified;
}

ZipArchive *ZipArchive::get_singleton() {
    // Created on first use. The constructor stores itself in instance, so the result of memnew
    // need not be kept.
    if (!instance) {
        memnew(ZipArchive);
    }
    return instance;
}

ZipArchive::ZipArchive() {
    instance = this;
}

ZipArchive::~ZipArchive() {
    // Only the registered object clears the pointer, so destroying some other ZipArchive leaves
    // the singleton in place.
    if (instance == this) {
        instance = nullptr;
    }
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
    ERR_FAIL_COND_V_MSG(p_offset != 0, false,
                        "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP "
                        "archives.");
    const String ext = (p_path.get_extension()).to_lower();
    // The extension is compared in lower case, so "Data.ZIP" is accepted. Any other extension
    // returns false without printing an error.
    if (ext != "zip" && ext != "pcz") {
        return false;
    }
    zlib_filefunc_def io = file_access_zip_io();
    unzFile zfile = unzOpen2(p_path.utf8().get_data(), &io);
    ERR_FAIL_NULL_V(zfile, false);

    unz_global_info64 gi;
    int err = unzGetGlobalInfo64(zfile, &gi);
    if (err != UNZ_OK) {
        unzClose(zfile);
        ERR_FAIL_COND_V(err != (0), false);
    }

    // The package is added before the entries so that pkg_num, its index, can be stored in each
    // File. Opening the same path twice adds a second package.
    Package pkg;
    pkg.filename = p_path;
    packages.push_back(pkg);
    const int pkg_num = packages.size() - 1;
    static const uint8_t no_md5[16] = {};

    // Walks the entries in archive order. An entry whose info can't be read is skipped with an
    // error, but it still counts toward number_entry.
    for (uint64_t i = 0; i < gi.number_entry; i++) {
        unz_file_info64 info;
        String name;
        err = zyrel_unzip_get_current_file_info(zfile, info, name);
        if (err != UNZ_OK) {
            ERR_PRINT("Condition \"err != (0)\" is true. Continuing.");
        } else {
            File f;
            f.package = pkg_num;
            // The entry's position is kept so that get_file_handle can jump straight to it later
            // without rescanning.
            unzGetFilePos64(zfile, &f.file_pos);
            const String fname = "res://" + name;
            const String key = _key(fname);
            // Follow the registry: without replacement the first archive keeps the entry.
            if (p_replace_files || !files.has(key)) {
                files.insert(key, f);
            }
            // Every readable entry is passed to the registry with p_replace_files, whatever the
            // local map kept.
            PackedData::get_singleton()->add_path(p_path, fname, 1, 0, no_md5, this, p_replace_files, false);
        }
        // Steps on only when another entry remains, so the cursor never moves past the last one. A
        // failed step ends the scan early, keeping the entries already recorded.
        if (i + 1 < gi.number_entry && unzGoToNextFile(zfile) != UNZ_OK) {
            break;
        }
    }
    // The scanning handle is released here. Reads later reopen the archive by its stored filename.
    unzClose(zfile);
    return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackedData::PackedFile *p_file) {
    return memnew(FileAccessZip(p_path, *p_file));
}

bool ZipArchive::file_exists(const String &p_name) const {
    return files.has(_key(p_name));
}

unzFile ZipArchive::get_file_handle(const String &p_file) const {
    // Each call opens a separate archive handle, so readers of the same archive never share a
    // decompression cursor. The caller must hand the handle back through close_handle.
    ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, "File '" + p_file + "' doesn't exist.");
    const File &file = files[_key(p_file)];
    zlib_filefunc_def io = file_access_zip_io();
    unzFile pkg = unzOpen2(packages[file.package].filename.utf8().get_data(), &io);
    ERR_FAIL_NULL_V_MSG(pkg, nullptr, "Cannot open file '" + packages[file.package].filename + "'.");
    // If positioning or opening the entry fails, the archive handle is closed before returning, so
    // nothing is left open.
    if (unzGoToFilePos64(pkg, &file.file_pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
        unzClose(pkg);
        ERR_FAIL_V(nullptr);
    }
    return pkg;
}

void ZipArchive::close_handle(unzFile p_file) const {
    ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
    unzCloseCurrentFile(p_file);
    unzClose(p_file);
}

// One entry.

FileAccessZip::FileAccessZip(const String &p_path, const PackedData::PackedFile &p_file) {
    open_internal(p_path, READ);
}

FileAccessZip::~FileAccessZip() {
    _close();
}

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
    // Releases any handle from an earlier open, so reopening never holds two.
    _close();
    ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
    ZipArchive *arch = ZipArchive::get_singleton();
    zfile = arch->get_file_handle(p_path);
    ERR_FAIL_NULL_V(zfile, FAILED);
    // Reads the entry's header into file_info; get_length takes the uncompressed size from it.
    const int err = unzGetCurrentFileInfo64(zfile, &file_info, nullptr, 0, nullptr, 0, nullptr, 0);
    ERR_FAIL_COND_V(err != (0), FAILED);
    at_eof = false;
    return OK;
}

void FileAccessZip::_close() {
    if (!zfile) {
        return;
    }
    ZipArchive::get_singleton()->close_handle(zfile);
    zfile = nullptr;
}

void FileAccessZip::seek(uint64_t p_position) {
    ERR_FAIL_NULL(zfile);
    // The packaged minizip cannot seek inside an entry: reopen it when going
    // back, then read forward to the target.
    uint64_t pos = unztell64(zfile);
    // Example: at position 10000, seek(5000) reopens the entry and reads 4096 then 904 bytes. A
    // forward seek from 0 to 10000 reads 4096, 4096 and 1808 bytes.
    if (p_position < pos) {
        unzCloseCurrentFile(zfile);
        unzOpenCurrentFile(zfile);
        pos = 0;
    }
    uint8_t skip[4096];
    while (pos < p_position) {
        const uint64_t want = p_position - pos < sizeof(skip) ? p_position - pos : sizeof(skip);
        const int got = unzReadCurrentFile(zfile, skip, unsigned(want));
        // A zero or negative read ends the loop, so seeking past the end leaves the position at
        // the entry's end.
        if (got <= 0) {
            break;
        }
        pos += uint64_t(got);
    }
}

void FileAccessZip::seek_end(int64_t p_position) {
    ERR_FAIL_NULL(zfile);
    // p_position is an offset from the end, usually zero or negative: with length 100,
    // seek_end(-10) seeks to 90.
    seek(get_length() + p_position);
}

uint64_t FileAccessZip::get_position() const {
    ERR_FAIL_NULL_V(zfile, 0);
    return unztell64(zfile);
}

uint64_t FileAccessZip::get_length() const {
    ERR_FAIL_NULL_V(zfile, 0);
    return file_info.uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
    ERR_FAIL_NULL_V(zfile, true);
    return at_eof;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
    ERR_FAIL_NULL_V(zfile, -1);
    // Checked before reading, so a call made after the end returns 0 without asking minizip.
    at_eof = unzeof(zfile);
    if (at_eof) {
        return 0;
    }
    // The library takes 32-bit lengths.
    const unsigned chunk = p_length > 0x7fffffff ? 0x7fffffffu : unsigned(p_length);
    const int64_t read = unzReadCurrentFile(zfile, p_dst, chunk);
    ERR_FAIL_COND_V(read < 0, read);
    // A short read marks the end. With a 100-byte entry, asking for 64 twice returns 64, then 36,
    // and sets at_eof on the second call.
    if (uint64_t(read) < p_length) {
        at_eof = true;
    }
    return uint64_t(read);
}

Error FileAccessZip::get_error() const {
    if (!zfile) {
        return ERR_UNCONFIGURED;
    }
    return eof_reached() ? ERR_FILE_EOF : OK;
}

void FileAccessZip::flush() {
    // The reader is read-only, so flushing and storing fail with an error.
    ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_V(false);
}
