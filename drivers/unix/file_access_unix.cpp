/*
 * Implements file access over a C stdio FILE. open_internal maps the engine's open modes to fopen
 * strings. With backup_save, a plain write goes to a mkstemp temporary beside the target, and
 * _close renames it over the target; when the target is a symlink, the link's destination is
 * replaced and the link kept. Reads, writes and failed seeks refresh last_error through
 * check_errors. The static attribute and permission helpers work on paths through stat, chmod and
 * the xattr calls, with no open file.
 */
#include "drivers/unix/file_access_unix.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Only the four exact modes map to a string. Combined or unknown flags give null, and the open
// then fails with ERR_INVALID_PARAMETER.
const char *file_access_unix_mode_string(int p_mode_flags) {
    switch (p_mode_flags) {
        case FileAccess::READ:
            return "rb";
        case FileAccess::WRITE:
            return "wb";
        case FileAccess::READ_WRITE:
            return "rb+";
        case FileAccess::WRITE_READ:
            return "wb+";
        default:
            return nullptr;
    }
}

} // namespace

FileAccessUnix::~FileAccessUnix() {
    _close();
}

void FileAccessUnix::check_errors(bool p_write) const {
    ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
    // Reset first, so a clean operation clears an earlier error.
    last_error = OK;
    if (ferror(f)) {
        last_error = p_write ? ERR_FILE_CANT_WRITE : ERR_FILE_CANT_READ;
    }
    // End of file takes precedence over a read error when both are set, and writes never report
    // EOF.
    if (!p_write && feof(f)) {
        last_error = ERR_FILE_EOF;
    }
}

Error FileAccessUnix::open_internal(const String &p_path, int p_mode_flags) {
    // Reopening closes the previous file first, which also completes any pending backup rename.
    _close();
    source_path = p_path;
    // source_path keeps the caller's form, while path is the host path actually opened.
    path = fix_path(p_path);
    ERR_FAIL_COND_V_MSG(f, ERR_ALREADY_IN_USE, "File is already in use.");

    const char *mode_string = file_access_unix_mode_string(p_mode_flags);
    if (!mode_string) {
        return ERR_INVALID_PARAMETER;
    }

    struct stat st;
    // An existing path that is a directory, device or other non-regular file is refused; a missing
    // path goes on to be opened.
    if (stat(path.utf8().get_data(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return ERR_FILE_CANT_OPEN;
    }

    // Only WRITE uses the temporary-file route, not WRITE_READ.
    if (p_mode_flags == WRITE && backup_save) {
        // Write beside the target and move the copy into place on close.
        struct stat lst;
        target_path = path;
        // If the target is a symlink, the later rename goes to the link's destination so the link
        // itself is kept. A relative destination is resolved against the link's directory.
        if (lstat(path.utf8().get_data(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            char link_text[1024] = {};
            if (readlink(path.utf8().get_data(), link_text, sizeof(link_text) - 1) >= 0) {
                String link_target = String::utf8(link_text);
                if (!link_target.is_absolute_path()) {
                    link_target = (path.get_base_dir()).path_join(link_target);
                }
                target_path = link_target;
            }
        }
        // mkstemp fills in the six X's in place and creates the file exclusively, so the pattern
        // buffer also carries the temporary name back.
        CharString pattern = (path + "-XXXXXX").utf8();
        const int fd = mkstemp(const_cast<char *>(pattern.get_data()));
        if (fd == -1) {
            target_path = String();
            last_error = ERR_FILE_CANT_OPEN;
            return last_error;
        }
        struct stat target_st;
        // The temporary takes the target's permission bits, or 0644 for a new file, so the rename
        // keeps the permissions.
        if (stat(target_path.utf8().get_data(), &target_st) == 0) {
            fchmod(fd, target_st.st_mode & 07777);
        } else {
            fchmod(fd, 0644);
        }
        // From here on path names the temporary file, and that is what close notifications
        // receive.
        path = String::utf8(pattern.get_data());
        f = fdopen(fd, "wb");
        if (!f) {
            // When fdopen fails the descriptor is still open, so the temporary is deleted and the
            // descriptor closed.
            unlink(pattern.get_data());
            ::close(fd);
            target_path = String();
            last_error = ERR_FILE_CANT_OPEN;
            return last_error;
        }
    } else {
        f = fopen(path.utf8().get_data(), mode_string);
    }

    if (!f) {
        // Uses errno from the failed fopen to tell a missing file apart from other open errors.
        last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
        return last_error;
    }

    // Keep the descriptor out of child processes.
    const int fd = fileno(f);
    if (fd != -1) {
        const int flags = fcntl(fd, F_GETFD);
        // FD_CLOEXEC is added to the existing descriptor flags instead of replacing them.
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
    last_error = OK;
    // open_mode is set only after success, and it is passed to the close notification.
    open_mode = p_mode_flags;
    return OK;
}

void FileAccessUnix::_close() {
    if (!f) {
        return;
    }
    // The stream is closed before the rename, so all buffered data is written under the temporary
    // name first.
    fclose(f);
    f = nullptr;
    if (close_notification_func) {
        close_notification_func(path, open_mode);
    }
    if (!target_path.is_empty()) {
        // Moves the temporary over the target, and rename replaces an existing target in one step.
        const int rename_error = rename(path.utf8().get_data(), target_path.utf8().get_data());
        // On failure the temporary stays in place, and close_fail_notify receives the intended
        // target.
        if (rename_error && close_fail_notify) {
            close_fail_notify(target_path);
        }
        // Cleared before the error check, so a later close does not try the rename again.
        target_path = String();
        ERR_FAIL_COND(rename_error != 0);
    }
}

void FileAccessUnix::seek(uint64_t p_position) {
    ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
    // last_error is updated only when the seek itself fails.
    if (fseeko(f, off_t(p_position), SEEK_SET)) {
        check_errors();
    }
}

void FileAccessUnix::seek_end(int64_t p_position) {
    ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
    // p_position is an offset from the end, so zero or a negative value stays inside the file.
    if (fseeko(f, off_t(p_position), SEEK_END)) {
        check_errors();
    }
}

uint64_t FileAccessUnix::get_position() const {
    ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
    const off_t pos = ftello(f);
    if (pos < 0) {
        check_errors();
        ERR_FAIL_V(0);
    }
    return uint64_t(pos);
}

uint64_t FileAccessUnix::get_length() const {
    ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
    // Saves the position, seeks to the end to read the size, then seeks back so callers keep their
    // place.
    const off_t pos = ftello(f);
    ERR_FAIL_COND_V(pos < 0, 0);
    ERR_FAIL_COND_V(fseeko(f, 0, SEEK_END), 0);
    const off_t size = ftello(f);
    ERR_FAIL_COND_V(size < 0, 0);
    ERR_FAIL_COND_V(fseeko(f, pos, SEEK_SET), 0);
    return uint64_t(size);
}

bool FileAccessUnix::eof_reached() const {
    return f && feof(f);
}

uint64_t FileAccessUnix::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
    ERR_FAIL_NULL_V_MSG(f, -1, "File must be opened before use.");
    // Short reads are normal at end of file, and check_errors then sets ERR_FILE_EOF.
    const uint64_t read = fread(p_dst, 1, p_length, f);
    check_errors();
    return read;
}

Error FileAccessUnix::resize(int64_t p_length) {
    ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
    // Buffered writes are flushed first so ftruncate sees the current contents.
    fflush(f);
    if (ftruncate(fileno(f), off_t(p_length)) == 0) {
        return OK;
    }
    switch (errno) {
        case EBADF:
            return ERR_FILE_CANT_OPEN;
        case EINVAL:
            return ERR_INVALID_PARAMETER;
        case EFBIG:
            // EFBIG, a length beyond the file size limit, is reported as ERR_OUT_OF_MEMORY.
            return ERR_OUT_OF_MEMORY;
        default:
            return FAILED;
    }
}

void FileAccessUnix::flush() {
    ERR_FAIL_NULL_MSG(f, "File must be opened before use.");
    fflush(f);
}

bool FileAccessUnix::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_NULL_V_MSG(f, false, "File must be opened before use.");
    ERR_FAIL_COND_V(!p_src && p_length > 0, false);
    // Success means stdio accepted every byte; the data may still be buffered until flush or
    // close.
    const bool written = fwrite(p_src, 1, p_length, f) == p_length;
    check_errors(true);
    return written;
}

bool FileAccessUnix::file_exists(const String &p_path) {
    const CharString host = fix_path(p_path).utf8();
    struct stat st;
    // Links are followed, so a link to a regular file counts as existing and a directory does not.
    if (stat(host.get_data(), &st) != 0 || access(host.get_data(), F_OK) != 0) {
        return false;
    }
    return S_ISREG(st.st_mode);
}

uint64_t FileAccessUnix::_get_modified_time(const String &p_file) {
    struct stat st;
    // Directories report a time here as well as regular files; other cases give 0.
    if (stat(fix_path(p_file).utf8().get_data(), &st) == 0 && (S_ISREG(st.st_mode) || (st.st_mode & S_IFDIR))) {
        return uint64_t(st.st_mtime);
    }
    return 0;
}

uint64_t FileAccessUnix::_get_access_time(const String &p_file) {
    struct stat st;
    if (stat(fix_path(p_file).utf8().get_data(), &st) == 0 && (S_ISREG(st.st_mode) || (st.st_mode & S_IFDIR))) {
        return uint64_t(st.st_atime);
    }
    // Logs an error and returns 0 when stat fails or the mode test rejects the path.
    ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
}

int64_t FileAccessUnix::_get_size(const String &p_file) {
    struct stat st;
    if (stat(fix_path(p_file).utf8().get_data(), &st) == 0 && S_ISREG(st.st_mode)) {
        return int64_t(st.st_size);
    }
    // -1 marks a missing path or one that is not a regular file.
    ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
}

uint32_t FileAccessUnix::_get_unix_permissions(const String &p_file) {
    struct stat st;
    if (stat(fix_path(p_file).utf8().get_data(), &st) == 0) {
        // Keeps the permission, setuid, setgid and sticky bits, and masks off the file type bits.
        return uint32_t(st.st_mode & 07777);
    }
    ERR_FAIL_V_MSG(0, "Failed to get unix permissions for: " + p_file + ".");
}

Error FileAccessUnix::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
    return chmod(fix_path(p_file).utf8().get_data(), mode_t(p_permissions)) == 0 ? OK : FAILED;
}

// Linux has no user-settable hidden or immutable flags: files read as neither
// and setting them is not available.
bool FileAccessUnix::_get_hidden_attribute(const String &p_file) {
    // stat still runs so a missing path is reported, while an existing one always reads false.
    struct stat st;
    const bool err = stat(fix_path(p_file).utf8().get_data(), &st) != 0;
    ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
    return false;
}

Error FileAccessUnix::_set_hidden_attribute(const String &p_file, bool p_hidden) {
    return ERR_UNAVAILABLE;
}

bool FileAccessUnix::_get_read_only_attribute(const String &p_file) {
    struct stat st;
    const bool err = stat(fix_path(p_file).utf8().get_data(), &st) != 0;
    ERR_FAIL_COND_V_MSG(err, false, "Failed to get attributes for: " + p_file);
    return false;
}

Error FileAccessUnix::_set_read_only_attribute(const String &p_file, bool p_ro) {
    return ERR_UNAVAILABLE;
}

Vector<uint8_t> FileAccessUnix::_get_extended_attribute(const String &p_file, const String &p_attribute_name) {
    ERR_FAIL_COND_V(p_attribute_name.is_empty(), Vector<uint8_t>());
    const CharString host = fix_path(p_file).utf8();
    const CharString name = p_attribute_name.utf8();
    // Asks once with no buffer to get the size, then again to fill it. A value whose size changed
    // in between fails the length check and gives an empty result.
    const ssize_t attr_size = getxattr(host.get_data(), name.get_data(), nullptr, 0);
    // A missing attribute, an empty value and an error all give an empty vector.
    if (attr_size <= 0) {
        return Vector<uint8_t>();
    }
    Vector<uint8_t> data;
    data.resize(attr_size);
    const ssize_t got = getxattr(host.get_data(), name.get_data(), data.ptrw(), size_t(data.size()));
    ERR_FAIL_COND_V(got != data.size(), Vector<uint8_t>());
    return data;
}

Error FileAccessUnix::_set_extended_attribute(const String &p_file, const String &p_attribute_name,
                                              const Vector<uint8_t> &p_data) {
    ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
    const int err = setxattr(fix_path(p_file).utf8().get_data(), p_attribute_name.utf8().get_data(), p_data.ptr(),
                             size_t(p_data.size()), 0);
    return err == 0 ? OK : FAILED;
}

Error FileAccessUnix::_remove_extended_attribute(const String &p_file, const String &p_attribute_name) {
    ERR_FAIL_COND_V(p_attribute_name.is_empty(), FAILED);
    const int err = removexattr(fix_path(p_file).utf8().get_data(), p_attribute_name.utf8().get_data());
    return err == 0 ? OK : FAILED;
}

Vector<String> FileAccessUnix::_get_extended_attributes_list(const String &p_file) {
    Vector<String> names;
    const CharString host = fix_path(p_file).utf8();
    // Uses the same two-step size query as for a single attribute.
    const ssize_t size = listxattr(host.get_data(), nullptr, 0);
    if (size <= 0) {
        return names;
    }
    Vector<char> buffer;
    buffer.resize(size);
    const ssize_t got = listxattr(host.get_data(), buffer.ptrw(), size_t(size));
    // listxattr returns names that each end in a NUL byte. For example, "a\0bc\0" yields "a" and
    // "bc", and empty names are skipped.
    for (ssize_t start = 0, i = 0; i < got; i++) {
        if (buffer[i] == 0) {
            if (i > start) {
                names.push_back(String::utf8(buffer.ptr() + start, int(i - start)));
            }
            start = i + 1;
        }
    }
    return names;
}
