/*
 * Gives script-written format savers their behaviour and keeps the ordered registry that saving
 * walks. Each ResourceFormatSaver method packs its arguments as Variants and calls the matching
 * script override; when the script does not define it, the method falls back to a fixed result.
 * ResourceSaver::save tries, in registry order, each saver that accepts both the resource and the
 * path, and stops at the first success. set_uid walks the savers the same way but without the
 * recognize checks. Custom savers are global script classes whose native base is
 * ResourceFormatSaver; they are instantiated from that base with the script attached, and are
 * removed again by whether they carry a script instance.
 */
#include "core/io/resource_saver.h"

#include "core/config/project_settings.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/script_override.h"
#include "core/templates/local_vector.h"
#include "core/templates/ordered_slots.h"
#include "core/variant/vformat.h"

// Returns false when no script provides p_method, and each caller below turns that into its own
// default. The const_cast lets the const queries go through the same call as the mutable ones.
bool ResourceFormatSaver::_call_override(const StringName &p_method, const Variant **p_args, int p_argcount,
                                         Variant &r_ret) const {
    return call_script_override(const_cast<ResourceFormatSaver *>(this), p_method, p_args, p_argcount, &r_ret);
}

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
    static const StringName method("_save", true);
    const Variant resource = p_resource;
    const Variant path = p_path;
    const Variant flags = p_flags;
    const Variant *args[3] = {&resource, &path, &flags};
    Variant ret;
    // The script returns the error code as an integer. A missing override gives
    // ERR_METHOD_NOT_FOUND, which ResourceSaver::save treats like any other failure before moving
    // on to the next saver.
    return _call_override(method, args, 3, ret) ? Error(int(ret)) : ERR_METHOD_NOT_FOUND;
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
    static const StringName method("_set_uid", true);
    const Variant path = p_path;
    const Variant uid = p_uid;
    const Variant *args[2] = {&path, &uid};
    Variant ret;
    // Without an override the saver reports the file as not its own, so ResourceSaver::set_uid
    // asks the next one.
    return _call_override(method, args, 2, ret) ? Error(int(ret)) : ERR_FILE_UNRECOGNIZED;
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
    static const StringName method("_recognize", true);
    const Variant resource = p_resource;
    const Variant *args[1] = {&resource};
    Variant ret;
    // A missing override and a false answer both mean that this saver does not handle the
    // resource.
    return _call_override(method, args, 1, ret) && bool(ret);
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
    static const StringName method("_get_recognized_extensions", true);
    const Variant resource = p_resource;
    const Variant *args[1] = {&resource};
    Variant ret;
    if (_call_override(method, args, 1, ret)) {
        const PackedStringArray extensions = ret;
        for (const String &extension : extensions) {
            p_extensions->push_back(extension);
        }
    }
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
    static const StringName method("_recognize_path", true);
    const Variant resource = p_resource;
    const Variant path = p_path;
    const Variant *args[2] = {&resource, &path};
    Variant ret;
    if (_call_override(method, args, 2, ret)) {
        return ret;
    }

    const String extension = p_path.get_extension();
    List<String> extensions;
    get_recognized_extensions(p_resource, &extensions);
    for (const String &recognized : extensions) {
        if (recognized.nocasecmp_to(extension) == 0) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Registry

Error ResourceSaver::_save_with(const Ref<ResourceFormatSaver> &p_saver, const Ref<Resource> &p_resource,
                                const String &p_path, uint32_t p_flags) {
    const String old_path = p_resource->get_path();
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    const String local_path = settings ? settings->localize_path(p_path) : p_path.simplify_path();
    // With FLAG_CHANGE_PATH, the resource carries its new local path while the saver runs, so
    // anything the saver writes about the resource's own path names the new location. After a
    // successful save the old path is put back.
    const bool change_path = (p_flags & FLAG_CHANGE_PATH) != 0;
    if (change_path) {
        p_resource->set_path(local_path);
    }

    const Error err = p_saver->save(p_resource, p_path, p_flags);
    if (err != OK) {
        // The resource keeps the local path: the next saver, and the caller,
        // see what this attempt saw.
        return err;
    }
    if (change_path) {
        p_resource->set_path(old_path);
    }
    // The callback test uses the path as passed, so a path given in absolute form is not reported,
    // even if it lies inside the project.
    if (save_callback && p_path.begins_with("res://")) {
        save_callback(p_resource, p_path);
    }
    return OK;
}

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
    if (unlikely(p_resource.is_null())) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_resource\" is null.",
                         vformat("Can't save empty resource to path '%s'.", p_path));
        return ERR_INVALID_PARAMETER;
    }
    // An empty p_path means the resource is saved back to its own path.
    const String path = p_path.is_empty() ? p_resource->get_path() : p_path;
    ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER,
                        "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty "
                        "resource_path.");

    // err keeps the error of the last saver that failed. It stays ERR_FILE_UNRECOGNIZED only when
    // no saver accepted both the resource and the path.
    Error err = ERR_FILE_UNRECOGNIZED;
    for (int i = 0; i < saver_count; i++) {
        const Ref<ResourceFormatSaver> format_saver = saver[i];
        // Both checks must pass, so a saver that takes the resource type but not the file
        // extension is skipped.
        if (!format_saver->recognize(p_resource) || !format_saver->recognize_path(p_resource, path)) {
            continue;
        }
        err = _save_with(format_saver, p_resource, path, p_flags);
        if (err == OK) {
            return OK;
        }
    }
    return err;
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
    ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER,
                        "Can't update UID to empty path. Provide non-empty path.");
    // Each saver decides from the path whether the file is one it can rewrite.
    Error err = ERR_FILE_UNRECOGNIZED;
    for (int i = 0; i < saver_count; i++) {
        err = saver[i]->set_uid(p_path, p_uid);
        if (err == OK) {
            return OK;
        }
    }
    return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
    ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
    // Every saver appends its own list without checking for repeats, so an extension shared by
    // several savers appears more than once.
    for (int i = 0; i < saver_count; i++) {
        saver[i]->get_recognized_extensions(p_resource, p_extensions);
    }
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
    ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
    // The registry is a fixed array of MAX_SAVERS slots. When it is full, an error is logged and
    // the saver is not added.
    ERR_FAIL_COND(saver_count >= MAX_SAVERS);
    ordered_slots_insert(saver, saver_count, p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
    ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
    const int i = ordered_slots_find(saver, saver_count, p_format_saver);
    // A result at or past saver_count means that the saver is not registered.
    ERR_FAIL_COND(i >= saver_count);
    ordered_slots_erase(saver, saver_count, i);
}

Ref<ResourceFormatSaver> ResourceSaver::_find_custom_resource_format_saver(const String &p_path) {
    for (int i = 0; i < saver_count; i++) {
        // Only savers with a script instance can match; the null check skips built-in savers.
        const ScriptInstance *instance = saver[i]->get_script_instance();
        if (instance && instance->get_script()->get_path() == p_path) {
            return saver[i];
        }
    }
    return Ref<ResourceFormatSaver>();
}

bool ResourceSaver::add_custom_resource_format_saver(const String &p_script_path) {
    // Returns false for a script that is already registered, so add_custom_savers can run again
    // without adding duplicates.
    if (_find_custom_resource_format_saver(p_script_path).is_valid()) {
        return false;
    }

    // The script is loaded through the cache, so an instance that is already loaded is reused.
    const Ref<Resource> res =
        ResourceLoadHooks::load(p_script_path, String(), ResourceLoadHooks::CACHE_MODE_REUSE, nullptr);
    ERR_FAIL_COND_V(res.is_null(), false);
    ERR_FAIL_COND_V(!res->is_class("Script"), false);

    const Ref<Script> s = res;
    const StringName ibt = s->get_instance_base_type();
    const bool valid_type = ClassDB::is_parent_class(ibt, "ResourceFormatSaver");
    ERR_FAIL_COND_V_MSG(!valid_type, false,
                        vformat("Failed to add a custom resource saver, script '%s' does not inherit "
                                "'ResourceFormatSaver'.",
                                p_script_path));

    // The native base class is instantiated first and the script attached after, so later calls
    // reach the script's overrides through _call_override.
    Object *obj = ClassDB::instantiate(ibt);
    ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", ibt));

    Ref<ResourceFormatSaver> custom_saver = Object::cast_to<ResourceFormatSaver>(obj);
    custom_saver->set_script(s);
    add_resource_format_saver(custom_saver);
    return true;
}

void ResourceSaver::add_custom_savers() {
    const StringName custom_saver_base_class = ResourceFormatSaver::get_class_static();
    LocalVector<StringName> global_classes;
    ScriptServer::get_global_class_list(global_classes);
    for (const StringName &class_name : global_classes) {
        // Only classes whose native base is exactly ResourceFormatSaver are added; a class with a
        // native base further down the hierarchy is skipped.
        if (ScriptServer::get_global_class_native_base(class_name) == custom_saver_base_class) {
            add_custom_resource_format_saver(ScriptServer::get_global_class_path(class_name));
        }
    }
}

void ResourceSaver::remove_custom_savers() {
    // Savers are gathered first and removed afterwards, because each removal changes the registry
    // that the first loop walks.
    LocalVector<Ref<ResourceFormatSaver>> custom_savers;
    for (int i = 0; i < saver_count; i++) {
        if (saver[i]->get_script_instance()) {
            custom_savers.push_back(saver[i]);
        }
    }
    for (const Ref<ResourceFormatSaver> &custom_saver : custom_savers) {
        remove_resource_format_saver(custom_saver);
    }
}

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
    // Without the installed hook, no identifier is produced, whatever p_generate says.
    if (save_get_id_for_path) {
        return save_get_id_for_path(p_path, p_generate);
    }
    return ResourceUID::INVALID_ID;
}
