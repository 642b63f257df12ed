/*
 * Declares the abstract, reference-counted directory handle: listing, drive, navigation, creation,
 * existence, space, rename, remove, link and filesystem-type operations are pure virtual, so each
 * concrete class must supply them. Handles are built per access kind through create_func, which
 * make_default fills with a factory for one concrete class. Static helpers act on a given path
 * without the caller first holding a handle. get_open_error returns a thread-local error rather
 * than a member.
 */
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// Directory access with a current directory. Concrete classes supply the
// storage operations; listing filters, recursion, copies and temporary
// directories are built here.
class DirAccess : public RefCounted {
    ZYCLASS(DirAccess, RefCounted);

public:
    // Kinds of storage a handle can serve; ACCESS_MAX is not a kind but the size of create_func,
    // so any new kind must be listed before it.
    enum AccessType : int32_t {
        ACCESS_RESOURCES,
        ACCESS_USERDATA,
        ACCESS_FILESYSTEM,
        ACCESS_MAX,
    };

    // Factory signature kept per kind in create_func; calling it yields a new handle of the
    // registered concrete class.
    typedef Ref<DirAccess> (*CreateFunc)();

private:
    // Starts as ACCESS_FILESYSTEM and is read back through get_access_type.
    AccessType access_type = ACCESS_FILESYSTEM;
    bool include_navigational = false;
    bool include_hidden = false;
    bool owns_temp_dir = false;
    bool keep_temp_dir = false;
    String temp_dir_path;

    // Thread-local, so each thread sees the error from its own most recent open, not one from
    // another thread.
    static thread_local Error last_dir_open_error;

    // Instantiated per concrete class by make_default; it allocates a T with memnew and hands it
    // back as a reference.
    template <typename T>
    static Ref<DirAccess> _create_builtin() {
        return memnew(T);
    }

    Vector<String> _get_contents(bool p_directories);
    void _delete_temp();

protected:
    static void _bind_methods();

    String _get_root_path() const;
    virtual String _get_root_string() const;

public:
    AccessType get_access_type() const { return access_type; }
    virtual String fix_path(const String &p_path) const;

    // Inline static and value-initialized, so every slot is null until make_default registers a
    // factory for that kind.
    static inline CreateFunc create_func[ACCESS_MAX] = {};

    virtual Error list_dir_begin() = 0;
    virtual String get_next() = 0;
    virtual bool current_is_dir() const = 0;
    virtual bool current_is_hidden() const = 0;
    virtual void list_dir_end() = 0;

    virtual int get_drive_count() = 0;
    virtual String get_drive(int p_drive) = 0;
    virtual int get_current_drive();
    virtual bool drives_are_shortcuts() { return false; }

    virtual Error change_dir(const String &p_dir) = 0;
    virtual String get_current_dir(bool p_include_drive = true) const = 0;
    virtual Error make_dir(const String &p_dir) = 0;
    virtual Error make_dir_recursive(const String &p_dir);
    virtual Error erase_contents_recursive();

    virtual bool file_exists(const String &p_file) = 0;
    virtual bool dir_exists(const String &p_dir) = 0;
    virtual bool is_readable(const String &p_dir) { return true; }
    virtual bool is_writable(const String &p_dir) { return true; }
    virtual uint64_t get_space_left() = 0;

    virtual Error copy(const String &p_from, const String &p_to, int p_chmod_flags = -1);
    virtual Error rename(const String &p_from, const String &p_to) = 0;
    virtual Error remove(const String &p_name) = 0;

    virtual bool is_link(const String &p_file) = 0;
    virtual String read_link(const String &p_file) = 0;
    virtual Error create_link(const String &p_source, const String &p_target) = 0;

    virtual String get_filesystem_type() const = 0;
    virtual bool is_case_sensitive(const String &p_path) const { return true; }
    virtual bool is_bundle(const String &p_file) const { return false; }
    virtual bool is_equivalent(const String &p_path_a, const String &p_path_b) const { return p_path_a == p_path_b; }

    // Listing filtered by the two switches below.
    String _get_next();
    Vector<String> get_files();
    Vector<String> get_directories();
    void set_include_navigational(bool p_enable) { include_navigational = p_enable; }
    bool get_include_navigational() const { return include_navigational; }
    void set_include_hidden(bool p_enable) { include_hidden = p_enable; }
    bool get_include_hidden() const { return include_hidden; }

    static Ref<DirAccess> create(AccessType p_access);
    static Ref<DirAccess> create_for_path(const String &p_path);
    // Registering again for the same kind replaces the earlier factory, since it simply overwrites
    // the slot.
    template <typename T>
    static void make_default(AccessType p_access) {
        create_func[p_access] = _create_builtin<T>;
    }
    // Failure is reported through r_error only when a pointer is given.
    static Ref<DirAccess> open(const String &p_path, Error *r_error = nullptr);
    static Ref<DirAccess> _open(const String &p_path);
    static Error get_open_error() { return last_dir_open_error; }

    static bool exists(const String &p_dir);
    static Error make_dir_absolute(const String &p_dir);
    static Error make_dir_recursive_absolute(const String &p_dir);
    static bool dir_exists_absolute(const String &p_dir);
    static Error remove_absolute(const String &p_path);
    static Error copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags = -1);
    static Error rename_absolute(const String &p_from, const String &p_to);
    static int _get_drive_count();
    static String get_drive_name(int p_idx);
    static Vector<String> get_files_at(const String &p_path);
    static Vector<String> get_directories_at(const String &p_path);

    static Ref<DirAccess> create_temp(const String &p_prefix, bool p_keep, Error *r_error);
    static Ref<DirAccess> _create_temp(const String &p_prefix = "", bool p_keep = false);

    DirAccess() {}
    ~DirAccess() override;
};
