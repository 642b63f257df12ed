/*
 * Declares the POSIX directory accessor. The listing state is three fields: get_next fills them,
 * and current_is_dir and current_is_hidden read them back. Subclasses can change name decoding and
 * the hidden-file rule through the two protected virtuals.
 */
#pragma once

#include "core/io/dir_access.h"

#include <dirent.h>

// Host directories through POSIX calls. The current directory is kept by the
// object; the process's working directory is only borrowed to test a move.
class DirAccessUnix : public DirAccess {
    ZYCLASS(DirAccessUnix, DirAccess);

    // Open from list_dir_begin until list_dir_end or the end of the listing, and null otherwise.
    DIR *listing_stream = nullptr;
    // Both flags describe the entry last returned by get_next. list_dir_end clears entry_is_dir,
    // while entry_is_hidden keeps its last value.
    bool entry_is_dir = false;
    bool entry_is_hidden = false;

    Vector<String> _build_drive_list() const;
    // A relative path joined to the current directory, then mapped to the host.
    String _absolute(const String &p_path, bool p_cut_trailing_slash = false) const;

protected:
    // Holds the host path, not the root-mapped one; get_current_dir converts it for callers.
    String current_dir;

    virtual String fix_unicode_name(const char *p_name) const { return String::utf8(p_name); }
    virtual bool is_hidden(const String &p_name);

public:
    typedef void (*RemoveNotificationFunc)(const String &p_file);
    // remove() calls this with the absolute path after each successful removal, and null turns it
    // off.
    static inline RemoveNotificationFunc remove_notification_func = nullptr;

    String fix_path(const String &p_path) const override;

    Error list_dir_begin() override;
    String get_next() override;
    bool current_is_dir() const override { return entry_is_dir; }
    bool current_is_hidden() const override { return entry_is_hidden; }
    void list_dir_end() override;

    int get_drive_count() override;
    String get_drive(int p_drive) override;
    int get_current_drive() override;
    bool drives_are_shortcuts() override { return true; }

    Error change_dir(const String &p_dir) override;
    String get_current_dir(bool p_include_drive = true) const override;
    Error make_dir(const String &p_dir) override;

    bool file_exists(const String &p_file) override;
    bool dir_exists(const String &p_dir) override;
    bool is_readable(const String &p_dir) override;
    bool is_writable(const String &p_dir) override;
    // Logs an error and returns 0 when stat fails.
    virtual uint64_t get_modified_time(const String &p_file);
    uint64_t get_space_left() override;

    Error rename(const String &p_path, const String &p_new_path) override;
    Error remove(const String &p_path) override;

    bool is_link(const String &p_file) override;
    String read_link(const String &p_file) override;
    Error create_link(const String &p_source, const String &p_target) override;

    // Returns an empty string, because the file system type is not detected.
    String get_filesystem_type() const override { return String(); }
    // Always true, whatever the path or file system.
    bool is_case_sensitive(const String &p_path) const override { return true; }
    bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

    DirAccessUnix();
    ~DirAccessUnix() override;
};
