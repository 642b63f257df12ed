/*
 * Gives every loader operation a default and first offers each call to a script override through
 * _call_override, which packs the arguments as Variants and returns the script's answer when one
 * exists. Defaults either report nothing (empty type, no extensions, no dependencies) or fall back
 * to the file system, as exists and get_resource_uid do. recognize_path and get_classes_used build
 * on the other virtual methods, so overriding get_recognized_extensions or get_resource_type
 * changes them too. load has no default and reports its missing override only once per process.
 */
#include "core/io/resource_format_loader.h"

#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/script_override.h"
#include "core/variant/dictionary.h"

#include <atomic>

// load hands the cache mode to scripts as a plain int, so these enum numbers are part of the
// script interface and must not shift.
static_assert(ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP == 4, "Cache modes are stored by number.");

namespace resource_format_loader_impl {

// Appends the strings of a script's PackedStringArray answer to a list.
void append_strings(const Variant &p_value, List<String> *r_list) {
    const PackedStringArray strings = p_value;
    for (const String &s : strings) {
        r_list->push_back(s);
    }
}

// "_load" has no default; its absence is reported once per process however
// many loaders lack it.
std::atomic<bool> missing_load_reported{false};

} // namespace resource_format_loader_impl

bool ResourceFormatLoader::_call_override(const StringName &p_method, const Variant **p_args, int p_argcount,
                                          Variant &r_ret) const {
    // The const_cast lets the const queries reach call_script_override, which takes a non-const
    // object pointer.
    return call_script_override(const_cast<ResourceFormatLoader *>(this), p_method, p_args, p_argcount, &r_ret);
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
    static const StringName method("_recognize_path", true);
    const Variant path = p_path;
    const Variant type = StringName(p_for_type);
    const Variant *args[2] = {&path, &type};
    Variant ret;
    // A script answer replaces the extension test entirely; its return value is read as a bool.
    if (_call_override(method, args, 2, ret)) {
        return ret;
    }

    List<String> extensions;
    // An empty type means any type; otherwise extensions come only when handles_type accepts the
    // type.
    if (p_for_type.is_empty()) {
        get_recognized_extensions(&extensions);
    } else {
        get_recognized_extensions_for_type(p_for_type, &extensions);
    }
    for (const String &extension : extensions) {
        // The dot belongs to the suffix: "apng" is not a "png" file.
        const String suffix = extension.begins_with(".") ? extension : "." + extension;
        // Example: path "icon.PNG" and extension "png" give suffix ".png", and the last four
        // characters ".PNG" match case-insensitively. The length check keeps substr from being
        // asked for more characters than the path has.
        if (p_path.length() >= suffix.length() &&
            p_path.substr(p_path.length() - suffix.length()).nocasecmp_to(suffix) == 0) {
            return true;
        }
    }
    // With no script overrides the extension list is empty, so the default recognises nothing.
    return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
    static const StringName method("_handles_type", true);
    const Variant type = StringName(p_type);
    const Variant *args[1] = {&type};
    Variant ret;
    // Without an override the answer is false; with one it is the script's return converted to
    // bool.
    return _call_override(method, args, 1, ret) && bool(ret);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
    static const StringName method("_get_recognized_extensions", true);
    Variant ret;
    if (_call_override(method, nullptr, 0, ret)) {
        resource_format_loader_impl::append_strings(ret, p_extensions);
    }
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
    // An empty type passes without asking handles_type.
    if (p_type.is_empty() || handles_type(p_type)) {
        get_recognized_extensions(p_extensions);
    }
}

bool ResourceFormatLoader::exists(const String &p_path) const {
    static const StringName method("_exists", true);
    const Variant path = p_path;
    const Variant *args[1] = {&path};
    Variant ret;
    if (_call_override(method, args, 1, ret)) {
        return ret;
    }
    // Default: the path exists as a file.
    return FileAccess::exists(p_path);
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
    static const StringName method("_get_classes_used", true);
    const Variant path = p_path;
    const Variant *args[1] = {&path};
    Variant ret;
    // The script's list replaces the default; repeated names collapse in the set.
    if (_call_override(method, args, 1, ret)) {
        const PackedStringArray classes = ret;
        for (const String &name : classes) {
            r_classes->insert(StringName(name));
        }
        return;
    }
    // The default contributes only the resource's own type, through the possibly overridden
    // get_resource_type; an empty type adds nothing.
    const String type = get_resource_type(p_path);
    if (!type.is_empty()) {
        r_classes->insert(StringName(type));
    }
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
    static const StringName method("_get_resource_type", true);
    const Variant path = p_path;
    const Variant *args[1] = {&path};
    Variant ret;
    return _call_override(method, args, 1, ret) ? String(ret) : String();
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
    static const StringName method("_get_resource_script_class", true);
    const Variant path = p_path;
    const Variant *args[1] = {&path};
    Variant ret;
    return _call_override(method, args, 1, ret) ? String(ret) : String();
}

bool ResourceFormatLoader::has_custom_uid_support() const {
    static const StringName method("_get_resource_uid", true);
    const ScriptInstance *script = get_script_instance();
    // Only the presence of the script method is tested here; it is not called.
    return script && script->has_method(method);
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
    static const StringName method("_get_resource_uid", true);
    if (has_custom_uid_support()) {
        const Variant path = p_path;
        const Variant *args[1] = {&path};
        Variant ret;
        // A failed script call yields INVALID_ID rather than falling back to the identifier file.
        return _call_override(method, args, 1, ret) ? int64_t(ret) : int64_t(ResourceUID::INVALID_ID);
    }
    // The identifier file beside the resource: "uid://..." on its first line.
    const Ref<FileAccess> uid_file = FileAccess::open(p_path + ".uid", FileAccess::READ);
    const ResourceUID *uids = ResourceUID::get_singleton();
    // No identifier file, or no UID singleton to parse it, gives INVALID_ID.
    if (uid_file.is_null() || !uids) {
        return ResourceUID::INVALID_ID;
    }
    // Only the first line is read; whatever text_to_id makes of it is returned.
    return uids->text_to_id(uid_file->get_line());
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
    static const StringName method("_get_dependencies", true);
    const Variant path = p_path;
    const Variant add_types = p_add_types;
    const Variant *args[2] = {&path, &add_types};
    Variant ret;
    if (_call_override(method, args, 2, ret)) {
        resource_format_loader_impl::append_strings(ret, p_dependencies);
    }
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
    static const StringName method("_rename_dependencies", true);
    // The map is copied into a Dictionary because scripts receive Variant arguments.
    Dictionary renames;
    for (const KeyValue<String, String> &E : p_map) {
        renames[E.key] = E.value;
    }
    const Variant path = p_path;
    const Variant renames_arg = renames;
    const Variant *args[2] = {&path, &renames_arg};
    Variant ret;
    // Without an override nothing is renamed and OK is returned; a script's return is read as an
    // int Error code.
    return _call_override(method, args, 2, ret) ? Error(int(ret)) : OK;
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error,
                                         bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
    static const StringName method("_load", true);
    const Variant path = p_path;
    const Variant original_path = p_original_path;
    const Variant use_sub_threads = p_use_sub_threads;
    // Passed as an int, matching the static_assert above.
    const Variant cache_mode = int(p_cache_mode);
    const Variant *args[4] = {&path, &original_path, &use_sub_threads, &cache_mode};
    Variant ret;
    if (!_call_override(method, args, 4, ret)) {
        // exchange returns the previous value, so only the first caller to find no override sees
        // false and prints.
        if (!resource_format_loader_impl::missing_load_reported.exchange(true)) {
            _err_print_error("_zyvirtual__load_call", __FILE__, __LINE__,
                             "Required virtual method " + get_class() + "::_load must be overridden before calling.");
        }
        return Ref<Resource>();
    }
    // A script reports failure by returning the error code itself.
    if (ret.get_type() == Variant::INT) {
        if (r_error) {
            *r_error = Error(int(ret));
        }
        return Ref<Resource>();
    }
    if (r_error) {
        *r_error = OK;
    }
    return Ref<Resource>(ret);
}

// Exposes the five cache modes to scripts.
void ResourceFormatLoader::_bind_methods() {
    BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE);
    BIND_ENUM_CONSTANT(CACHE_MODE_REUSE);
    BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE);
    BIND_ENUM_CONSTANT(CACHE_MODE_IGNORE_DEEP);
    BIND_ENUM_CONSTANT(CACHE_MODE_REPLACE_DEEP);
}
