/*
 * Implements the script resource's script-facing accessors, the process-wide script server, and
 * the sort key of a code-completion candidate. Script turns its language's native lists and maps
 * into dictionary arrays and dictionaries for binding. ScriptServer keeps registered languages in
 * a packed static table guarded by one mutex, together with a ready flag. init_languages must run
 * before thread hooks and backtrace capture reach any language, and finish_languages clears the
 * flag again. A separate map of global script classes, keyed by class name and holding base, path
 * and language, is emptied at both init and finish.
 */
#include "core/object/script_language.h"

#include "core/object/class_db.h"

#include <algorithm>
#include <utility>

Script::Script() {
    _set_is_script(true);
    _set_ancestry(ANCESTRAL_SCRIPT);
}

// A description with both a zero id and an empty name counts as no such method, which gives 0 with
// *r_is_valid false. Otherwise the count is the length of its argument list. r_is_valid may be
// null.
int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
    const MethodInfo info = get_method_info(p_method);
    const bool found = !(info.id == 0 && info.name.is_empty());
    if (r_is_valid) {
        *r_is_valid = found;
    }
    return found ? info.arguments.size() : 0;
}

namespace script_bind_detail {

// An empty array restricted to dictionaries, so every list below reaches script code typed even
// when it is empty.
Array typed_dictionary_array() {
    Array array;
    array.set_typed(Variant::DICTIONARY, StringName(), Variant());
    return array;
}

} // namespace script_bind_detail

Array Script::_get_script_property_list() {
    Array result = script_bind_detail::typed_dictionary_array();
    List<PropertyInfo> properties;
    get_script_property_list(&properties);
    for (const PropertyInfo &info : properties) {
        result.push_back(Dictionary(info));
    }
    return result;
}

Array Script::_get_script_method_list() {
    Array result = script_bind_detail::typed_dictionary_array();
    List<MethodInfo> methods;
    get_script_method_list(&methods);
    for (const MethodInfo &info : methods) {
        result.push_back(Dictionary(info));
    }
    return result;
}

Array Script::_get_script_signal_list() {
    Array result = script_bind_detail::typed_dictionary_array();
    List<MethodInfo> signals;
    get_script_signal_list(&signals);
    for (const MethodInfo &info : signals) {
        result.push_back(Dictionary(info));
    }
    return result;
}

// Copies the native map into a Dictionary; a script that does not override get_constants leaves
// the map empty and gets an empty dictionary.
Dictionary Script::_get_script_constant_map() {
    HashMap<StringName, Variant> constants;
    get_constants(&constants);
    Dictionary result;
    for (const KeyValue<StringName, Variant> &E : constants) {
        result[E.key] = E.value;
    }
    return result;
}

// The found flag is dropped and value starts nil, so when nothing is written the caller gets nil,
// the same as for a nil default.
Variant Script::_get_property_default_value(const StringName &p_property) {
    Variant value;
    get_property_default_value(p_property, value);
    return value;
}

Variant Script::_get_rpc_config_bind() const {
    // duplicate(true) copies nested arrays and dictionaries too, not only the top level.
    return get_rpc_config().duplicate(true);
}

// Script-facing names map straight to the native methods, except the list, map, default-value and
// RPC getters, which go through the underscore wrappers above.
void Script::_bind_methods() {
    ClassDB::bind_method("can_instantiate", &Script::can_instantiate);
    ClassDB::bind_method("instance_has", &Script::instance_has);
    ClassDB::bind_method("has_source_code", &Script::has_source_code);
    ClassDB::bind_method("get_source_code", &Script::get_source_code);
    ClassDB::bind_method("set_source_code", &Script::set_source_code);
    ClassDB::bind_method("reload", &Script::reload, DEFVAL(false));
    ClassDB::bind_method("get_base_script", &Script::get_base_script);
    ClassDB::bind_method("get_instance_base_type", &Script::get_instance_base_type);
    ClassDB::bind_method("get_global_name", &Script::get_global_name);
    ClassDB::bind_method("has_script_signal", &Script::has_script_signal);
    ClassDB::bind_method("get_script_property_list", &Script::_get_script_property_list);
    ClassDB::bind_method("get_script_method_list", &Script::_get_script_method_list);
    ClassDB::bind_method("get_script_signal_list", &Script::_get_script_signal_list);
    ClassDB::bind_method("get_script_constant_map", &Script::_get_script_constant_map);
    ClassDB::bind_method("get_property_default_value", &Script::_get_property_default_value);
    ClassDB::bind_method("is_tool", &Script::is_tool);
    ClassDB::bind_method("is_abstract", &Script::is_abstract);
    ClassDB::bind_method("get_rpc_config", &Script::_get_rpc_config_bind);

    // With no usage flags, source_code is reachable by name through the bound setter and getter
    // without being marked for storage or display.
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
                 "set_source_code", "get_source_code");
}

// Script server.

ScriptLanguage *ScriptServer::_languages[ScriptServer::MAX_LANGUAGES] = {};
// Slots 0 to _language_count - 1 are filled and the rest are unused; registration appends and
// removal moves the last entry down, which keeps that range packed.
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
Mutex ScriptServer::languages_mutex;
bool ScriptServer::scripting_enabled = true;
bool ScriptServer::reload_scripts_on_save = false;
HashMap<StringName, ScriptServer::GlobalClassRecord> ScriptServer::global_classes;
// Per thread: set once this thread has called thread_enter on every registered language, so
// repeated enter calls on one thread notify no language twice.
thread_local bool ScriptServer::languages_entered = false;

// Every check runs under the lock, so two concurrent registrations with the same extension, name
// or type cannot both pass. A language registered after init_languages is initialized here at
// once, because it was not in that call's snapshot.
Error ScriptServer::register_language(ScriptLanguage *p_language) {
    MutexLock lock(languages_mutex);
    ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
    ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE,
                        "Script languages limit has been reach, cannot register more.");
    for (int i = 0; i < _language_count; i++) {
        const ScriptLanguage *other_language = _languages[i];
        ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS,
                            "A script language with extension '" + p_language->get_extension() +
                                "' is already registered.");
        ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS,
                            "A script language with name '" + p_language->get_name() + "' is already registered.");
        ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS,
                            "A script language with type '" + p_language->get_type() + "' is already registered.");
    }
    _languages[_language_count++] = p_language;
    if (languages_ready) {
        p_language->init();
    }
    return OK;
}

// Matches by pointer identity only; finish is not called on the language here, and an unknown
// pointer leaves the table unchanged.
Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
    MutexLock lock(languages_mutex);
    for (int i = 0; i < _language_count; i++) {
        if (_languages[i] != p_language) {
            continue;
        }
        // Example: removing slot 1 of [A, B, C] drops the count to 2 and swaps C into slot 1,
        // giving [A, C], so indices from get_language can shift.
        _language_count--;
        // The last language takes the freed slot.
        if (i < _language_count) {
            std::swap(_languages[i], _languages[_language_count]);
        }
        return OK;
    }
    return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptServer::get_language(int p_idx) {
    MutexLock lock(languages_mutex);
    ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
    return _languages[p_idx];
}

// A snapshot taken under the lock, so callers can run each language's code without holding it; a
// pointer seen twice is kept once.
LocalVector<ScriptLanguage *> ScriptServer::_collect_languages() {
    MutexLock lock(languages_mutex);
    LocalVector<ScriptLanguage *> collected;
    for (int i = 0; i < _language_count; i++) {
        ScriptLanguage *language = _languages[i];
        if (language && collected.find(language) < 0) {
            collected.push_back(language);
        }
    }
    return collected;
}

void ScriptServer::init_languages() {
    // The project's class list is read here once project settings exist.
    global_classes.clear();
    // Without the lock: a language's init may call back into the server.
    for (ScriptLanguage *language : _collect_languages()) {
        language->init();
    }
    // Set only after every init in the snapshot has returned, so thread hooks and backtrace
    // capture are not dispatched while those calls run.
    MutexLock lock(languages_mutex);
    languages_ready = true;
}

// The finish calls run without the lock, so a language may call back into the server; the ready
// flag drops next and the class map is cleared last.
void ScriptServer::finish_languages() {
    for (ScriptLanguage *language : _collect_languages()) {
        language->finish();
    }
    {
        MutexLock lock(languages_mutex);
        languages_ready = false;
    }
    global_classes.clear();
}

bool ScriptServer::are_languages_initialized() {
    MutexLock lock(languages_mutex);
    return languages_ready;
}

// The thread-local check needs no lock, so a thread that already entered returns at once;
// otherwise each registered language's thread_enter runs under the lock.
void ScriptServer::thread_enter() {
    if (languages_entered) {
        return;
    }
    MutexLock lock(languages_mutex);
    if (!languages_ready) {
        return; // A later call on this thread tries again.
    }
    for (int i = 0; i < _language_count; i++) {
        _languages[i]->thread_enter();
    }
    languages_entered = true;
}

// Only a thread that entered notifies the languages; while the server is not ready, the call
// returns with this thread's flag still set.
void ScriptServer::thread_exit() {
    if (!languages_entered) {
        return;
    }
    MutexLock lock(languages_mutex);
    if (!languages_ready) {
        return;
    }
    for (int i = 0; i < _language_count; i++) {
        _languages[i]->thread_exit();
    }
    languages_entered = false;
}

// Registers or updates the class named p_class. The cycle check rejects a class that is its own
// base. It also rejects a registered base whose resolved native base is this class: with B
// registered as extending A, adding A with base B fails, since the walk from B ends at A.
void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language,
                                    const String &p_path, bool p_is_abstract, bool p_is_tool) {
    ERR_FAIL_COND_MSG(p_class == p_base ||
                          (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class),
                      "Cyclic inheritance in script class.");
    if (GlobalClassRecord *existing = global_classes.getptr(p_class)) {
        // Equal base, path and language end the call even when the abstract or tool flags differ;
        // otherwise every field is overwritten in place.
        if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
            return;
        }
        existing->base = p_base;
        existing->path = p_path;
        existing->language = p_language;
        existing->is_abstract = p_is_abstract;
        existing->is_tool = p_is_tool;
        return;
    }
    GlobalClassRecord record;
    record.language = p_language;
    record.path = p_path;
    record.base = p_base;
    record.is_abstract = p_is_abstract;
    record.is_tool = p_is_tool;
    global_classes.insert(p_class, record);
}

bool ScriptServer::is_global_class(const StringName &p_class) {
    return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const String &p_class) {
    ERR_FAIL_COND_V(!global_classes.has(p_class), String());
    return global_classes[p_class].path;
}

// Follows base links until it reaches a name that is not a global class, and returns that name.
// Example: C extends B, B extends A, A extends Node, and Node is unregistered; from C the walk
// visits B, then A, then Node, and returns Node.
StringName ScriptServer::get_global_class_native_base(const String &p_class) {
    ERR_FAIL_COND_V(!global_classes.has(p_class), String());
    StringName base = global_classes[p_class].base;
    // Bounded by the table's size, so a loop of updates cannot hang the walk.
    for (uint32_t steps = 0; global_classes.has(base) && steps <= global_classes.size(); steps++) {
        base = global_classes[base].base;
    }
    return base;
}

// Appends names after the vector's existing contents and sorts only the appended range by String
// comparison, so earlier entries keep their place. An empty table leaves the vector untouched.
void ScriptServer::get_global_class_list(LocalVector<StringName> &r_global_classes) {
    if (global_classes.is_empty()) {
        return;
    }
    const uint32_t first = r_global_classes.size();
    for (const KeyValue<StringName, GlobalClassRecord> &E : global_classes) {
        r_global_classes.push_back(E.key);
    }
    std::sort(r_global_classes.ptr() + first, r_global_classes.ptr() + r_global_classes.size(),
              [](const StringName &p_a, const StringName &p_b) { return String(p_a) < String(p_b); });
}

// The lock is held through the capture, so the table cannot change meanwhile; before
// init_languages or after finish_languages the result is empty.
Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
    Vector<Ref<ScriptBacktrace>> result;
    MutexLock lock(languages_mutex);
    if (!languages_ready) {
        return result;
    }
    for (int i = 0; i < _language_count; i++) {
        result.push_back(Ref<ScriptBacktrace>(memnew(ScriptBacktrace(_languages[i], p_include_variables))));
    }
    return result;
}

void ScriptServer::provide_error_backtraces(ScriptBacktraceConsumer p_consumer, void *p_userdata) {
    p_consumer(capture_script_backtraces(false), p_userdata);
}

void ScriptLanguage::_bind_methods() {
    BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_AUTO);
    BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_PASCAL_CASE);
    BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_SNAKE_CASE);
    BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_KEBAB_CASE);
    BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_CAMEL_CASE);
}

// The key is compared element by element: match count, 1 when the first match does not start at 0,
// the count of matched characters that differ from the typed text, location, and then the first
// match's start. It is built only while characteristics_dirty is set; later calls return the cache
// whatever p_base they pass.
Array ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
    if (!characteristics_dirty) {
        return characteristics;
    }
    clear_characteristics();
    if (p_base.is_empty() || matches.is_empty()) {
        // Without typed text, or without a match to read, only the origin orders candidates.
        characteristics.push_back(location);
        characteristics_dirty = false;
        return characteristics;
    }
    // Example: display "getValue", typed "getv" and matches [(0, 4)] give [1, 0, 1, location, 0],
    // since V differs from v.
    const int first_start = matches[0].first;
    characteristics.push_back(int64_t(matches.size()));
    characteristics.push_back(first_start != 0 ? 1 : 0);
    int case_mismatches = 0;
    int base_position = 0;
    for (const Pair<int, int> &match : matches) {
        // Runs of zero or negative length add nothing and do not advance through the typed text.
        if (match.second <= 0) {
            continue;
        }
        for (int i = 0; i < match.second; i++) {
            // Each run is compared with the next stretch of typed text, starting where the
            // previous run's stretch ended; positions past the end of either string are skipped.
            const int display_index = match.first + i;
            const int base_index = base_position + i;
            if (display_index < display.length() && base_index < p_base.length() &&
                display[display_index] != p_base[base_index]) {
                case_mismatches++;
            }
        }
        base_position += match.second;
    }
    characteristics.push_back(case_mismatches);
    characteristics.push_back(location);
    characteristics.push_back(first_start);
    characteristics_dirty = false;
    return characteristics;
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
    characteristics = Array();
    characteristics.set_typed(Variant::INT, StringName(), Variant());
}

// Returns the cache without rebuilding it, so the result may be empty or stale; a stale key only
// produces a warning.
Array ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
    if (characteristics_dirty) {
        WARN_PRINT("Characteristics are not up to date.");
    }
    return characteristics;
}
