#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/path_text.h"
#include "core/object/class_db.h"
#include "core/os/os.h"

// Kept per thread, so get_open_error reports the last open or create_temp call made on the same
// thread.
thread_local Error DirAccess::last_dir_open_error = OK;

namespace {

Ref<DirAccess> dir_access_bind_create_temp(const String &p_prefix, bool p_keep) {
    return DirAccess::_create_temp(p_prefix, p_keep);
}

} // namespace

void DirAccess::_bind_methods() {
    const char *cls = "DirAccess";
    ClassDB::bind_static_method(cls, "open", &DirAccess::_open);
    ClassDB::bind_static_method(cls, "get_open_error", &DirAccess::get_open_error);
    // By default there is no prefix, and the directory is deleted when the object is destroyed.
    ClassDB::bind_static_method(cls, "create_temp", &dir_access_bind_create_temp, DEFVAL(""), DEFVAL(false));
    ClassDB::bind_method("list_dir_begin", &DirAccess::list_dir_begin);
    ClassDB::bind_method("get_next", &DirAccess::_get_next);
    ClassDB::bind_method("current_is_dir", &DirAccess::current_is_dir);
    ClassDB::bind_method("list_dir_end", &DirAccess::list_dir_end);
    ClassDB::bind_method("get_files", &DirAccess::get_files);
    ClassDB::bind_static_method(cls, "get_files_at", &DirAccess::get_files_at);
    ClassDB::bind_method("get_directories", &DirAccess::get_directories);
    ClassDB::bind_static_method(cls, "get_directories_at", &DirAccess::get_directories_at);
    ClassDB::bind_static_method(cls, "get_drive_count", &DirAccess::_get_drive_count);
    ClassDB::bind_static_method(cls, "get_drive_name", &DirAccess::get_drive_name);
    ClassDB::bind_method("get_current_drive", &DirAccess::get_current_drive);
    ClassDB::bind_method("change_dir", &DirAccess::change_dir);
    ClassDB::bind_method("get_current_dir", &DirAccess::get_current_dir, DEFVAL(true));
    ClassDB::bind_method("make_dir", &DirAccess::make_dir);
    ClassDB::bind_static_method(cls, "make_dir_absolute", &DirAccess::make_dir_absolute);
    ClassDB::bind_method("make_dir_recursive", &DirAccess::make_dir_recursive);
    ClassDB::bind_static_method(cls, "make_dir_recursive_absolute", &DirAccess::make_dir_recursive_absolute);
    ClassDB::bind_method("file_exists", &DirAccess::file_exists);
    ClassDB::bind_method("dir_exists", &DirAccess::dir_exists);
    ClassDB::bind_static_method(cls, "dir_exists_absolute", &DirAccess::dir_exists_absolute);
    ClassDB::bind_method("get_space_left", &DirAccess::get_space_left);
    // -1 leaves the copy's permissions unchanged.
    ClassDB::bind_method("copy", &DirAccess::copy, DEFVAL(-1));
    ClassDB::bind_static_method(cls, "copy_absolute", &DirAccess::copy_absolute, DEFVAL(-1));
    ClassDB::bind_method("rename", &DirAccess::rename);
    ClassDB::bind_static_method(cls, "rename_absolute", &DirAccess::rename_absolute);
    ClassDB::bind_method("remove", &DirAccess::remove);
    ClassDB::bind_static_method(cls, "remove_absolute", &DirAccess::remove_absolute);
    ClassDB::bind_method("is_link", &DirAccess::is_link);
    ClassDB::bind_method("read_link", &DirAccess::read_link);
    ClassDB::bind_method("create_link", &DirAccess::create_link);
    ClassDB::bind_method("is_bundle", &DirAccess::is_bundle);
    ClassDB::bind_method("set_include_navigational", &DirAccess::set_include_navigational);
    ClassDB::bind_method("get_include_navigational", &DirAccess::get_include_navigational);
    ClassDB::bind_method("set_include_hidden", &DirAccess::set_include_hidden);
    ClassDB::bind_method("get_include_hidden", &DirAccess::get_include_hidden);
    ClassDB::bind_method("get_filesystem_type", &DirAccess::get_filesystem_type);
    ClassDB::bind_method("is_case_sensitive", &DirAccess::is_case_sensitive);
    ClassDB::bind_method("is_equivalent", &DirAccess::is_equivalent);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_navigational"), "set_include_navigational",
                 "get_include_navigational");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "include_hidden"), "set_include_hidden", "get_include_hidden");
}

DirAccess::~DirAccess() {
    // Erases an owned temporary directory unless it was created with keep set.
    _delete_temp();
}

String DirAccess::_get_root_path() const {
    switch (access_type) {
        case ACCESS_USERDATA: {
            const OS *os = OS::get_singleton();
            return os ? os->get_user_data_dir() : String();
        }
        case ACCESS_RESOURCES: {
            const ProjectSettings *settings = ProjectSettings::get_singleton();
            return settings ? settings->get_resource_path() : String();
        }
        default:
            return String();
    }
}

String DirAccess::_get_root_string() const {
    switch (access_type) {
        case ACCESS_RESOURCES:
            return "res://";
        case ACCESS_USERDATA:
            return "user://";
        default:
            return String();
    }
}

String DirAccess::fix_path(const String &p_path) const {
    if (access_type == ACCESS_RESOURCES && p_path.begins_with("res://") && ProjectSettings::get_singleton()) {
        const String root = _get_root_path();
        if (!root.is_empty()) {
            return p_path.replace_first("res:/", root);
        }
        // With no known root, the scheme is dropped and the rest stays relative to the working
        // directory.
        return p_path.replace_first("res://", "");
    }
    if (access_type == ACCESS_USERDATA && p_path.begins_with("user://")) {
        const String root = _get_root_path();
        if (!root.is_empty()) {
            return p_path.replace_first("user:/", root);
        }
        return p_path.replace_first("user://", "");
    }
    return p_path;
}

int DirAccess::get_current_drive() {
    // Drive names are matched as case-insensitive prefixes of the current directory. With no
    // match, drive 0 is returned.
    const String current = (get_current_dir()).to_lower();
    for (int i = 0; i < get_drive_count(); i++) {
        if (current.begins_with((get_drive(i)).to_lower())) {
            return i;
        }
    }
    return 0;
}

Error DirAccess::make_dir_recursive(const String &p_dir) {
    if (p_dir.is_empty()) {
        return OK;
    }
    // A relative path is resolved against the current directory, and backslashes become slashes,
    // before the root is split off.
    String full = p_dir.is_absolute_path() ? p_dir : (get_current_dir()).path_join(p_dir);
    full = full.replace_char('\\', '/');

    // base is the part that is never created: a scheme, a network share's //server/share/, the
    // filesystem root, or a drive such as C:/.
    String base;
    if (full.begins_with("res://")) {
        base = "res://";
    } else if (full.begins_with("user://")) {
        base = "user://";
    } else if (full.is_network_share_path()) {
        // The search starts past the two leading slashes. The first slash found ends the server
        // name and the second ends the share name, so //srv/data/a/b gives the base //srv/data/. A
        // share path with no slash after the share name is refused.
        int pos = full.find(String("/"), 2);
        ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
        pos = full.find(String("/"), pos + 1);
        ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
        base = full.substr(0, pos + 1);
    } else if (full.begins_with("/")) {
        base = "/";
    } else if ((full.find(":/") != -1)) {
        // A drive path keeps its colon and slash, e.g. C:/x/y gives the base C:/.
        base = full.substr(0, full.find(String(":/")) + 2);
    } else {
        ERR_FAIL_V(ERR_INVALID_PARAMETER);
    }

    const String rest = (full.replace_first(base, "")).simplify_path();
    String current = base;
    // Each prefix is created in turn, outermost first, and an existing one counts as success. For
    // example, a/b/c calls make_dir on base/a, then base/a/b, then base/a/b/c, so running it again
    // on a complete path succeeds.
    for (const String &part : rest.split("/")) {
        current = current.path_join(part);
        const Error err = make_dir(current);
        if (err != OK && err != ERR_ALREADY_EXISTS) {
            ERR_FAIL_V_MSG(err, "Could not create directory: '" + current + "'.");
        }
    }
    return OK;
}

Error DirAccess::erase_contents_recursive() {
    Vector<String> dirs;
    Vector<String> files;
    // All names are collected and the listing is ended first, because the recursive call below
    // starts its own listing on this same object.
    list_dir_begin();
    for (String name = get_next(); !name.is_empty(); name = get_next()) {
        if (name == "." || name == "..") {
            continue;
        }
        // A link to a directory is removed as a file, so erasing never descends through a link.
        if (current_is_dir() && !is_link(name)) {
            dirs.push_back(name);
        } else {
            files.push_back(name);
        }
    }
    list_dir_end();

    for (const String &dir : dirs) {
        Error err = change_dir(dir);
        if (err != OK) {
            return err;
        }
        err = erase_contents_recursive();
        if (err != OK) {
            // The walk steps back up even on failure, so the current directory is the one it was
            // on entry, and then the error is returned.
            change_dir("..");
            return err;
        }
        err = change_dir("..");
        if (err != OK) {
            return err;
        }
        // A subdirectory is removed only once it has been emptied and the object is back in its
        // parent.
        err = remove((get_current_dir()).path_join(dir));
        if (err != OK) {
            return err;
        }
    }
    // Files are removed after all subdirectories have been handled.
    for (const String &file : files) {
        const Error err = remove((get_current_dir()).path_join(file));
        if (err != OK) {
            return err;
        }
    }
    return OK;
}

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
    ERR_FAIL_COND_V_MSG(p_from == p_to, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

    Error err = OK;
    Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open '" + p_from + "'.");
    Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, "Failed to open '" + p_to + "'.");

    // The size is found by seeking to the end, and the read position is then reset to the start.
    fsrc->seek_end(0);
    uint64_t size = fsrc->get_position();
    fsrc->seek(0);

    // The buffer is the file size capped at 65536 bytes. A 1000-byte file uses a 1000-byte buffer,
    // while a 1 MiB file takes 16 reads of 64 KiB.
    const uint64_t buffer_size = size < 65536 ? size : 65536;
    Vector<uint8_t> buffer;
    buffer.resize(int64_t(buffer_size));
    while (size > 0) {
        // The error states of both files are checked before each chunk, and the first error found
        // ends the copy with that error.
        if (fsrc->get_error() != OK) {
            err = fsrc->get_error();
            break;
        }
        if (fdst->get_error() != OK) {
            err = fdst->get_error();
            break;
        }
        const int bytes_read = int(fsrc->get_buffer(buffer.ptrw(), buffer_size));
        // A read that returns nothing before the expected size has been copied ends the copy with
        // FAILED.
        if (bytes_read <= 0) {
            err = FAILED;
            break;
        }
        fdst->store_buffer(buffer.ptr(), uint64_t(bytes_read));
        size -= uint64_t(bytes_read);
    }

    // Permissions are set only after a successful copy. ERR_UNAVAILABLE is ignored here, so a
    // platform that cannot set them still reports success.
    if (err == OK && p_chmod_flags != -1) {
        err = FileAccess::set_unix_permissions(p_to, uint32_t(p_chmod_flags));
        if (err == ERR_UNAVAILABLE) {
            err = OK;
        }
    }
    return err;
}

String DirAccess::_get_next() {
    String next = get_next();
    // Skips "." and ".." unless include_navigational is set, and skips hidden entries unless
    // include_hidden is set; an empty name still marks the end of the listing.
    while (!next.is_empty() &&
           ((!include_navigational && (next == "." || next == "..")) || (!include_hidden && current_is_hidden()))) {
        next = get_next();
    }
    return next;
}

Vector<String> DirAccess::_get_contents(bool p_directories) {
    Vector<String> names;
    list_dir_begin();
    // This uses the filtered _get_next, so both flags apply, and the names are sorted before they
    // are returned.
    for (String name = _get_next(); !name.is_empty(); name = _get_next()) {
        if (current_is_dir() == p_directories) {
            names.push_back(name);
        }
    }
    names.sort();
    return names;
}

Vector<String> DirAccess::get_files() {
    return _get_contents(false);
}

Vector<String> DirAccess::get_directories() {
    return _get_contents(true);
}

Ref<DirAccess> DirAccess::create(AccessType p_access) {
    // An out-of-range type, or a type with no registered factory, gives a null reference.
    if (uint32_t(p_access) >= uint32_t(ACCESS_MAX) || !create_func[p_access]) {
        return Ref<DirAccess>();
    }
    Ref<DirAccess> da = create_func[p_access]();
    if (da.is_null()) {
        return da;
    }
    da->access_type = p_access;
    if (p_access == ACCESS_RESOURCES) {
        // Starting at the scheme root makes relative paths resolve inside the project or user
        // folder.
        da->change_dir("res://");
    } else if (p_access == ACCESS_USERDATA) {
        da->change_dir("user://");
    }
    return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
    if (p_path.begins_with("res://")) {
        return create(ACCESS_RESOURCES);
    }
    if (p_path.begins_with("user://")) {
        return create(ACCESS_USERDATA);
    }
    return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
    Ref<DirAccess> da = create_for_path(p_path);
    ERR_FAIL_COND_V_MSG(da.is_null(), Ref<DirAccess>(), "Cannot create DirAccess for path '" + p_path + "'.");
    const Error err = da->change_dir(p_path);
    // The error is written even when it is OK; a failed change_dir then returns null.
    if (r_error) {
        *r_error = err;
    }
    if (err != OK) {
        return Ref<DirAccess>();
    }
    return da;
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
    Error err = OK;
    Ref<DirAccess> da = open(p_path, &err);
    // The result is stored before returning, so get_open_error reports this call whether it
    // succeeded or failed.
    last_dir_open_error = err;
    if (err != OK) {
        return Ref<DirAccess>();
    }
    return da;
}

bool DirAccess::exists(const String &p_dir) {
    Ref<DirAccess> da = create_for_path(p_dir);
    // A directory counts as existing when a fresh instance can change into it.
    return da.is_valid() && da->change_dir(p_dir) == OK;
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
    Ref<DirAccess> da = create_for_path(p_dir);
    return da.is_valid() ? da->make_dir(p_dir) : ERR_UNAVAILABLE;
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
    Ref<DirAccess> da = create_for_path(p_dir);
    return da.is_valid() ? da->make_dir_recursive(p_dir) : ERR_UNAVAILABLE;
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
    Ref<DirAccess> da = create_for_path(p_dir);
    return da.is_valid() && da->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
    Ref<DirAccess> da = create_for_path(p_path);
    return da.is_valid() ? da->remove(p_path) : ERR_UNAVAILABLE;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
    Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    if (settings) {
        return da->copy(settings->globalize_path(p_from), settings->globalize_path(p_to), p_chmod_flags);
    }
    return da->copy(p_from, p_to, p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
    Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
    return da->rename(p_from, p_to);
}

int DirAccess::_get_drive_count() {
    Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V(da.is_null(), 0);
    return da->get_drive_count();
}

String DirAccess::get_drive_name(int p_idx) {
    Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V(da.is_null(), String());
    return da->get_drive(p_idx);
}

Vector<String> DirAccess::get_files_at(const String &p_path) {
    Ref<DirAccess> da = open(p_path);
    ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), "Couldn't open directory at path \"" + p_path + "\".");
    return da->get_files();
}

Vector<String> DirAccess::get_directories_at(const String &p_path) {
    Ref<DirAccess> da = open(p_path);
    ERR_FAIL_COND_V_MSG(da.is_null(), Vector<String>(), "Couldn't open directory at path \"" + p_path + "\".");
    return da->get_directories();
}

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep, Error *r_error) {
    const String context = "Error while creating temporary directory";
    // An empty prefix is allowed; any other prefix must be a valid file name.
    if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
        *r_error = ERR_FILE_BAD_PATH;
        ERR_FAIL_V_MSG(Ref<DirAccess>(), context + ": \"" + p_prefix + "\" is not a valid prefix.");
    }
    const OS *os = OS::get_singleton();
    // Falls back to "." when there is no OS singleton.
    Ref<DirAccess> tmp = open(os ? os->get_temp_path() : String("."), r_error);
    if (tmp.is_null()) {
        return tmp;
    }

    String name;
    for (uint64_t n = 0;; n++) {
        // A name is the local date-time text with "-", "T" and ":" removed, followed by the
        // microsecond tick count. From the second try on, the attempt number is appended, and the
        // prefix plus a dash goes in front when one is given.
        String stamp = PathText::local_datetime_text();
        for (const char *sep : {"-", "T", ":"}) {
            stamp = stamp.replace(sep, "");
        }
        name = stamp + uitos(os ? os->get_ticks_usec() : 0);
        if (n > 0) {
            name += uitos(n);
        }
        if (!p_prefix.is_empty()) {
            name = p_prefix + "-" + name;
        }
        // A valid prefix can still produce an invalid name once it is joined, so the full name is
        // checked as well.
        if (!name.is_valid_filename()) {
            *r_error = ERR_FILE_BAD_PATH;
            return Ref<DirAccess>();
        }
        // The loop stops at the first name that is neither an existing directory nor an existing
        // file.
        if (!tmp->dir_exists(name) && !tmp->file_exists(name)) {
            break;
        }
    }

    Error err = tmp->make_dir(name);
    if (err != OK) {
        *r_error = err;
        ERR_FAIL_V_MSG(Ref<DirAccess>(),
                       context + ": \"" + tmp->get_current_dir() + "\" couldn't create directory \"" + name + "\".");
    }
    err = tmp->change_dir(name);
    if (err != OK) {
        *r_error = err;
        return Ref<DirAccess>();
    }
    // Ownership is recorded only after the object has entered the new directory, so a failed
    // creation never leads the destructor to erase anything.
    tmp->owns_temp_dir = true;
    tmp->keep_temp_dir = p_keep;
    // The path is read after the change, so _delete_temp can later reopen this same directory.
    tmp->temp_dir_path = tmp->get_current_dir();
    *r_error = OK;
    return tmp;
}

Ref<DirAccess> DirAccess::_create_temp(const String &p_prefix, bool p_keep) {
    // Lets the script-facing form report its error through the per-thread last_dir_open_error.
    return create_temp(p_prefix, p_keep, &last_dir_open_error);
}

void DirAccess::_delete_temp() {
    // Nothing is deleted for directories that create_temp did not make, that were created with
    // keep set, or that no longer exist.
    if (!owns_temp_dir || keep_temp_dir || !exists(temp_dir_path)) {
        return;
    }
    Ref<DirAccess> da = open(temp_dir_path);
    if (da.is_null()) {
        return;
    }
    const Error err = da->erase_contents_recursive();
    // This handle is released before the directory itself is removed.
    da.unref();
    if (err == OK) {
        // The directory is removed only after all of its contents were erased without error.
        remove_absolute(temp_dir_path);
    }
}
