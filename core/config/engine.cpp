/*
 * Implements the engine settings object. Setters clamp or validate their input, and the tick rate,
 * step limit and time scale setters recompute derived values through _update_time_scale. Named
 * singletons are kept in a list for ordered enumeration and in a hash map for lookup, and each add
 * or remove changes both. The credits getters turn the constant tables into Arrays and
 * Dictionaries. The constructor makes the instance the global singleton and installs OS hooks that
 * read frame delay and frame cap back from it.
 */
#include "core/config/engine.h"

#include "core/config/credits_data.h"
#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"
#include "core/version.h"

namespace {

// Stops at the first null entry, so a list holding only nullptr gives an empty Array; each name is
// decoded as UTF-8.
Array engine_name_list(const char *const *p_names) {
    Array list;
    for (int i = 0; p_names[i]; i++) {
        list.push_back(String::utf8(p_names[i]));
    }
    return list;
}

Array engine_text_array(const char *const *p_texts, int p_count) {
    Array list;
    for (int i = 0; i < p_count; i++) {
        list.push_back(String::utf8(p_texts[i]));
    }
    return list;
}

// These hooks dereference the current singleton; the constructor installs them and the current
// singleton's destructor removes them.
uint32_t engine_frame_delay_hook() {
    return Engine::get_singleton()->get_frame_delay();
}

int engine_max_fps_hook() {
    return Engine::get_singleton()->get_max_fps();
}

} // namespace

Engine::Singleton::Singleton(const StringName &p_name, Object *p_ptr, const StringName &p_class_name)
    : name(p_name), ptr(p_ptr), class_name(p_class_name) {}

// Derives the values the main loop uses. Ticks never drop below 1 and the step limit never drops
// below its base. With multiplier 2, 60 ticks and 8 steps give 120 and 16. With 0.5 they give 30
// and 8. With 0.01, ticks of 0.6 become 1. The int32_t casts truncate fractions.
void Engine::_update_time_scale() {
    effective_time_scale = time_scale * time_multiplier;
    const double ticks = double(physics_ticks_per_second) * time_multiplier;
    user_physics_ticks_per_second = int32_t(ticks > 1.0 ? ticks : 1.0);
    const double steps = double(max_physics_steps_per_frame) * time_multiplier;
    user_max_physics_steps_per_frame =
        int32_t(steps > double(max_physics_steps_per_frame) ? steps : double(max_physics_steps_per_frame));
}

void Engine::set_physics_ticks_per_second(int p_ips) {
    // On non-positive input the macro returns early, so the old rate and the derived values stay
    // as they were.
    ERR_FAIL_COND_MSG(p_ips <= 0, "Engine iterations per second must be greater than 0.");
    physics_ticks_per_second = p_ips;
    _update_time_scale();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
    ERR_FAIL_COND_MSG(p_max_physics_steps <= 0, "Maximum number of physics steps per frame must be greater than 0.");
    max_physics_steps_per_frame = p_max_physics_steps;
    _update_time_scale();
}

// Not validated: zero or negative values are stored and multiplied into effective_time_scale.
void Engine::set_time_scale(double p_scale) {
    time_scale = p_scale;
    _update_time_scale();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
    physics_jitter_fix = p_threshold < 0 ? 0 : p_threshold;
}

// Any non-positive request is stored as 0. The listener, if one is installed, receives that
// clamped value rather than p_fps.
void Engine::set_max_fps(int p_fps) {
    max_fps = p_fps > 0 ? p_fps : 0;
    if (max_fps_listener) {
        max_fps_listener(max_fps);
    }
}

// Clamped to at least 1 ms; the field keeps its initial 0 until this runs.
void Engine::set_audio_output_latency(int p_msec) {
    audio_output_latency = p_msec > 1 ? p_msec : 1;
}

// The flag lives in CoreGlobals and not in this object, so it is shared process-wide and the
// getter reads the same global.
void Engine::set_print_to_stdout(bool p_enabled) {
    CoreGlobals::print_line_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
    return CoreGlobals::print_line_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
    CoreGlobals::print_error_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
    return CoreGlobals::print_error_enabled;
}

void Engine::print_header(const String &p_string) const {
    if (print_header_enabled) {
        print_line(p_string);
    }
}

void Engine::print_header_rich(const String &p_string) const {
    if (print_header_enabled) {
        print_line_rich(p_string);
    }
}

void Engine::add_singleton(const Singleton &p_singleton) {
    // A duplicate is rejected before either container changes, which keeps the list and the map
    // holding the same names.
    ERR_FAIL_COND_MSG(singleton_ptrs.has(p_singleton.name),
                      vformat("Can't register singleton '%s' because it already exists.", p_singleton.name));
    singletons.push_back(p_singleton);
    singleton_ptrs[p_singleton.name] = p_singleton.ptr;
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
    HashMap<StringName, Object *>::ConstIterator E = singleton_ptrs.find(p_name);
    ERR_FAIL_COND_V_MSG(!E, nullptr, vformat("Failed to retrieve non-existent singleton '%s'.", p_name));
    return E->value;
}

// Scans the list linearly. p_flag points to a bool member, so one helper serves both user_created
// and editor_only.
bool Engine::_has_singleton_flag(const StringName &p_name, bool Singleton::*p_flag) const {
    for (const Singleton &E : singletons) {
        if (E.name == p_name && E.*p_flag) {
            return true;
        }
    }
    return false;
}

bool Engine::is_singleton_user_created(const StringName &p_name) const {
    // An unknown name logs an error and returns false, the same result as a registered singleton
    // without the flag.
    ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
    return _has_singleton_flag(p_name, &Singleton::user_created);
}

bool Engine::is_singleton_editor_only(const StringName &p_name) const {
    ERR_FAIL_COND_V(!singleton_ptrs.has(p_name), false);
    return _has_singleton_flag(p_name, &Singleton::editor_only);
}

void Engine::remove_singleton(const StringName &p_name) {
    ERR_FAIL_COND(!singleton_ptrs.has(p_name));
    // add_singleton refuses duplicates, so at most one list entry matches; it is erased together
    // with its map entry.
    for (List<Singleton>::Element *E = singletons.front(); E; E = E->next()) {
        if (E->get().name == p_name) {
            singletons.erase(E);
            singleton_ptrs.erase(p_name);
            return;
        }
    }
}

// Appends copies in registration order without clearing p_singletons first.
void Engine::get_singletons(List<Singleton> *p_singletons) const {
    for (const Singleton &E : singletons) {
        p_singletons->push_back(E);
    }
}

Dictionary Engine::get_version_info() const {
    Dictionary info;
    info["major"] = ZyrelVersion::MAJOR;
    info["minor"] = ZyrelVersion::MINOR;
    info["patch"] = ZyrelVersion::PATCH;
    // Packs one byte per part: 4.3.1 gives 4*65536 + 3*256 + 1 = 262913, which is 0x040301.
    info["hex"] = ZyrelVersion::MAJOR * 65536 + ZyrelVersion::MINOR * 256 + ZyrelVersion::PATCH;
    info["status"] = String(ZyrelVersion::STATUS);
    info["build"] = String(ZyrelVersion::BUILD);
    const String hash = String(ZyrelVersion::HASH);
    info["hash"] = hash.is_empty() ? String("unknown") : hash;
    info["timestamp"] = int64_t(ZyrelVersion::TIMESTAMP);
    // A zero patch is left out: 4.3.0 gives "4.3-" followed by status and the build in
    // parentheses.
    String text = itos(ZyrelVersion::MAJOR) + "." + itos(ZyrelVersion::MINOR);
    if (ZyrelVersion::PATCH != 0) {
        text += "." + itos(ZyrelVersion::PATCH);
    }
    text += "-" + String(ZyrelVersion::STATUS) + " (" + String(ZyrelVersion::BUILD) + ")";
    info["string"] = text;
    return info;
}

Dictionary Engine::get_author_info() const {
    Dictionary info;
    info["lead_developers"] = engine_name_list(CreditsData::lead_developers);
    info["project_managers"] = engine_name_list(CreditsData::project_managers);
    info["founders"] = engine_name_list(CreditsData::founders);
    info["developers"] = engine_name_list(CreditsData::developers);
    return info;
}

Dictionary Engine::get_donor_info() const {
    Dictionary info;
    info["patrons"] = engine_name_list(CreditsData::patrons);
    info["platinum_sponsors"] = engine_name_list(CreditsData::platinum_sponsors);
    info["gold_sponsors"] = engine_name_list(CreditsData::gold_sponsors);
    info["silver_sponsors"] = engine_name_list(CreditsData::silver_sponsors);
    info["diamond_members"] = engine_name_list(CreditsData::diamond_members);
    info["titanium_members"] = engine_name_list(CreditsData::titanium_members);
    info["platinum_members"] = engine_name_list(CreditsData::platinum_members);
    info["gold_members"] = engine_name_list(CreditsData::gold_members);
    return info;
}

Array Engine::get_copyright_info() const {
    Array components;
    components.set_typed(Variant::DICTIONARY, StringName(), Variant());
    for (int i = 0; i < CreditsData::component_count; i++) {
        const CreditsData::CopyrightComponent &component = CreditsData::components[i];
        Dictionary entry;
        entry["name"] = String::utf8(component.name);
        Array parts;
        for (int j = 0; j < component.part_count; j++) {
            const CreditsData::CopyrightPart &part = component.parts[j];
            Dictionary part_entry;
            part_entry["files"] = engine_text_array(part.files, part.file_count);
            part_entry["copyright"] = engine_text_array(part.copyright_statements, part.copyright_count);
            part_entry["license"] = String::utf8(part.license);
            parts.push_back(part_entry);
        }
        entry["parts"] = parts;
        components.push_back(entry);
    }
    return components;
}

Dictionary Engine::get_license_info() const {
    Dictionary licenses;
    for (int i = 0; i < CreditsData::license_count; i++) {
        licenses[String::utf8(CreditsData::licenses[i].identifier)] = String::utf8(CreditsData::licenses[i].text);
    }
    return licenses;
}

String Engine::get_license_text() const {
    return String::utf8(CreditsData::engine_license_text) + String::utf8(CreditsData::expat_license_text);
}

// Chosen at compile time from predefined compiler macros; every other target reports "unknown".
String Engine::get_architecture_name() const {
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#else
    return "unknown";
#endif
}

// A second Engine replaces this pointer. The hooks go through get_singleton, so they follow
// whichever instance is current.
Engine::Engine() {
    singleton = this;
    OS::hooks.get_frame_delay_msec = &engine_frame_delay_hook;
    OS::hooks.get_max_fps = &engine_max_fps_hook;
}

Engine::~Engine() {
    // Only the current singleton clears the pointer and hooks, so destroying an older instance
    // leaves a newer one's hooks in place.
    if (singleton == this) {
        singleton = nullptr;
        OS::hooks.get_frame_delay_msec = nullptr;
        OS::hooks.get_max_fps = nullptr;
    }
}
