/*
 * Reads and writes the project settings file in a text form and a binary form, and loads two
 * caches kept in the project data directory. Loading tries the binary file first and falls back to
 * the text file. The text file is fully parsed before any value is applied, then upgraded from
 * older config versions and given feature-based defaults. Saving collects the keys to write under
 * the lock, orders them by stored order then name, groups them by the part before the first slash,
 * and passes those sections to a writer chosen by the path suffix. Both writers take each value
 * from the caller's custom values first and the current settings second.
 */
#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/io/file_access.h"
#include "core/io/marshalls.h"
#include "core/object/script_language.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_set.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_writer.h"

namespace {

// Order given to custom keys that have no stored setting, so they sort after entries with a
// smaller stored order and by name among themselves.
constexpr uint32_t SETTINGS_UNSTORED_ORDER = 0xFFFFFFF;

// Key and listing order of one setting to save; it is held in an RBSet, so the set both sorts and
// drops exact duplicates.
struct SettingsSaveEntry {
    String name;
    uint32_t order = 0;

    // Order comes first and name second: {"b", 1} comes before {"a", 2}, and {"a", 5} before {"b",
    // 5}.
    bool operator<(const SettingsSaveEntry &p_other) const {
        if (order != p_other.order) {
            return order < p_other.order;
        }
        return name < p_other.name;
    }
};

// Written line by line at the top of every text save; the final empty string yields a blank line
// before config_version.
const char *const settings_text_header[] = {
    "; Engine configuration file.",
    "; It's best edited using the editor UI and not directly,",
    "; since the parameters that go here are not all obvious.",
    ";",
    "; Format:",
    ";   [section] ; section goes between []",
    ";   param=value ; assign values to parameters",
    "",
};

} // namespace

// Reading.

Error ProjectSettings::_load_settings_text(const String &p_path) {
    Error err;
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
    // Any open failure is reported as ERR_FILE_NOT_FOUND, which _load_settings_text_or_binary
    // returns without printing.
    if (f.is_null()) {
        return ERR_FILE_NOT_FOUND;
    }

    VariantParser::StreamFile stream;
    stream.f = f;

    // The whole file is parsed before anything is applied: a broken file changes nothing.
    LocalVector<Pair<String, Variant>> entries;
    String assign;
    Variant value;
    VariantParser::Tag next_tag;
    // Line counter the parser advances, used only in the error message.
    int lines = 1;
    String error_text;
    String section;
    // Stays 0 when the file has no top-level config_version, which makes _convert_to_last_version
    // run its oldest conversion.
    int config_version = 0;

    while (true) {
        // Each pass parses either one section tag or one assignment, so the outputs are cleared
        // first to tell which one was found.
        assign = String();
        next_tag.fields.clear();
        next_tag.name = String();

        err = VariantParser::parse_tag_assign_eof(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
        // End of file is the normal way out of the loop.
        if (err == ERR_FILE_EOF) {
            break;
        }
        // Returns before the apply loop, so a parse error leaves the current settings unchanged.
        ERR_FAIL_COND_V_MSG(
            err != OK, err,
            vformat("Error parsing '%s' at line %d: %s File might be corrupted.", p_path, lines, error_text));

        if (!assign.is_empty()) {
            // Only a config_version before the first section header is the file's version; one
            // inside a section is an ordinary key.
            if (section.is_empty() && assign == "config_version") {
                config_version = value;
                // A file at version CONFIG_VERSION + 1 is refused, again before any value is
                // applied; older and equal versions load.
                ERR_FAIL_COND_V_MSG(config_version > CONFIG_VERSION, ERR_FILE_CANT_OPEN,
                                    vformat("Can't open project at '%s', its `config_version` (%d) is from a more "
                                            "recent and incompatible version of the engine. Expected config "
                                            "version: %d.",
                                            p_path, config_version, CONFIG_VERSION));
            } else if (section.is_empty()) {
                // Keys before any header are stored under their bare name.
                entries.push_back(Pair<String, Variant>(assign, value));
            } else {
                // Section and name join with a slash, so config/name under [application] becomes
                // application/config/name.
                entries.push_back(Pair<String, Variant>(section + "/" + assign, value));
            }
        } else if (!next_tag.name.is_empty()) {
            // A header sets the section for every assignment after it until the next header.
            section = next_tag.name;
        }
    }

    // Applied in file order, so when a key appears twice the later value wins.
    for (const Pair<String, Variant> &entry : entries) {
        set(entry.first, entry.second);
    }
    // Runs after every value is set because the conversions read and rewrite stored settings.
    _convert_to_last_version(config_version);
    // Taken from project.zyrel under resource_path, whatever p_path was.
    last_save_time = FileAccess::get_modified_time(resource_path.path_join("project.zyrel"));
    return OK;
}

// Reads the binary form: the four bytes ECFG, a 32-bit entry count, then for each entry a
// length-prefixed UTF-8 key and a length-prefixed encoded Variant. Entries are applied as they are
// read, so a truncated entry stops the load with the earlier entries already set.
Error ProjectSettings::_load_settings_binary(const String &p_path) {
    Error err;
    Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
    // The open error is passed on unchanged for the caller to judge.
    if (err != OK) {
        return err;
    }

    // Zero-filled so a file shorter than four bytes fails the header check.
    uint8_t hdr[4] = {};
    file->get_buffer(hdr, 4);
    ERR_FAIL_COND_V_MSG((hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G'), ERR_FILE_CORRUPT,
                        "Corrupted header in binary project.binary (not ECFG).");

    // The count is read from the file unchecked; each entry's own length checks stop the loop on a
    // short file.
    const uint32_t count = file->get_32();
    for (uint32_t i = 0; i < count; i++) {
        // Lengths come from the file: never size a buffer beyond what it still holds.
        const uint32_t key_length = file->get_32();
        // With a 100-byte file at position 40, a key length of 70 exceeds the 60 bytes left and
        // the load fails as corrupt.
        ERR_FAIL_COND_V_MSG(key_length > file->get_length() - file->get_position(), ERR_FILE_CORRUPT,
                            "Truncated entry in binary project settings.");
        Vector<uint8_t> key_bytes;
        key_bytes.resize_initialized(key_length);
        file->get_buffer(key_bytes.ptrw(), key_length);
        // Decoded with an explicit length because the stored key has no terminator.
        const String key = String::utf8(reinterpret_cast<const char *>(key_bytes.ptr()), key_length);

        const uint32_t value_length = file->get_32();
        ERR_FAIL_COND_V_MSG(value_length > file->get_length() - file->get_position(), ERR_FILE_CORRUPT,
                            "Truncated entry in binary project settings.");
        Vector<uint8_t> value_bytes;
        value_bytes.resize_initialized(value_length);
        file->get_buffer(value_bytes.ptrw(), value_length);

        Variant value;
        err = decode_variant(value, value_bytes.ptr(), value_bytes.size(), nullptr, true);
        // A value that fails to decode is skipped with an error and the loop moves on; its bytes
        // were already read, so the position stays aligned with the next entry.
        ERR_CONTINUE_MSG(err != OK, vformat("Error decoding property: '%s'.", key));
        set(key, value);
    }
    return OK;
}

// Prefers the binary file and reads the text file only when the binary load fails. Feature-version
// defaults apply only after a successful text load.
Error ProjectSettings::_load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path) {
    Error err = _load_settings_binary(p_bin_path);
    if (err == OK) {
        return OK;
    }
    // A missing binary file is the usual case and stays silent; any other binary failure is
    // printed before falling back.
    if (err != ERR_FILE_NOT_FOUND) {
        ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_bin_path, err));
    }

    err = _load_settings_text(p_text_path);
    // Neither file was found, so the error is returned without a message.
    if (err == ERR_FILE_NOT_FOUND) {
        return err;
    }
    if (err != OK) {
        ERR_PRINT(vformat("Couldn't load file '%s', error code %d.", p_text_path, err));
        return err;
    }
    _apply_feature_version_defaults();
    return OK;
}

// Looks at the first feature of the form major.minor, with exactly one dot; entries without a dot
// or with more than one dot are skipped. For example, "4.5" turns the default parent skeleton
// setting on, "4.6" or "3.9" leaves it alone, and "4.5.1" is passed over.
void ProjectSettings::_apply_feature_version_defaults() {
    Variant features_value;
    // Without a features setting there is nothing to decide.
    if (!_get("application/config/features", features_value)) {
        return;
    }
    const PackedStringArray features = features_value;
    for (const String &feature : features) {
        if (feature.find(".") == -1) {
            continue;
        }
        const Vector<String> parts = feature.split(".");
        if (parts.size() != 2) {
            continue;
        }
        // Projects made before 4.6 expected meshes to take their parent skeleton by default.
        if (parts[0].to_int() == 4 && parts[1].to_int() <= 5) {
            set("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", true);
        }
        // Only the first two-part feature decides, whether or not it matched.
        break;
    }
}

// Upgrades settings loaded from an older config_version in place. The branches are exclusive, so
// version 3 or less gets only the input conversion and versions 4 to 6 get only the splash
// conversion.
void ProjectSettings::_convert_to_last_version(int p_from_version) {
    if (p_from_version <= 3) {
        // Input actions were plain event lists; they became a dead zone and the events.
        for (KeyValue<StringName, VariantContainer> &E : props) {
            Variant &value = E.value.variant;
            // Only array values are converted, so actions already in dictionary form are left
            // unchanged.
            if (String(E.key).begins_with("input/") && value.get_type() == Variant::ARRAY) {
                const Array events = value;
                Dictionary action;
                action["deadzone"] = 0.5;
                action["events"] = events;
                value = action;
            }
        }
    } else if (p_from_version <= 6) {
        // The full-size splash flag became a stretch mode.
        if (has_setting("application/boot_splash/fullsize")) {
            // A fullsize value of true becomes stretch_mode 1 and false becomes 0, and then the
            // old key is set to nil.
            const bool fullsize = get("application/boot_splash/fullsize");
            set("application/boot_splash/stretch_mode", fullsize ? 1 : 0);
            set("application/boot_splash/fullsize", Variant());
        }
    }
}

// Writing.

Error ProjectSettings::save() {
    const String path = resource_path.path_join("project.zyrel");
    const Error err = save_custom(path);
    if (err == OK) {
        // The save time is recorded only after a successful write, taken from the file's
        // modification time.
        last_save_time = FileAccess::get_modified_time(path);
    }
    return err;
}

// Saves to p_file with the default custom values, custom features and merge setting.
Error ProjectSettings::_save_custom_bnd(const String &p_file) {
    return save_custom(p_file);
}

// Builds the ordered key set, groups it into sections, builds the features text, then dispatches
// to a writer. With p_merge_with_current false, only the keys in p_custom are written.
Error ProjectSettings::save_custom(const String &p_path, const CustomValues &p_custom,
                                   const Vector<String> &p_custom_features, bool p_merge_with_current) {
    ERR_FAIL_COND_V_MSG(p_path.is_empty(), ERR_INVALID_PARAMETER, "Project settings save path cannot be empty.");

    RBSet<SettingsSaveEntry> entries;
    {
        // The lock covers only the reads of props; the writers below run without it and read
        // values through get.
        MutexLock guard(lock);
        if (p_merge_with_current) {
            for (const KeyValue<StringName, VariantContainer> &E : props) {
                const String key = E.key;
                // Keys still equal to their initial value are not written. Keys in p_custom are
                // skipped here because the next loop adds them with the same order.
                if (p_custom.has(key) || E.value.variant == E.value.initial) {
                    continue;
                }
                entries.insert({key, uint32_t(E.value.order)});
            }
        }
        for (const KeyValue<String, Variant> &E : p_custom) {
            const RBMap<StringName, VariantContainer>::Element *stored = props.find(E.key);
            // A custom key keeps its stored order when the setting exists and otherwise goes to
            // the end.
            entries.insert({E.key, stored ? uint32_t(stored->value().order) : SETTINGS_UNSTORED_ORDER});
        }
    }

    Sections sections;
    for (const SettingsSaveEntry &entry : entries) {
        const int slash = entry.name.find("/");
        String section;
        String name = entry.name;
        // Splits at the first slash only, so display/window/size/mode gives section display and
        // name window/size/mode. A key without a slash goes to the empty section under its full
        // name.
        if (slash != -1) {
            section = entry.name.substr(0, slash);
            name = entry.name.substr(slash + 1);
        }
        if (!sections.has(section)) {
            sections[section] = List<String>();
        }
        // Names are appended in entry order, so each section keeps the order-then-name sorting.
        sections[section].push_back(name);
    }

    String features_text;
    for (int i = 0; i < p_custom_features.size(); i++) {
        if (i > 0) {
            features_text += ",";
        }
        // Each feature is trimmed and stripped of double quotes so the joined text fits inside the
        // quoted custom_features line; " mobile " and a"b give mobile,ab.
        features_text += p_custom_features[i].strip_edges().replace("\"", "");
    }

    // The format follows the suffix: .zyrel and override.cfg write text, .binary writes binary,
    // and anything else is refused before a file is opened.
    if (p_path.ends_with(".zyrel") || p_path.ends_with("override.cfg")) {
        return _save_settings_text(p_path, sections, p_custom, features_text);
    }
    if (p_path.ends_with(".binary")) {
        return _save_settings_binary(p_path, sections, p_custom, features_text);
    }
    ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unknown config file format: '%s'.", p_path));
    return ERR_FILE_UNRECOGNIZED;
}

// A value in p_custom takes precedence over the current setting of the same key.
Variant ProjectSettings::_value_to_save(const String &p_key, const CustomValues &p_custom) const {
    const Variant *custom = p_custom.getptr(p_key);
    return custom ? *custom : get(p_key);
}

namespace {

// Writes a 32-bit byte length and then the UTF-8 bytes without a terminator, the layout
// _load_settings_binary reads back.
void settings_binary_store_key(FileAccess *p_file, const String &p_key) {
    const CharString utf8 = p_key.utf8();
    p_file->store_32(uint32_t(utf8.length()));
    p_file->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length());
}

// Measures, then encodes into a buffer of that size.
Error settings_binary_store_value(FileAccess *p_file, const Variant &p_value, bool p_full_objects) {
    // The first encode pass, with a null buffer, only computes the length.
    int length = 0;
    Error err = encode_variant(p_value, nullptr, length, p_full_objects);
    if (err != OK) {
        return err;
    }
    Vector<uint8_t> buffer;
    buffer.resize_initialized(length);
    err = encode_variant(p_value, buffer.ptrw(), length, p_full_objects);
    if (err != OK) {
        return err;
    }
    // The length prefix is written only after both passes succeed, so a failed encode writes
    // nothing for the value.
    p_file->store_32(uint32_t(length));
    p_file->store_buffer(buffer.ptr(), length);
    return OK;
}

} // namespace

// Writes the header, the entry count and an optional _custom_features entry, then every section's
// keys joined back into full paths.
Error ProjectSettings::_save_settings_binary(const String &p_file, const Sections &p_sections,
                                             const CustomValues &p_custom, const String &p_custom_features) {
    Error err;
    Ref<FileAccess> file = FileAccess::open(p_file, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.binary at '%s'.", p_file));

    const uint8_t hdr[4] = {'E', 'C', 'F', 'G'};
    file->store_buffer(hdr, 4);

    uint32_t count = 0;
    for (const KeyValue<String, List<String>> &section : p_sections) {
        // Counts names across all sections, which equals the number of setting entries written
        // below.
        count += uint32_t(section.value.size());
    }

    if (!p_custom_features.is_empty()) {
        // One extra entry for the features, written first and encoded without full objects.
        file->store_32(count + 1);
        settings_binary_store_key(file.ptr(), "_custom_features");
        err = settings_binary_store_value(file.ptr(), p_custom_features, false);
        ERR_FAIL_COND_V(err != OK, err);
    } else {
        file->store_32(count);
    }

    for (const KeyValue<String, List<String>> &section : p_sections) {
        for (const String &name : section.value) {
            const String key = section.key.is_empty() ? name : section.key + "/" + name;
            settings_binary_store_key(file.ptr(), key);
            // Setting values are encoded with full objects.
            err = settings_binary_store_value(file.ptr(), _value_to_save(key, p_custom), true);
            ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Error when trying to encode Variant.");
        }
    }
    return OK;
}

// Writes the header comments, config_version and any custom features, then each section as a
// bracketed header followed by name=value lines.
Error ProjectSettings::_save_settings_text(const String &p_file, const Sections &p_sections,
                                           const CustomValues &p_custom, const String &p_custom_features) {
    Error err;
    Ref<FileAccess> file = FileAccess::open(p_file, FileAccess::WRITE, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Couldn't save project.zyrel - %s.", p_file));

    for (const char *line : settings_text_header) {
        file->store_line(line);
    }
    file->store_line("config_version=" + itos(CONFIG_VERSION));
    if (!p_custom_features.is_empty()) {
        file->store_line("custom_features=\"" + p_custom_features + "\"");
    }
    file->store_string("\n");

    bool first = true;
    for (const KeyValue<String, List<String>> &section : p_sections) {
        // A blank line separates sections, but none comes before the first.
        if (!first) {
            file->store_string("\n");
        }
        first = false;
        // The empty section gets no header. The loader treats assignments as top-level only before
        // the first header, so these keys read back as top-level only when this section is written
        // first.
        if (!section.key.is_empty()) {
            file->store_line("[" + section.key + "]");
            file->store_string("\n");
        }
        for (const String &name : section.value) {
            const String key = section.key.is_empty() ? name : section.key + "/" + name;
            String text;
            // A value the text form cannot hold would not read back: refuse rather than write it half.
            ERR_FAIL_COND_V_MSG(VariantWriter::write_to_string(_value_to_save(key, p_custom), text) != OK,
                                ERR_INVALID_DATA, vformat("Couldn't write the value of '%s' as text.", key));
            // The name is the part after the section, encoded as a property name, matching how the
            // loader rejoins it with the section.
            file->store_line(name.property_name_encode() + "=" + text);
        }
    }
    return OK;
}

// Caches kept in the project data directory.

String ProjectSettings::get_global_class_list_path() const {
    // Both cache paths sit in the project data directory.
    return get_project_data_path().path_join("global_script_class_cache.cfg");
}

String ProjectSettings::get_scene_groups_cache_path() const {
    return get_project_data_path().path_join("scene_groups_cache.cfg");
}

// Loads the cache file at most once until refresh_global_class_list clears the flag. A failed load
// is logged and still marks the list as loaded, so later calls return whatever list is held
// without retrying.
Array ProjectSettings::get_global_class_list() {
    if (!global_class_list_loaded) {
        Ref<ConfigFile> cf;
        cf.instantiate();
        if (cf->load(get_global_class_list_path()) == OK) {
            global_class_list = cf->get_value("", "list", Array());
        } else {
            ERR_PRINT("Could not load global script cache.");
        }
        global_class_list_loaded = true;
    }
    // An array already typed as Dictionary is returned as is; anything else is converted into a
    // Dictionary-typed copy.
    if (global_class_list.is_typed() && global_class_list.get_typed_builtin() == Variant::DICTIONARY) {
        return global_class_list;
    }
    return Array(global_class_list, Variant::DICTIONARY, StringName(), Variant());
}

void ProjectSettings::refresh_global_class_list() {
    // Cleared so the next call rereads the file.
    global_class_list_loaded = false;
    const Array list = get_global_class_list();
    for (int i = 0; i < list.size(); i++) {
        const Dictionary entry = list[i];
        // Entries missing any of the six fields are skipped rather than registered.
        if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") ||
            !entry.has("is_abstract") || !entry.has("is_tool")) {
            continue;
        }
        ScriptServer::add_global_class(entry["class"], entry["base"], entry["language"], entry["path"],
                                       entry["is_abstract"], entry["is_tool"]);
    }
}

// Reads each section as a scene path with a groups array. A missing or unreadable file leaves the
// cache untouched, and paths in the file replace their existing entries while other paths stay.
void ProjectSettings::load_scene_groups_cache() {
    Ref<ConfigFile> cf;
    cf.instantiate();
    if (cf->load(get_scene_groups_cache_path()) != OK) {
        return;
    }
    List<String> scene_paths;
    cf->get_sections(&scene_paths);
    for (const String &scene_path : scene_paths) {
        const Array groups = cf->get_value(scene_path, "groups", Array());
        HashSet<StringName> names;
        for (int i = 0; i < groups.size(); i++) {
            // Duplicate group names collapse in the set.
            names.insert(groups[i]);
        }
        scene_groups_cache[scene_path] = names;
    }
}

HashSet<StringName> ProjectSettings::get_scene_groups_cache(const StringName &p_path) const {
    const HashSet<StringName> *groups = scene_groups_cache.getptr(p_path);
    // Returns a copy, or an empty set for a scene not in the cache.
    return groups ? *groups : HashSet<StringName>();
}
