/*
 * Implements directory access over POSIX calls. Paths are resolved against the object's own
 * current_dir rather than the process's, and listing walks one opendir stream at a time. Drives
 * are a list built on demand from the root, HOME and the GTK bookmarks file. change_dir briefly
 * chdirs the process under the global lock, to prove the target can be entered and to resolve
 * links against the root path, then restores the previous working directory. Many queries turn a
 * path into an absolute host path with _absolute and then call stat, lstat or access.
 */
#include "drivers/unix/dir_access_unix.h"

#include "core/os/thread_safe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The process's working directory as text; false when it cannot be read.
bool dir_access_unix_getcwd(String &r_dir) {
    // getcwd fails and returns null for paths longer than this 2048-byte buffer, and the helper
    // then reports false.
    char real_current_dir_name[2048];
    ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), false);
    // Bytes that are not valid UTF-8 fall back to the plain char constructor instead of failing.
    if (r_dir.append_utf8(real_current_dir_name) != OK) {
        r_dir = String(real_current_dir_name);
    }
    return true;
}

String dir_access_unix_cut_slash(const String &p_path) {
    // A lone "/" is kept intact, while "/home/" becomes "/home".
    if (p_path.length() > 1 && p_path.ends_with("/")) {
        return p_path.substr(0, p_path.length() - 1);
    }
    return p_path;
}

} // namespace

DirAccessUnix::DirAccessUnix() {
    String cwd;
    // When the working directory cannot be read, current_dir is left empty.
    if (!dir_access_unix_getcwd(cwd)) {
        return;
    }
    current_dir = cwd;
    // Goes through change_dir so the root-path rule applies from the start.
    change_dir(current_dir);
}

DirAccessUnix::~DirAccessUnix() {
    list_dir_end();
}

String DirAccessUnix::fix_path(const String &p_path) const {
    // The base mapping runs first, and simplify_path then normalises the result.
    return (DirAccess::fix_path(p_path)).simplify_path();
}

String DirAccessUnix::_absolute(const String &p_path, bool p_cut_trailing_slash) const {
    String path = p_path;
    if (path.is_absolute_path() == false) {
        // get_current_dir returns the root-mapped form, so the joined path still needs the
        // fix_path below.
        path = (get_current_dir()).path_join(path);
    }
    path = fix_path(path);
    return p_cut_trailing_slash ? dir_access_unix_cut_slash(path) : path;
}

bool DirAccessUnix::is_hidden(const String &p_name) {
    // Dot-prefixed names are hidden, but the "." and ".." entries are not.
    return p_name != "." && p_name != ".." && p_name.begins_with(".");
}

Error DirAccessUnix::list_dir_begin() {
    // Closes any earlier listing, so a second begin restarts instead of keeping the old stream
    // open.
    list_dir_end();
    // Lists current_dir as it is at this call; a later change_dir does not affect an open listing.
    listing_stream = opendir(current_dir.utf8().get_data());
    return listing_stream ? OK : ERR_CANT_OPEN;
}

String DirAccessUnix::get_next() {
    if (!listing_stream) {
        return String();
    }
    const dirent *entry = readdir(listing_stream);
    if (!entry) {
        // At the end of the directory the stream is closed, and further calls return empty strings
        // until list_dir_begin.
        list_dir_end();
        return String();
    }
    const String name = fix_unicode_name(entry->d_name);
    // When readdir gives no type, or the entry is a symlink, stat follows the link. A link to a
    // directory then counts as a directory, and a broken link as not one.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
        struct stat st;
        entry_is_dir = stat(current_dir.path_join(name).utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
    } else {
        entry_is_dir = entry->d_type == DT_DIR;
    }
    entry_is_hidden = is_hidden(name);
    return name;
}

void DirAccessUnix::list_dir_end() {
    if (listing_stream) {
        closedir(listing_stream);
    }
    listing_stream = nullptr;
    entry_is_dir = false;
}

Vector<String> DirAccessUnix::_build_drive_list() const {
    Vector<String> list;
    // The root is always added, so the list is never empty.
    list.push_back("/");
    const char *home = getenv("HOME");
    if (home) {
        const String home_dir = String::utf8(home);
        if (!list.has(home_dir)) {
            list.push_back(home_dir);
        }
        char bookmarks_path[1024];
        snprintf(bookmarks_path, sizeof(bookmarks_path), "%s/.config/gtk-3.0/bookmarks", home);
        FILE *bookmarks = fopen(bookmarks_path, "r");
        if (bookmarks) {
            char line[1024];
            while (fgets(line, sizeof(line), bookmarks)) {
                const String text = String::utf8(line);
                if (!text.begins_with("file://")) {
                    continue;
                }
                // Drops the scheme and keeps the first space-separated field, so any label after
                // the path is ignored.
                const Vector<String> parts = (text.substr(7)).split(" ", false);
                if (parts.is_empty()) {
                    continue;
                }
                // The newline left by fgets is removed, and only %20 is decoded; other percent
                // escapes stay as written.
                String place = (parts[0].replace("\n", "")).replace("%20", " ");
                if (!place.is_empty() && !list.has(place)) {
                    list.push_back(place);
                }
            }
            fclose(bookmarks);
        }
    }
    if (list.size() >= 2) {
        list.sort();
    }
    return list;
}

int DirAccessUnix::get_drive_count() {
    // Each call rebuilds the list from the environment and the bookmarks file.
    return _build_drive_list().size();
}

String DirAccessUnix::get_drive(int p_drive) {
    const Vector<String> list = _build_drive_list();
    ERR_FAIL_INDEX_V(p_drive, list.size(), String());
    return list[p_drive];
}

int DirAccessUnix::get_current_drive() {
    int drive = 0;
    int max_length = -1;
    // Picks the longest drive that prefixes the current path, ignoring case. In /home/u/p with the
    // drives "/" and "/home/u", the index of "/home/u" wins over "/".
    const String path = (get_current_dir()).to_lower();
    for (int i = 0; i < get_drive_count(); i++) {
        const String d = (get_drive(i)).to_lower();
        if (max_length < d.length() && path.begins_with(d)) {
            max_length = d.length();
            drive = i;
        }
    }
    return drive;
}

Error DirAccessUnix::change_dir(const String &p_dir) {
    // The lock is held because the process-wide working directory is changed and then restored.
    GlobalLock lock;
    const String path = fix_path(p_dir);

    String prev_dir;
    // The previous working directory is saved so it can be restored. If it cannot be read, the
    // result is ERR_BUG.
    if (!dir_access_unix_getcwd(prev_dir)) {
        return ERR_BUG;
    }
    // Relative paths resolve against this object's current_dir, not the process working directory.
    String try_dir = path.is_absolute_path() ? path : (current_dir.path_join(path)).simplify_path();
    // A failing chdir means the target cannot be entered, and current_dir is left unchanged.
    if (chdir(try_dir.utf8().get_data()) != 0) {
        return ERR_INVALID_PARAMETER;
    }

    const String base = _get_root_path();
    // Applies only when a root path is set and the path text leaves it. The real, link-resolved
    // working directory then decides whether the move stays inside the root.
    if (!base.is_empty() && !try_dir.begins_with(base)) {
        String real_dir;
        if (!dir_access_unix_getcwd(real_dir)) {
            chdir(prev_dir.utf8().get_data());
            return ERR_BUG;
        }
        if (!real_dir.begins_with(base)) {
            try_dir = current_dir; // Outside the root: stay put.
        }
    }
    current_dir = try_dir;
    // Restores the process working directory; the new current_dir is already stored even if this
    // fails.
    ERR_FAIL_COND_V(chdir(prev_dir.utf8().get_data()) != 0, ERR_BUG);
    return OK;
}

String DirAccessUnix::get_current_dir(bool p_include_drive) const {
    // With a root path, the root prefix is swapped for the root string. With root "/p" and
    // current_dir "/p/a", the result is the root string plus "a".
    const String base = _get_root_path();
    if (base.is_empty()) {
        return current_dir;
    }
    const String below = current_dir.replace_first(base, "");
    if (below.begins_with("/")) {
        return _get_root_string() + below.substr(1);
    }
    return _get_root_string() + below;
}

Error DirAccessUnix::make_dir(const String &p_dir) {
    GlobalLock lock;
    const String path = _absolute(p_dir);
    // The new directory gets mode 0775, further narrowed by the process umask.
    if (mkdir(path.utf8().get_data(), 0775) == 0) {
        return OK;
    }
    // errno is read straight after mkdir, before any other call can change it.
    return errno == EEXIST ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

bool DirAccessUnix::file_exists(const String &p_file) {
    GlobalLock lock;
    String path = p_file;
    if (!path.is_absolute_path()) {
        path = current_dir.path_join(path);
    }
    path = fix_path(path);
    struct stat st;
    // Directories do not count as files here, and a link is followed to its target.
    return stat(path.utf8().get_data(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirAccessUnix::dir_exists(const String &p_dir) {
    GlobalLock lock;
    struct stat st;
    return stat(_absolute(p_dir).utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirAccessUnix::is_readable(const String &p_dir) {
    GlobalLock lock;
    // access checks the real user's permissions for the path.
    return access(_absolute(p_dir).utf8().get_data(), R_OK) == 0;
}

bool DirAccessUnix::is_writable(const String &p_dir) {
    GlobalLock lock;
    return access(_absolute(p_dir).utf8().get_data(), W_OK) == 0;
}

uint64_t DirAccessUnix::get_modified_time(const String &p_file) {
    String path = p_file;
    if (!path.is_absolute_path()) {
        path = current_dir.path_join(path);
    }
    path = fix_path(path);
    struct stat st;
    if (stat(path.utf8().get_data(), &st) != 0) {
        // A path that cannot be stat'ed logs an error and gives 0.
        ERR_FAIL_V(0);
    }
    return uint64_t(st.st_mtime);
}

uint64_t DirAccessUnix::get_space_left() {
    struct statvfs vfs;
    // Returns the space available to unprivileged users on current_dir's file system, in bytes:
    // free blocks times fragment size. A failing statvfs gives 0.
    if (statvfs(current_dir.utf8().get_data(), &vfs) != 0) {
        return 0;
    }
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

Error DirAccessUnix::rename(const String &p_path, const String &p_new_path) {
    // Trailing slashes are cut, so a path such as "dir/" names the entry itself.
    const String from = _absolute(p_path, true);
    const String to = _absolute(p_new_path, true);
    if (::rename(from.utf8().get_data(), to.utf8().get_data()) == 0) {
        return OK;
    }
    // Only EXDEV, a move across file systems, triggers the copy; any other failure is reported as
    // FAILED.
    if (errno != EXDEV) {
        return FAILED;
    }
    // Another file system: copy, then remove the source.
    const Error err = copy(from, to);
    // If the copy fails, the source stays and the copy's error is returned.
    return err != OK ? err : remove(from);
}

Error DirAccessUnix::remove(const String &p_path) {
    const String path = _absolute(p_path, true);
    struct stat st;
    // lstat is used, so a symlink is unlinked itself rather than its target. rmdir removes only
    // empty directories.
    if (lstat(path.utf8().get_data(), &st) != 0) {
        return FAILED;
    }
    const int err = S_ISDIR(st.st_mode) ? rmdir(path.utf8().get_data()) : unlink(path.utf8().get_data());
    if (err != 0) {
        return FAILED;
    }
    // The notification fires only after a successful removal, and it receives the absolute host
    // path.
    if (remove_notification_func) {
        remove_notification_func(path);
    }
    return OK;
}

bool DirAccessUnix::is_link(const String &p_file) {
    struct stat st;
    return lstat(_absolute(p_file, true).utf8().get_data(), &st) == 0 && S_ISLNK(st.st_mode);
}

String DirAccessUnix::read_link(const String &p_file) {
    char buf[1024] = {};
    // readlink does not terminate the text, so the returned length sets the string size.
    const ssize_t len = readlink(_absolute(p_file, true).utf8().get_data(), buf, sizeof(buf) - 1);
    if (len <= 0) {
        return String();
    }
    return String::utf8(buf, int(len));
}

Error DirAccessUnix::create_link(const String &p_source, const String &p_target) {
    const String target = _absolute(p_target);
    // The source is mapped but not made absolute, so a relative link stays relative to the link's
    // own directory.
    const String source = fix_path(p_source);
    return symlink(source.utf8().get_data(), target.utf8().get_data()) == 0 ? OK : FAILED;
}

bool DirAccessUnix::is_equivalent(const String &p_path_a, const String &p_path_b) const {
    struct stat st_a;
    struct stat st_b;
    if (stat(fix_path(p_path_a).utf8().get_data(), &st_a) != 0 ||
        stat(fix_path(p_path_b).utf8().get_data(), &st_b) != 0) {
        // If either path cannot be stat'ed, the base class comparison decides.
        return DirAccess::is_equivalent(p_path_a, p_path_b);
    }
    // The same device and inode mean the same file, whatever links or spellings led to it.
    return st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
}
