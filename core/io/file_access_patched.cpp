/*
 * Presents a file with its delta patches applied. open_custom only stores the base handle. The
 * first seek, read or query runs the patch chain once: it reads the rest of the base file, decodes
 * each queued delta from its pack in mount order, and opens patched_file over the result buffer.
 * Every accessor then forwards to that file. A failure is kept in last_error, and every later call
 * reports nothing until close or a new open_custom resets it.
 */
#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

Error FileAccessPatched::_apply_patch() const {
    ERR_FAIL_COND_V(!is_open(), FAILED);
    const String path = old_file->get_path();
    const Vector<PackedData::PackedFile> patches = PackedData::get_singleton()->get_delta_patches(path);

    // Starts from the base handle's current position, so a freshly opened handle yields the whole
    // base content.
    Vector<uint8_t> current = old_file->get_buffer(int64_t(old_file->get_length() - old_file->get_position()));
    const int count = patches.size();
    for (int i = 0; i < count; i++) {
        const PackedData::PackedFile &delta_patch = patches[i];
        // Patches must come from a regular pack; a sparse-bundle delta fails the chain.
        ERR_FAIL_COND_V(delta_patch.bundle, FAILED);
        const OS *os = OS::get_singleton();
        // Timing is used only for the verbose log line; without an OS all ticks read 0.
        const uint64_t start = os ? os->get_ticks_usec() : 0;

        Error err = OK;
        Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack, FileAccess::READ, &err);
        ERR_FAIL_COND_V(err != OK, err);
        patch_file->seek(delta_patch.offset);
        ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());
        const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(delta_patch.size));
        // An empty read fails, including a zero-size patch.
        ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);
        const uint64_t io_done = os ? os->get_ticks_usec() : 0;

        Vector<uint8_t> next;
        err = DeltaEncoding::decode_delta(Span<uint8_t>(current.ptr(), current.size()),
                                          Span<uint8_t>(patch_data.ptr(), patch_data.size()), next);
        ERR_FAIL_COND_V_MSG(err != OK, err,
                            "Failed to apply delta patch (" + itos(i + 1) + " of " + itos(count) + ") to \"" + path +
                                "\".");
        // Each result is the input of the next patch, so the order of the list matters.
        current = next;
        if (os && os->is_stdout_verbose()) {
            const uint64_t end = os->get_ticks_usec();
            print_line("Applied delta patch to \"" + path + "\" from \"" + delta_patch.pack.get_file() + "\" in " +
                       uitos(end - start) + " \xce\xbcs (" + uitos(io_done - start) + " \xce\xbcs I/O, " +
                       uitos(end - io_done) + " \xce\xbcs decoding).");
        }
    }

    // Caching from a const method needs a writable self. patched_data is a member, so the buffer
    // handed to patched_file by pointer and size stays in place while that file is open.
    FileAccessPatched *self = const_cast<FileAccessPatched *>(this);
    self->patched_data = current;
    patched_file.instantiate();
    return patched_file->open_custom(patched_data.ptr(), patched_data.size());
}

bool FileAccessPatched::_try_patch() const {
    // An earlier failure is sticky: there is no retry until close or open_custom clears it.
    if (last_error != OK) {
        return false;
    }
    if (patched_file.is_null()) {
        last_error = _apply_patch();
        if (last_error != OK) {
            patched_file.unref();
            return false;
        }
    }
    return true;
}

Error FileAccessPatched::open_custom(const Ref<FileAccess> &p_old_file) {
    close();
    // Fails without touching old_file when the base is missing or closed; the error stays set
    // until close.
    if (p_old_file.is_null() || !p_old_file->is_open()) {
        last_error = ERR_FILE_CANT_OPEN;
        return last_error;
    }
    old_file = p_old_file;
    return OK;
}

void FileAccessPatched::seek(uint64_t p_position) {
    if (_try_patch()) {
        patched_file->seek(p_position);
    }
}

void FileAccessPatched::seek_end(int64_t p_position) {
    if (_try_patch()) {
        patched_file->seek_end(p_position);
    }
}

uint64_t FileAccessPatched::get_position() const {
    // Before a successful patch, position and length read as 0 and eof_reached as true.
    return _try_patch() ? patched_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
    return _try_patch() ? patched_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
    return _try_patch() ? patched_file->eof_reached() : true;
}

uint64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    return _try_patch() ? patched_file->get_buffer(p_dst, p_length) : 0;
}

Error FileAccessPatched::get_error() const {
    if (last_error != OK) {
        return last_error;
    }
    // Before the first access no patch has run, so this reports OK.
    return patched_file.is_null() ? OK : patched_file->get_error();
}

void FileAccessPatched::flush() {
    if (_try_patch()) {
        patched_file->flush();
    }
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    return _try_patch() && patched_file->store_buffer(p_src, p_length);
}

// Also resets the error, so the object can be reused by another open_custom.
void FileAccessPatched::close() {
    old_file.unref();
    patched_file.unref();
    patched_data.clear();
    last_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
    // Delegates to the base handle.
    ERR_FAIL_COND_V(old_file.is_null(), false);
    return old_file->file_exists(p_name);
}
