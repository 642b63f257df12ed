#pragma once

#include "core/io/file_access.h"
#include "core/io/logger.h"

// Logs to a file, keeping the previous runs' logs as dated backups: the file
// is rotated once, when the logger is made.
class RotatedFileLogger : public Logger {
    String base_path;
    int max_files = 1;
    Ref<FileAccess> file;

    void clear_old_backups();
    void rotate_file();

public:
    // Removes terminal escape sequences: escape, "[", digits and semicolons, one letter.
    static String strip_ansi_escapes(const String &p_text);

    void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));

    explicit RotatedFileLogger(const String &p_base_path, int p_max_files = 10);
};
