#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"

// Finding the project at start, mounting packs and mapping paths.

namespace {

// Returns empty when there is no OS singleton, so callers treat a missing OS like an unset
// resource folder.
String settings_os_resource_dir() {
    const OS *os = OS::get_singleton();
    return os ? os->get_resource_dir() : String();
}

// Trims only one trailing "/": "/a/b/" gives "/a/b", but "/a/b//" gives "/a/b/".
String settings_remove_trailing_slash(const String &p_path) {
    return p_path.ends_with("/") ? p_path.substr(0, p_path.length() - 1) : p_path;
}

// Reads through get_setting_with_override, and the returned Variant converts to String. The
// ProjectSettings singleton must already exist.
String settings_setting_text(const char *p_name) {
    return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
}

bool settings_setting_bool(const char *p_name) {
    return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
}

} // namespace

// Lets OS code reach project settings through plain function hooks. The lambdas capture nothing
// and look up the singleton on every call, so they work whenever a singleton exists at call time.
void ProjectSettings::_install_os_hooks() {
    OS::hooks.get_setting_text = [](const String &p_name) -> String {
        return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
    };
    OS::hooks.get_setting_bool = [](const String &p_name) -> bool {
        return ProjectSettings::get_singleton()->get_setting_with_override(p_name);
    };
    OS::hooks.has_custom_feature = [](const String &p_feature) {
        return ProjectSettings::get_singleton()->has_custom_feature(p_feature);
    };
    OS::hooks.get_resource_path = []() { return ProjectSettings::get_singleton()->get_resource_path(); };
}

String ProjectSettings::get_project_data_path() const {
    return "res://" + project_data_dir_name;
}

void ProjectSettings::_switch_resources_to_packs() {
    DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
    using_datapack = true;
}

bool ProjectSettings::_load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack) {
    PackedData *packs = PackedData::get_singleton();
    if (!packs || packs->is_disabled() || p_pack == "res://") {
        return false;
    }

    // Applies only to extra packs loaded before the first switch, and only when the project runs
    // from an OS resource folder. A main pack replaces the folder instead.
    if (!p_main_pack && !using_datapack && !settings_os_resource_dir().is_empty()) {
        // Keeps the project's own folder readable under "res://" beneath the new pack.
        packs->add_pack_source(memnew(PackedSourceDirectory));
        packs->add_pack("res://", false, 0);
        _switch_resources_to_packs();
    }

    // The int offset is widened through int64_t, so it is sign-extended before it becomes
    // unsigned. A failed mount leaves using_datapack unchanged, unless the folder was mounted just
    // above.
    if (packs->add_pack(p_pack, p_replace_files, uint64_t(int64_t(p_offset))) != OK) {
        return false;
    }
    // project_loaded is set only at the end of setup, so packs mounted during start-up skip this
    // refresh.
    if (project_loaded) {
        // The new pack may bring script classes and resource identifiers.
        refresh_global_class_list();
        if (ResourceUID *uids = ResourceUID::get_singleton()) {
            uids->load_from_cache(false);
        }
    }
    // Reached only after a successful mount. Once the switch has happened, later packs leave the
    // default access untouched.
    if (!using_datapack) {
        _switch_resources_to_packs();
    }
    return true;
}

// Public entry for extra packs. It always passes non-main, so the project folder may get mounted
// beneath them.
bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset) {
    return _load_resource_pack(p_pack, p_replace_files, p_offset, false);
}

// Loads the listed files in list order, so later entries are applied after earlier ones.
void ProjectSettings::_apply_overrides(std::initializer_list<String> p_files, bool p_ignore_override) {
    // Tested once, before any file is read: an override file cannot switch off the next one.
    if (p_ignore_override || settings_setting_bool("application/config/disable_project_settings_override")) {
        return;
    }
    for (const String &file : p_files) {
        _load_settings_text(file);
    }
}

// Loads the project settings from the mounted resources. Only on success does it read the pack's
// own override.cfg and then the one in p_override_dir.
Error ProjectSettings::_load_project_from_pack(const String &p_override_dir) {
    const Error err = _load_settings_text_or_binary("res://project.zyrel", "res://project.binary");
    if (err == OK) {
        // A file beside the executable wins over the one in the pack.
        _apply_overrides({"res://override.cfg", p_override_dir.path_join("override.cfg")}, false);
    }
    return err;
}

// Sets resource_path and loads the project file from the first source that applies, returning that
// source's result. setup adds the custom settings file and the startup settings afterwards.
Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_ignore_override) {
    if (!settings_os_resource_dir().is_empty()) {
        // Backslashes become "/" and one trailing slash is removed, so "C:\game\" becomes
        // "C:/game".
        resource_path = settings_remove_trailing_slash(settings_os_resource_dir().replace("\\", "/"));
    }

    if (!p_main_pack.is_empty()) {
        // An explicit main pack must open; when it fails there is no fallback to the other
        // sources.
        const bool ok = _load_resource_pack(p_main_pack, false, 0, true);
        ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));
        const Error err = _load_settings_text_or_binary("res://project.zyrel", "res://project.binary");
        if (err == OK) {
            // Only the override.cfg beside the pack file is read here, not one inside the pack.
            // p_ignore_override skips it.
            _apply_overrides({p_main_pack.get_base_dir().path_join("override.cfg")}, p_ignore_override);
        }
        return err;
    }

    const OS *os = OS::get_singleton();
    const String exec_path = os ? os->get_executable_path() : String();
    // For "/games/demo.x86_64" the list is: the executable itself; "demo.pck" and
    // "demo.x86_64.pck" in the bundle folder; the same two names in "/games"; then the same two
    // relative to the working directory.
    if (!exec_path.is_empty()) {
        const String exec_dir = exec_path.get_base_dir();
        const String exec_filename = exec_path.get_file();
        const String exec_basename = exec_filename.get_basename();
        const String bundle_dir = os->get_bundle_resource_dir();
        // A pack appended to the executable first, then packs named after it.
        const String candidates[] = {
            exec_path,
            bundle_dir.path_join(exec_basename + ".pck"),
            bundle_dir.path_join(exec_filename + ".pck"),
            exec_dir.path_join(exec_basename + ".pck"),
            exec_dir.path_join(exec_filename + ".pck"),
            exec_basename + ".pck",
            exec_filename + ".pck",
        };
        for (const String &candidate : candidates) {
            // The first candidate that mounts ends the search. Its project-file result is returned
            // even when that load failed.
            if (_load_resource_pack(candidate, false, 0, true)) {
                const Error err = _load_settings_text_or_binary("res://project.zyrel", "res://project.binary");
                if (err == OK && !p_ignore_override) {
                    _apply_overrides({"res://override.cfg", exec_dir.path_join("override.cfg")}, false);
                }
                return err;
            }
        }
    }

    if (!settings_os_resource_dir().is_empty()) {
        const Error err = _load_settings_text_or_binary("res://project.zyrel", "res://project.binary");
        if (err == OK) {
            _apply_overrides({"res://override.cfg"}, p_ignore_override);
        }
        return err;
    }

    // The bundle folder is tried next. If it holds no loadable project file, the search continues
    // from p_path.
    resource_path = os ? os->get_bundle_resource_dir() : String();
    if (!resource_path.is_empty()) {
        resource_path = settings_remove_trailing_slash(resource_path);
        Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
        ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE,
                            vformat("Cannot create DirAccess for path '%s'.", resource_path));
        d->change_dir(resource_path);
        const Error err = _load_settings_text_or_binary(resource_path.path_join("project.zyrel"),
                                                        resource_path.path_join("project.binary"));
        if (err == OK && !p_ignore_override) {
            _apply_overrides({resource_path.path_join("override.cfg")}, false);
            return OK;
        }
    }

    Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    ERR_FAIL_COND_V_MSG(d.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
    // change_dir resolves p_path, whether relative or absolute, and the folder actually reached
    // becomes resource_path with "\" turned into "/".
    d->change_dir(p_path);
    const String current_dir = d->get_current_dir(true);
    resource_path = current_dir.replace("\\", "/");
    const Error err =
        _load_settings_text_or_binary(current_dir.path_join("project.zyrel"), current_dir.path_join("project.binary"));
    // On failure, resource_path keeps the untrimmed folder and no override file is read.
    if (err != OK) {
        return err;
    }
    _apply_overrides({current_dir.path_join("override.cfg")}, p_ignore_override);
    resource_path = settings_remove_trailing_slash(resource_path);
    return OK;
}

// Copies settings that other code reads as plain fields: the project data folder name and the
// compression levels. When use_hidden_project_data_directory is true, "." is put before the
// suffix.
void ProjectSettings::_apply_startup_settings() {
    project_data_dir_name = (settings_setting_bool("application/config/use_hidden_project_data_directory") ? "." : "") +
                            get_project_data_dir_name_suffix();

    Compression::zstd_long_distance_matching = settings_setting_bool("compression/formats/zstd/long_distance_matching");
    Compression::zstd_level = get_setting_with_override("compression/formats/zstd/compression_level");
    Compression::zstd_window_log_size = get_setting_with_override("compression/formats/zstd/window_log_size");
    Compression::zlib_level = get_setting_with_override("compression/formats/zlib/compression_level");
    Compression::gzip_level = get_setting_with_override("compression/formats/gzip/compression_level");
}

// Runs the custom settings file, startup settings and scene groups cache only after _setup. The
// startup settings and cache steps run even when _setup fails. project_loaded is set last, so pack
// loads during start-up skip the class and UID refresh.
Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
    const Error err = _setup(p_path, p_main_pack, p_ignore_override);
    if (err == OK && !p_ignore_override &&
        !settings_setting_bool("application/config/disable_project_settings_override")) {
        // Names one more settings file, read after every override.cfg; an empty value reads
        // nothing.
        const String custom_settings = settings_setting_text("application/config/project_settings_override");
        if (!custom_settings.is_empty()) {
            _load_settings_text(custom_settings);
        }
    }
    _apply_startup_settings();
    load_scene_groups_cache();
    project_loaded = err == OK;
    return err;
}

// Path mapping.

String ProjectSettings::localize_path(const String &p_path) const {
    String path = p_path.simplify_path();
    if (resource_path.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_path))) {
        return path;
    }

    // Any scheme of letters and digits ("res://", "user://", "uid://"...) is already local.
    const int scheme_end = path.find("://");
    if (scheme_end > 0) {
        bool scheme_only_alnum = true;
        for (int i = 0; i < scheme_end; i++) {
            if (!char_is_ascii_alphanumeric(path[i])) {
                scheme_only_alnum = false;
                break;
            }
        }
        if (scheme_only_alnum) {
            return path;
        }
    }

    Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    if (dir->change_dir(path) == OK) {
        String cwd = dir->get_current_dir(true).replace("\\", "/");
        // Both end with "/", so "/my/project_data" is not taken to lie inside "/my/project".
        const String res = resource_path.path_join("");
        cwd = cwd.path_join("");
        if (!cwd.begins_with(res)) {
            return path;
        }
        return cwd.replace_first(res, "res://");
    }

    // Otherwise the path is split at its last "/" and the parent is localized by recursion; an
    // empty parent result gives an empty result.
    int sep = path.rfind("/");
    if (sep == -1) {
        return "res://" + path;
    }
    const String parent = path.substr(0, sep);
    const String plocal = localize_path(parent);
    if (plocal.is_empty()) {
        return "";
    }
    if (plocal.ends_with("/")) {
        sep += 1;
    }
    return plocal + path.substr(sep);
}

String ProjectSettings::globalize_path(const String &p_path) const {
    if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
        const String path = p_path.begins_with("uid://") ? ResourceUID::uid_to_path(p_path) : p_path;
        if (!resource_path.is_empty()) {
            return path.replace("res:/", resource_path);
        }
        return path.replace("res://", "");
    }
    if (p_path.begins_with("user://")) {
        const OS *os = OS::get_singleton();
        const String data_dir = os ? os->get_user_data_dir() : String();
        if (!data_dir.is_empty()) {
            // Follows the same pattern with the user data folder. With no OS or an empty folder,
            // the prefix is simply dropped.
            return p_path.replace("user:/", data_dir);
        }
        return p_path.replace("user://", "");
    }
    return p_path;
}
