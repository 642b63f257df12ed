/*
 * Writes log messages to one file with terminal colour codes removed. At construction it copies
 * the file left by the previous run to a timestamped name beside it and prunes copies beyond the
 * limit. rotate_file runs once, from the constructor, and opens the file for writing; logv then
 * appends formatted text and flushes on errors or when stdout flushing is requested.
 */
#include "core/io/rotated_file_logger.h"

#include "core/io/dir_access.h"
#include "core/io/path_text.h"
#include "core/os/memory.h"
#include "core/templates/rb_set.h"

#include <cstdio>

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files)
    : base_path(p_base_path.simplify_path()), max_files(p_max_files > 1 ? p_max_files : 1) {
    rotate_file();
}

String RotatedFileLogger::strip_ansi_escapes(const String &p_text) {
    String out;
    const int len = p_text.length();
    for (int i = 0; i < len; i++) {
        // Example: "\x1b[1;31mError" becomes "Error". An escape with no closing letter is kept as
        // text.
        if (p_text[i] == 0x1b && i + 1 < len && p_text[i + 1] == '[') {
            int j = i + 2;
            while (j < len && ((p_text[j] >= '0' && p_text[j] <= '9') || p_text[j] == ';')) {
                j++;
            }
            if (j < len && ((p_text[j] >= 'a' && p_text[j] <= 'z') || (p_text[j] >= 'A' && p_text[j] <= 'Z'))) {
                i = j;
                continue;
            }
        }
        out += p_text[i];
    }
    return out;
}

void RotatedFileLogger::clear_old_backups() {
    const int max_backups = max_files - 1;
    // Backups are files whose names start with the log's base name and share its extension; the
    // live log itself is excluded.
    const String basename = (base_path.get_file()).get_basename();
    const String extension = base_path.get_extension();

    Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
    if (da.is_null()) {
        return;
    }
    da->list_dir_begin();
    RBSet<String> backups;
    for (String f = da->get_next(); !f.is_empty(); f = da->get_next()) {
        if (!da->current_is_dir() && f.begins_with(basename) && f.get_extension() == extension &&
            f != base_path.get_file()) {
            backups.insert(f);
        }
    }
    da->list_dir_end();

    // The set is sorted by name and the first names are deleted; with max_files 10 and 12 backups,
    // 12 - 9 = 3 are removed.
    if (backups.size() > max_backups) {
        int to_delete = backups.size() - max_backups;
        for (const String &name : backups) {
            if (to_delete-- <= 0) {
                break;
            }
            da->remove(name);
        }
    }
}

void RotatedFileLogger::rotate_file() {
    file.unref();
    if (FileAccess::exists(base_path)) {
        if (max_files > 1) {
            // Colons in the time text are replaced by dots before it becomes part of a file name.
            const String timestamp = (PathText::local_datetime_text()).replace(":", ".");
            String backup_name = base_path.get_basename() + timestamp;
            const String extension = base_path.get_extension();
            if (!extension.is_empty()) {
                backup_name += "." + extension;
            }
            Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
            if (da.is_valid()) {
                da->copy(base_path, backup_name);
            }
            clear_old_backups();
        }
    } else {
        // With no previous log, the folder is created so that the open below can succeed.
        Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
        if (da.is_valid()) {
            da->make_dir_recursive(base_path.get_base_dir());
        }
    }
    // Opening for writing starts the log empty; the previous content survives only in the backup,
    // if one was made.
    file = FileAccess::open(base_path, FileAccess::WRITE);
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
    if (!should_log(p_err) || file.is_null()) {
        return;
    }
    const int static_buffer_size = 512;
    char static_buf[static_buffer_size];
    char *buf = static_buf;
    va_list list_copy;
    // The copy is needed because the first vsnprintf consumes p_list; messages of 512 bytes or
    // more are formatted a second time into a heap buffer of the exact size.
    va_copy(list_copy, p_list);
    const int len = vsnprintf(buf, static_buffer_size, p_format, p_list);
    if (len >= static_buffer_size) {
        buf = static_cast<char *>(Memory::alloc_static(size_t(len) + 1));
        vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
    }
    va_end(list_copy);
    // A negative length from a formatting error produces an empty string instead of a bad size.
    file->store_string(strip_ansi_escapes(String::utf8(buf, len > 0 ? len : 0)));
    if (len >= static_buffer_size) {
        Memory::free_static(buf);
    }
    if (p_err || _flush_stdout_on_print) {
        file->flush();
    }
}
