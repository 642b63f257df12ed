/*
 * Implements the settings store. Writes go through _set, which stores or erases the value,
 * registers "key.feature" overrides, mirrors autoload and global-group keys into their own maps,
 * raises the version and queues a change. _queue_changed gathers every key written before the
 * message queue runs into one deferred SettingsChangedCall. That call runs _emit_changed, which
 * sends a single settings_changed signal and then forgets the batch. Reads resolve overrides by
 * asking the OS, or the custom feature set, which features are active. _get_property_list builds
 * the editor's view sorted by position, with each override after its base, and _GLOBAL_DEF defines
 * built-in keys with their metadata.
 */
#include "core/config/project_settings.h"

#include "core/io/resource_uid.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "core/templates/rb_set.h"
#include "core/variant/callable.h"

namespace {

// The deferred call that delivers one "settings_changed" per batch. It holds the
// store's id, so a call left in the queue after the store is gone does nothing.
class SettingsChangedCall : public CallableCustom {
    // Identifies the store instead of pointing at it; is_valid and call look the store up again
    // through ObjectDB each time.
    ObjectID settings_id;

    // Equality and ordering use only the id, so any two calls built for the same store compare
    // equal.
    static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
        return static_cast<const SettingsChangedCall *>(p_a)->settings_id ==
               static_cast<const SettingsChangedCall *>(p_b)->settings_id;
    }
    static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
        return static_cast<const SettingsChangedCall *>(p_a)->settings_id <
               static_cast<const SettingsChangedCall *>(p_b)->settings_id;
    }

public:
    explicit SettingsChangedCall(ObjectID p_id) : settings_id(p_id) {}

    // Keeps the low 32 bits of the id.
    uint32_t hash() const override { return uint32_t(uint64_t(settings_id)); }
    String get_as_text() const override { return "ProjectSettings::_emit_changed"; }
    CompareEqualFunc get_compare_equal_func() const override { return &compare_equal; }
    CompareLessFunc get_compare_less_func() const override { return &compare_less; }
    bool is_valid() const override { return ObjectDB::get_instance(settings_id) != nullptr; }
    ObjectID get_object() const override { return settings_id; }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override {
        // Arguments are ignored and success is reported even when the store no longer exists and
        // nothing is emitted.
        r_call_error.error = Callable::CallError::CALL_OK;
        ProjectSettings *settings = Object::cast_to<ProjectSettings>(ObjectDB::get_instance(settings_id));
        if (settings) {
            settings->_emit_changed();
        }
    }
};

// The name of an autoload or global group: the second piece of its key.
StringName settings_key_second_piece(const StringName &p_key) {
    // Slices on '/' and takes index 1: "autoload/Player" gives "Player", and "global_group/a/b"
    // gives "a".
    return StringName(String(p_key).get_slicec('/', 1));
}

ProjectSettings::AutoloadInfo settings_autoload_from_value(const StringName &p_key, const Variant &p_value) {
    ProjectSettings::AutoloadInfo autoload;
    autoload.name = settings_key_second_piece(p_key);
    const String path = p_value;
    if (path.begins_with("*")) {
        autoload.is_singleton = true;
        autoload.path = path.substr(1).simplify_path();
    } else {
        autoload.path = path.simplify_path();
    }
    return autoload;
}

// Sort entry of the property list: position first, then key text.
struct SettingsListEntry {
    String name;
    Variant::Type type = Variant::NIL;
    int order = 0;
    uint32_t usage = 0;

    // Ties on position fall back to key text, so two entries compare equal only with the same
    // position and name, which distinct keys never share.
    bool operator<(const SettingsListEntry &p_other) const {
        if (order != p_other.order) {
            return order < p_other.order;
        }
        return name < p_other.name;
    }
};

// The listed form of an entry: its registered information when there is some.
PropertyInfo settings_listed_property(const SettingsListEntry &p_entry, const PropertyInfo *p_info) {
    // Without registered information the entry's own value type is used with no hint. With it, the
    // registered type, hint and hint string are kept, but name and usage always come from the
    // entry, so an override listed with its base's information still carries its own key and
    // flags.
    if (!p_info) {
        return PropertyInfo(p_entry.type, p_entry.name, PROPERTY_HINT_NONE, String(), p_entry.usage);
    }
    PropertyInfo info = *p_info;
    info.name = p_entry.name;
    info.usage = p_entry.usage;
    return info;
}

} // namespace

const String &ProjectSettings::get_editor_setting_override_prefix() {
    // Keys under this prefix cannot be reverted; see _property_can_revert.
    static const String prefix = String("editor_overrides") + "/";
    return prefix;
}

const String &ProjectSettings::get_project_data_dir_name_suffix() {
    static const String suffix = "zyrel";
    return suffix;
}

// Writing and reading.

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
    // One lock covers the whole write, including override registration, prefix effects and change
    // queueing below.
    MutexLock guard(lock);

    // Writing a value equal to the stored one returns before the version bump and change queueing,
    // so re-setting an unchanged key emits nothing.
    if (p_value.get_type() != Variant::NIL) {
        RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
        if (E && E->value().variant == p_value) {
            return true;
        }
    }

    // A NIL value deletes the key and undoes any autoload or global-group entry it created; the
    // version still rises and the key is still queued as changed.
    if (p_value.get_type() == Variant::NIL) {
        props.erase(p_name);
        _remove_prefix_effects(p_name);
    } else if (p_name == StringName("_custom_features")) {
        const Vector<String> features = String(p_value).split(",");
        for (const String &feature : features) {
            custom_features.insert(feature);
        }
        _version++;
        _queue_changed(p_name);
        return true;
    } else {
        // Any key containing a dot is treated as an override, and its pairs are registered before
        // the value is stored.
        if (String(p_name).find(".") != -1) {
            _register_feature_override(p_name);
        }
        RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
        if (E) {
            E->value().variant = p_value;
        } else {
            // A new key gets the next position from last_order, which starts at
            // NO_BUILTIN_ORDER_BASE, so it sorts after built-in keys until set_builtin_order moves
            // it; overwriting an existing key keeps its old position.
            VariantContainer record;
            record.order = last_order++;
            record.variant = p_value;
            props.insert(p_name, record);
        }
        // Runs on every stored write, so rewriting an autoload key replaces its list entry with
        // the new path.
        _apply_prefix_effects(p_name, p_value);
    }

    _version++;
    _queue_changed(p_name);
    return true;
}

// Splits the whole key on dots: "display/size.mobile.debug" gives base "display/size" and the
// pairs (mobile, display/size.mobile.debug) and (debug, display/size.mobile.debug), appended in
// key order to the base's list.
void ProjectSettings::_register_feature_override(const StringName &p_name) {
    const Vector<String> pieces = String(p_name).split(".");
    const StringName base = pieces[0];
    LocalVector<Pair<StringName, StringName>> *overrides = feature_overrides.getptr(base);
    if (!overrides) {
        overrides = &feature_overrides.insert(base, LocalVector<Pair<StringName, StringName>>())->value;
    }
    for (int i = 1; i < pieces.size(); i++) {
        const Pair<StringName, StringName> pair(StringName(pieces[i].strip_edges()), p_name);
        // A repeated set adds nothing: the first copy of a pair always decides first.
        if (overrides->find(pair) < 0) {
            overrides->push_back(pair);
        }
    }
}

// "autoload_prepend/" keys put their entry at the front of the autoload list, "autoload/" keys
// keep an existing entry's position, and "global_group/" keys store the value as the group's
// description.
void ProjectSettings::_apply_prefix_effects(const StringName &p_name, const Variant &p_value) {
    const String key = p_name;
    if (key.begins_with("autoload_prepend/")) {
        add_autoload(settings_autoload_from_value(p_name, p_value), true);
    } else if (key.begins_with("autoload/")) {
        add_autoload(settings_autoload_from_value(p_name, p_value), false);
    } else if (key.begins_with("global_group/")) {
        add_global_group(settings_key_second_piece(p_name), p_value);
    }
}

void ProjectSettings::_remove_prefix_effects(const StringName &p_name) {
    const String key = p_name;
    // Both autoload forms name the same list entry, so removing either key removes it.
    if (key.begins_with("autoload/") || key.begins_with("autoload_prepend/")) {
        const StringName name = settings_key_second_piece(p_name);
        // The has check keeps a key that never made an entry, such as one with an empty name, from
        // reaching remove_autoload's error.
        if (autoloads.has(name)) {
            remove_autoload(name);
        }
    } else if (key.begins_with("global_group/")) {
        const StringName name = settings_key_second_piece(p_name);
        if (global_groups.has(name)) {
            remove_global_group(name);
        }
    }
}

// Returns the stored value only; feature overrides are not applied here.
bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
    MutexLock guard(lock);
    const RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
    if (!E) {
        return false;
    }
    r_ret = E->value().variant;
    return true;
}

bool ProjectSettings::has_setting(const String &p_var) const {
    MutexLock guard(lock);
    return props.has(p_var);
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
    set(p_setting, p_value);
}

// The default is returned only for a missing key; a stored key yields its stored value with no
// override resolution.
Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
    if (has_setting(p_setting)) {
        return get(p_setting);
    }
    return p_default_value;
}

// Walks the base's override pairs in registration order and returns the first whose key still
// exists and whose feature is active. With pairs (mobile, x.mobile) then (pc, x.pc) and both
// features active, x.mobile wins. Only when no pair applies is the base key read.
Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
    MutexLock guard(lock);
    const LocalVector<Pair<StringName, StringName>> *overrides = feature_overrides.getptr(p_name);
    if (overrides) {
        OS *os = OS::get_singleton();
        for (const Pair<StringName, StringName> &pair : *overrides) {
            const RBMap<StringName, VariantContainer>::Element *E = props.find(pair.second);
            // A pair whose override key has been erased stays in the list and is skipped here.
            if (!E) {
                continue;
            }
            const String feature = pair.first;
            // Without an OS singleton, only features added through "_custom_features" count as
            // active.
            if (os ? os->has_feature(feature) : has_custom_feature(feature)) {
                return E->value().variant;
            }
        }
    }
    const RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
    if (!E) {
        WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
        return Variant();
    }
    return E->value().variant;
}

// Same walk with a caller-given feature list instead of the active features; each feature name is
// lowercased before lookup, so only lowercase entries in p_features can match.
Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name,
                                                                       const Vector<String> &p_features) const {
    MutexLock guard(lock);
    const LocalVector<Pair<StringName, StringName>> *overrides = feature_overrides.getptr(p_name);
    if (overrides) {
        for (const Pair<StringName, StringName> &pair : *overrides) {
            const RBMap<StringName, VariantContainer>::Element *E = props.find(pair.second);
            if (E && p_features.has(String(pair.first).to_lower())) {
                return E->value().variant;
            }
        }
    }
    const RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
    if (!E) {
        WARN_PRINT("Property not found: " + String(p_name));
        return Variant();
    }
    return E->value().variant;
}

// Unlike writing NIL through _set, this erases only the value and queues no change.
void ProjectSettings::clear(const String &p_name) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    props.erase(p_name);
}

// Metadata.

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    // A shallow copy, so later edits of a container value leave the default alone.
    props[p_name].initial = p_value.duplicate();
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    props[p_name].restart_if_changed = p_restart;
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    props[p_name].basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    props[p_name].internal = p_internal;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
}

// Returns -1 for a missing key after reporting the error.
int ProjectSettings::get_order(const String &p_name) const {
    ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, vformat("Request for nonexistent project setting: '%s'.", p_name));
    return props[p_name].order;
}

void ProjectSettings::set_order(const String &p_name, int p_order) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    props[p_name].order = p_order;
}

// Only a key still at or above NO_BUILTIN_ORDER_BASE is moved, taking the next value from
// last_builtin_order, which starts at 0. Two keys defined as built-ins in turn get 0 and 1, and
// calling this again keeps a key's first built-in position.
void ProjectSettings::set_builtin_order(const String &p_name) {
    ERR_FAIL_COND_MSG(!props.has(p_name), vformat("Request for nonexistent project setting: '%s'.", p_name));
    VariantContainer &record = props[p_name];
    if (record.order >= NO_BUILTIN_ORDER_BASE) {
        record.order = last_builtin_order++;
    }
}

// Keys starting with a hidden prefix are listed for storage but not for the editor; adding the
// same prefix twice is an error.
void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
    ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
    hidden_prefixes.push_back(p_prefix);
}

// Only existing keys accept information, so a setting must be written before its type or hint is
// registered.
void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
    const String &prop_name = p_info.name;
    ERR_FAIL_COND(!props.has(prop_name));
    custom_prop_info[prop_name] = p_info;
}

// Writes the default only when the key is absent, so a value already loaded from the project
// survives, and reads the override-resolved value before any metadata is set. The metadata calls
// come after the write because each one fails on a missing key.
Variant _GLOBAL_DEF(const String &p_var, const Variant &p_default, bool p_restart_if_changed,
                    bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
    ProjectSettings *settings = ProjectSettings::get_singleton();
    if (!settings->has_setting(p_var)) {
        settings->set(p_var, p_default);
    }
    const Variant ret = settings->get_setting_with_override(p_var);

    settings->set_initial_value(p_var, p_default);
    settings->set_builtin_order(p_var);
    settings->set_as_basic(p_var, p_basic);
    settings->set_restart_if_changed(p_var, p_restart_if_changed);
    settings->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
    settings->set_as_internal(p_var, p_internal);
    return ret;
}

Variant _GLOBAL_DEF(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed,
                    bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
    const Variant ret = _GLOBAL_DEF(p_info.name, p_default, p_restart_if_changed, false, p_basic, p_internal);
    // Registered after the key exists, which set_custom_property_info requires.
    ProjectSettings::get_singleton()->set_custom_property_info(p_info);
    return ret;
}

// Autoloads and global groups.

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front_insert) {
    ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
    // Front insertion erases any existing entry first so the name moves to the front; plain
    // insertion through the index operator overwrites in place and keeps an existing entry's
    // position.
    if (p_front_insert) {
        autoloads.erase(p_autoload.name);
        autoloads.insert(p_autoload.name, p_autoload, true);
    } else {
        autoloads[p_autoload.name] = p_autoload;
    }
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
    ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
    autoloads.erase(p_autoload);
}

void ProjectSettings::fix_autoload_paths() {
    for (KeyValue<StringName, AutoloadInfo> &entry : autoloads) {
        entry.value.path = ResourceUID::ensure_path(entry.value.path);
    }
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
    // Returns an empty AutoloadInfo with is_singleton false for a missing name, after reporting
    // the error.
    ERR_FAIL_COND_V_MSG(!autoloads.has(p_name), AutoloadInfo(), "Trying to get non-existent autoload.");
    return autoloads[p_name];
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
    ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
    // Overwrites the description of an existing group.
    global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
    ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
    global_groups.erase(p_name);
}

// Change tracking.

void ProjectSettings::_queue_changed(const StringName &p_name) {
    // Every key is recorded, but at most one emission is pending: while is_changed is set, later
    // writes only add their keys to the batch. Without a queue, or when the queue reports zero
    // maximum buffer usage, keys are recorded and no emission is scheduled.
    changed_settings.insert(p_name);
    CallQueue *queue = MessageQueue::get_singleton();
    if (!queue || queue->get_max_buffer_usage() == 0 || is_changed) {
        return;
    }
    is_changed = true;
    if (queue->push_callablep(Callable(memnew(SettingsChangedCall(get_instance_id()))), nullptr, 0) != OK) {
        // A full queue must not leave the store believing an emission is pending forever.
        is_changed = false;
    }
}

void ProjectSettings::_emit_changed() {
    // A lowered flag means there is no batch to send.
    if (!is_changed) {
        return;
    }
    // The flag is lowered before emitting, and changed_settings is cleared only after the signal,
    // so listeners can still read the batch through get_changed_settings.
    is_changed = false;
    emit_signalp("settings_changed", nullptr, 0);
    changed_settings.clear();
}

// Returns the keys of the batch not yet emitted, in the set's iteration order.
PackedStringArray ProjectSettings::get_changed_settings() const {
    PackedStringArray keys;
    for (const StringName &name : changed_settings) {
        keys.push_back(name);
    }
    return keys;
}

// A plain text prefix test: "display" also matches "display_extra/x", so pass "display/" to test
// only one section.
bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
    for (const StringName &name : changed_settings) {
        if (String(name).begins_with(p_setting_prefix)) {
            return true;
        }
    }
    return false;
}

// Reflection and the script interface.

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
    // Builds the list in two passes. The first sorts each key into a sorted set of base entries
    // or, for a "base.feature" key whose base exists, a list under that base; the second emits
    // each base followed by its overrides.
    MutexLock guard(lock);

    RBSet<SettingsListEntry> base_entries;
    HashMap<String, LocalVector<SettingsListEntry>> override_entries;

    for (const KeyValue<StringName, VariantContainer> &E : props) {
        const VariantContainer &record = E.value;
        SettingsListEntry entry;
        entry.name = E.key;
        entry.type = record.variant.get_type();
        entry.order = record.order;

        // Internal keys are stored but never shown, whatever their prefix; other keys are shown
        // unless a hidden prefix matches.
        if (record.internal) {
            entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
        } else {
            entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
            for (const String &prefix : hidden_prefixes) {
                if (entry.name.begins_with(prefix)) {
                    entry.usage = PROPERTY_USAGE_STORAGE;
                    break;
                }
            }
        }
        if (record.basic) {
            entry.usage |= PROPERTY_USAGE_EDITOR_BASIC_SETTING;
        }
        if (record.restart_if_changed) {
            entry.usage |= PROPERTY_USAGE_RESTART_IF_CHANGED;
        }

        // The last dot decides the base: "a/b.mobile.debug" is grouped under "a/b.mobile" only
        // when that key exists, and is otherwise listed as a base entry of its own.
        const int dot = entry.name.rfind(".");
        if (dot != -1) {
            const String base = entry.name.substr(0, dot);
            if (props.has(base)) {
                LocalVector<SettingsListEntry> *list = override_entries.getptr(base);
                if (!list) {
                    list = &override_entries.insert(base, LocalVector<SettingsListEntry>())->value;
                }
                list->push_back(entry);
                continue;
            }
        }
        base_entries.insert(entry);
    }

    // Base entries come out by position, then key text, so built-in keys precede keys first
    // written by the user.
    for (const SettingsListEntry &base : base_entries) {
        const PropertyInfo *base_info = custom_prop_info.getptr(base.name);
        p_list->push_back(settings_listed_property(base, base_info));

        const LocalVector<SettingsListEntry> *overrides = override_entries.getptr(base.name);
        if (!overrides) {
            continue;
        }
        for (const SettingsListEntry &entry : *overrides) {
            // An override without information of its own takes its base's type and hint.
            const PropertyInfo *own_info = custom_prop_info.getptr(entry.name);
            p_list->push_back(settings_listed_property(entry, own_info ? own_info : base_info));
        }
    }
}

// Only stored keys can revert, and keys under the editor override prefix never can.
bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
    if (!props.has(p_name)) {
        return false;
    }
    return !String(p_name).begins_with(get_editor_setting_override_prefix());
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
    const RBMap<StringName, VariantContainer>::Element *E = props.find(p_name);
    if (!E) {
        return false;
    }
    // Duplicated so editing the returned value leaves the recorded default alone; a key with no
    // recorded initial value reverts to NIL.
    r_property = E->value().initial.duplicate();
    return true;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
    // Fails without change when name or type is missing or the key does not exist; a given usage
    // is only warned about because listed usage always comes from the key's own flags.
    ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
    ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");
    if (p_info.has("usage")) {
        WARN_PRINT("\"usage\" is not supported in add_property_info().");
    }

    // The requested type stays a plain number until it is known to name a type.
    struct {
        String name;
        int64_t type = 0;
    } pinfo;
    pinfo.name = p_info["name"];
    ERR_FAIL_COND(!props.has(pinfo.name));
    pinfo.type = p_info["type"];
    // Rejects negative types and any at or above VARIANT_MAX before the cast.
    ERR_FAIL_INDEX(pinfo.type, Variant::VARIANT_MAX);

    PropertyInfo info(Variant::Type(pinfo.type), pinfo.name);
    if (p_info.has("hint")) {
        info.hint = PropertyHint(int(p_info["hint"]));
    }
    if (p_info.has("hint_string")) {
        info.hint_string = p_info["hint_string"];
    }
    set_custom_property_info(info);
}

void ProjectSettings::_bind_methods() {
    ClassDB::bind_method("has_setting", &ProjectSettings::has_setting);
    ClassDB::bind_method("set_setting", &ProjectSettings::set_setting);
    ClassDB::bind_method("get_setting", &ProjectSettings::get_setting, DEFVAL(Variant()));
    ClassDB::bind_method("get_setting_with_override", &ProjectSettings::get_setting_with_override);
    ClassDB::bind_method("get_global_class_list", &ProjectSettings::get_global_class_list);
    ClassDB::bind_method("get_setting_with_override_and_custom_features",
                         &ProjectSettings::get_setting_with_override_and_custom_features);
    ClassDB::bind_method("set_order", &ProjectSettings::set_order);
    ClassDB::bind_method("get_order", &ProjectSettings::get_order);
    ClassDB::bind_method("set_initial_value", &ProjectSettings::set_initial_value);
    ClassDB::bind_method("set_as_basic", &ProjectSettings::set_as_basic);
    ClassDB::bind_method("set_as_internal", &ProjectSettings::set_as_internal);
    ClassDB::bind_method("add_property_info", &ProjectSettings::_add_property_info_bind);
    ClassDB::bind_method("set_restart_if_changed", &ProjectSettings::set_restart_if_changed);
    ClassDB::bind_method("clear", &ProjectSettings::clear);
    ClassDB::bind_method("localize_path", &ProjectSettings::localize_path);
    ClassDB::bind_method("globalize_path", &ProjectSettings::globalize_path);
    ClassDB::bind_method("save", &ProjectSettings::save);
    ClassDB::bind_method("load_resource_pack", &ProjectSettings::load_resource_pack, DEFVAL(true), DEFVAL(0));
    ClassDB::bind_method("save_custom", &ProjectSettings::_save_custom_bnd);
    ClassDB::bind_method("get_changed_settings", &ProjectSettings::get_changed_settings);
    ClassDB::bind_method("check_changed_settings_in_group", &ProjectSettings::check_changed_settings_in_group);

    // Sent once per batch by _emit_changed.
    ADD_SIGNAL(MethodInfo("settings_changed"));
}

ProjectSettings::ProjectSettings() {
    // A second instance is a fatal error, so the existing store must be destroyed before another
    // is made.
    CRASH_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
    // _GLOBAL_DEF reaches the store only through get_singleton, so the pointer is set before any
    // built-in definition runs.
    singleton = this;
    _define_builtin_settings();
    _install_os_hooks();
}

ProjectSettings::~ProjectSettings() {
    // Only the registered instance clears the singleton pointer and the OS hooks.
    if (singleton == this) {
        singleton = nullptr;
        OS::hooks.get_setting_text = nullptr;
        OS::hooks.get_setting_bool = nullptr;
        OS::hooks.has_custom_feature = nullptr;
        OS::hooks.get_resource_path = nullptr;
    }
}
