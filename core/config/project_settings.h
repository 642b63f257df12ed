/*
 * Declares the configuration store, its autoload record and the GLOBAL_DEF family that defines
 * built-in keys. Each key maps to a VariantContainer holding the value, its position and editor
 * flags; writes update side maps for overrides, autoloads and global groups and add the key to a
 * batch that is emitted once. One instance is expected, reached through get_singleton, and value
 * reads and writes take its mutex.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <initializer_list>

// The project's one configuration store: values under slash-separated keys with
// per-key metadata, feature overrides ("key.feature"), project features, the
// autoload list, global groups and change tracking. Also finds and mounts the
// project at start and maps paths between "res://", "user://" and the disk.
class ProjectSettings : public Object {
    ZYCLASS(ProjectSettings, Object);

public:
    // Positions below this belong to built-in keys, handed out from 0 by set_builtin_order; keys
    // first written by _set start at 65536, so built-in keys list first.
    static constexpr int NO_BUILTIN_ORDER_BASE = 1 << 16;
    // The newest text format version written and the highest one read.
    static constexpr int CONFIG_VERSION = 5;
    static const String &get_editor_setting_override_prefix();
    static const String &get_project_data_dir_name_suffix();

    // The engine's built-in input actions, name to event list, in definition order.
    using BuiltinInputActions = HashMap<String, Array>;
    // Installed by the input map while it exists; without it no input action is defined.
    static inline BuiltinInputActions (*builtin_input_actions)() = nullptr;

    // Entry of the autoload list; is_singleton comes from a leading "*" in the stored path value.
    struct AutoloadInfo {
        StringName name;
        String path;
        bool is_singleton = false;
    };

private:
    // Per-key record owned by props; every metadata setter requires the key to exist already.
    struct VariantContainer {
        // Listing position: below NO_BUILTIN_ORDER_BASE for built-in keys, at or above it for keys
        // first written by _set.
        int32_t order = 0;
        bool basic = false;
        bool internal = false;
        Variant variant;
        // The default recorded by the definition call: the revert value.
        Variant initial;
        bool restart_if_changed = false;
    };

    using CustomValues = HashMap<String, Variant>;
    using Sections = RBMap<String, List<String>>;

    // Mutable so const readers such as _get, has_setting and the override lookups can lock it.
    mutable Mutex lock;
    // True while a deferred emission is queued; keeps _queue_changed from pushing a second call.
    bool is_changed = false;
    // Starts at 1 and rises on every effective write, including deletions and feature lists;
    // rewriting an unchanged value leaves it alone.
    uint32_t _version = 1;
    // Keys written since the last settings_changed; cleared after the signal is sent.
    HashSet<StringName> changed_settings;
    // Next position for a key first written by _set.
    int32_t last_order = NO_BUILTIN_ORDER_BASE;
    // Next built-in position; rises only when set_builtin_order moves a key.
    int32_t last_builtin_order = 0;
    RBMap<StringName, VariantContainer> props;
    String resource_path;
    HashMap<StringName, PropertyInfo> custom_prop_info;
    bool using_datapack = false;
    bool project_loaded = false;
    uint64_t last_save_time = 0;
    LocalVector<String> input_presets;
    HashSet<String> custom_features;
    // Base key to (feature, override key) pairs in registration order; the first pair whose key
    // exists and whose feature is active decides the value.
    HashMap<StringName, LocalVector<Pair<StringName, StringName>>> feature_overrides;
    // Prefixes whose keys are stored but left out of the editor listing.
    LocalVector<String> hidden_prefixes;
    HashMap<StringName, AutoloadInfo> autoloads;
    HashMap<StringName, String> global_groups;
    HashMap<StringName, HashSet<StringName>> scene_groups_cache;
    Array global_class_list;
    bool global_class_list_loaded = false;
    String project_data_dir_name;

    // Set by the constructor and cleared by the destructor of that same instance.
    static inline ProjectSettings *singleton = nullptr;

    void _define_builtin_settings();
    void _add_builtin_input_map();
    void _install_os_hooks();

    // Writing.
    void _register_feature_override(const StringName &p_name);
    void _apply_prefix_effects(const StringName &p_name, const Variant &p_value);
    void _remove_prefix_effects(const StringName &p_name);

    // Files.
    Error _load_settings_text(const String &p_path);
    Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);
    void _apply_feature_version_defaults();
    void _convert_to_last_version(int p_from_version);
    Error _save_settings_text(const String &p_file, const Sections &p_sections, const CustomValues &p_custom,
                              const String &p_custom_features);
    Variant _value_to_save(const String &p_key, const CustomValues &p_custom) const;
    Error _save_custom_bnd(const String &p_file);

    // Start-up search.
    Error _setup(const String &p_path, const String &p_main_pack, bool p_ignore_override);
    Error _load_project_from_pack(const String &p_override_dir);
    bool _load_resource_pack(const String &p_pack, bool p_replace_files, int p_offset, bool p_main_pack);
    void _switch_resources_to_packs();
    void _apply_overrides(std::initializer_list<String> p_files, bool p_ignore_override);
    void _apply_startup_settings();

    // Script interface.
    void _add_property_info_bind(const Dictionary &p_info);

protected:
    bool _set(const StringName &p_name, const Variant &p_value);
    bool _get(const StringName &p_name, Variant &r_ret) const;
    void _get_property_list(List<PropertyInfo> *p_list) const;
    bool _property_can_revert(const StringName &p_name) const;
    bool _property_get_revert(const StringName &p_name, Variant &r_property) const;

    static void _bind_methods();

public:
    static ProjectSettings *get_singleton() { return singleton; }

    bool has_setting(const String &p_var) const;
    void set_setting(const String &p_setting, const Variant &p_value);
    Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
    Variant get_setting_with_override(const StringName &p_name) const;
    Variant get_setting_with_override_and_custom_features(const StringName &p_name,
                                                          const Vector<String> &p_features) const;
    void clear(const String &p_name);
    // Callers can detect writes by comparing with a value read earlier.
    uint32_t get_version() const { return _version; }

    void set_initial_value(const String &p_name, const Variant &p_value);
    void set_restart_if_changed(const String &p_name, bool p_restart);
    void set_as_basic(const String &p_name, bool p_basic);
    void set_as_internal(const String &p_name, bool p_internal);
    void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
    int get_order(const String &p_name) const;
    void set_order(const String &p_name, int p_order);
    void set_builtin_order(const String &p_name);
    void add_hidden_prefix(const String &p_prefix);
    void set_custom_property_info(const PropertyInfo &p_info);

    // Checks only features added through the "_custom_features" value, not the OS's features.
    bool has_custom_feature(const String &p_feature) const { return custom_features.has(p_feature); }

    // With p_front_insert the entry moves to the front even when the name already exists.
    void add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert = false);
    void remove_autoload(const StringName &p_autoload);
    bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
    AutoloadInfo get_autoload(const StringName &p_name) const;
    const HashMap<StringName, AutoloadInfo> &get_autoload_list() const { return autoloads; }
    // Resolves "uid://" autoload paths to the paths registered for them.
    void fix_autoload_paths();

    void add_global_group(const StringName &p_name, const String &p_description);
    void remove_global_group(const StringName &p_name);
    const HashMap<StringName, String> &get_global_groups_list() const { return global_groups; }

    void _queue_changed(const StringName &p_name);
    // Public so the deferred call, which holds only the store's id, can invoke it.
    void _emit_changed();
    PackedStringArray get_changed_settings() const;
    bool check_changed_settings_in_group(const String &p_setting_prefix) const;

    // Files.
    Error save();
    Error save_custom(const String &p_path = "", const CustomValues &p_custom = CustomValues(),
                      const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);
    uint64_t get_last_save_time() const { return last_save_time; }
    Array get_global_class_list();
    String get_global_class_list_path() const;
    void refresh_global_class_list();
    void load_scene_groups_cache();
    String get_scene_groups_cache_path() const;
    HashSet<StringName> get_scene_groups_cache(const StringName &p_path) const;

    // Finding the project, mounting packs, mapping paths.
    Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false,
                bool p_ignore_override = false);
    bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int p_offset = 0);
    bool is_using_datapack() const { return using_datapack; }
    bool is_project_loaded() const { return project_loaded; }
    String get_resource_path() const { return resource_path; }
    String get_project_data_path() const;
    String localize_path(const String &p_path) const;
    String globalize_path(const String &p_path) const;

    ProjectSettings();
    ~ProjectSettings() override;
};

// Defines a built-in setting: stores the default when the key is absent, records it
// as the revert value, gives the key a built-in position and returns its current
// override-resolved value.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false,
                    bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false,
                    bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) _GLOBAL_DEF(m_var, m_value)
// These variants set the restart, basic and internal flags by position and always pass false for
// the docs flag.
#define GLOBAL_DEF_RST(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true)
#define GLOBAL_DEF_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, true)
#define GLOBAL_DEF_RST_BASIC(m_var, m_value) _GLOBAL_DEF(m_var, m_value, true, false, true)
#define GLOBAL_DEF_INTERNAL(m_var, m_value) _GLOBAL_DEF(m_var, m_value, false, false, false, true)
// Reads with feature overrides applied, unlike get_setting.
#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)
