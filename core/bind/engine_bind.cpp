/*
 * Script-facing wrapper for engine run-time settings and state. Nearly every method is a one-line
 * forward to the core Engine singleton, with the main loop read from the OS and with script
 * languages and backtraces handled by the script server, so the core Engine must exist before any
 * call. Singleton registration adds two checks and marks its records as user created, so that only
 * those records can be removed again. _bind_methods publishes the methods and the setter/getter
 * pairs as script properties, and the constructor and destructor maintain the wrapper's own
 * singleton pointer.
 */
#include "core/bind/engine_bind.h"

#include "core/config/engine.h"
#include "core/object/main_loop.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

namespace CoreBind {

void Engine::set_physics_ticks_per_second(int p_ips) {
    ::Engine::get_singleton()->set_physics_ticks_per_second(p_ips);
}

int Engine::get_physics_ticks_per_second() const {
    return ::Engine::get_singleton()->get_physics_ticks_per_second();
}

void Engine::set_max_physics_steps_per_frame(int p_max_physics_steps) {
    ::Engine::get_singleton()->set_max_physics_steps_per_frame(p_max_physics_steps);
}

int Engine::get_max_physics_steps_per_frame() const {
    return ::Engine::get_singleton()->get_max_physics_steps_per_frame();
}

void Engine::set_physics_jitter_fix(double p_threshold) {
    ::Engine::get_singleton()->set_physics_jitter_fix(p_threshold);
}

double Engine::get_physics_jitter_fix() const {
    return ::Engine::get_singleton()->get_physics_jitter_fix();
}

double Engine::get_physics_interpolation_fraction() const {
    return ::Engine::get_singleton()->get_physics_interpolation_fraction();
}

void Engine::set_max_fps(int p_fps) {
    ::Engine::get_singleton()->set_max_fps(p_fps);
}

int Engine::get_max_fps() const {
    return ::Engine::get_singleton()->get_max_fps();
}

void Engine::set_time_scale(double p_scale) {
    ::Engine::get_singleton()->set_time_scale(p_scale);
}

double Engine::get_time_scale() {
    return ::Engine::get_singleton()->get_time_scale();
}

int Engine::get_frames_drawn() {
    return int(::Engine::get_singleton()->get_frames_drawn());
}

double Engine::get_frames_per_second() const {
    return ::Engine::get_singleton()->get_frames_per_second();
}

uint64_t Engine::get_physics_frames() const {
    return ::Engine::get_singleton()->get_physics_frames();
}

uint64_t Engine::get_process_frames() const {
    return ::Engine::get_singleton()->get_process_frames();
}

// The main loop is read from the OS singleton, not from the core Engine.
MainLoop *Engine::get_main_loop() const {
    return OS::get_singleton()->get_main_loop();
}

Dictionary Engine::get_version_info() const {
    return ::Engine::get_singleton()->get_version_info();
}

Dictionary Engine::get_author_info() const {
    return ::Engine::get_singleton()->get_author_info();
}

Array Engine::get_copyright_info() const {
    return ::Engine::get_singleton()->get_copyright_info();
}

Dictionary Engine::get_donor_info() const {
    return ::Engine::get_singleton()->get_donor_info();
}

Dictionary Engine::get_license_info() const {
    return ::Engine::get_singleton()->get_license_info();
}

String Engine::get_license_text() const {
    return ::Engine::get_singleton()->get_license_text();
}

String Engine::get_architecture_name() const {
    return ::Engine::get_singleton()->get_architecture_name();
}

bool Engine::is_in_physics_frame() const {
    return ::Engine::get_singleton()->is_in_physics_frame();
}

bool Engine::has_singleton(const StringName &p_name) const {
    return ::Engine::get_singleton()->has_singleton(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
    return ::Engine::get_singleton()->get_singleton_object(p_name);
}

void Engine::register_singleton(const StringName &p_name, Object *p_object) {
    // The checks run in order: a name already registered fails first, then a name that is not a
    // valid identifier, so "Game State" is rejected while "GameState" passes. Either failure logs
    // an error and returns without registering anything.
    ERR_FAIL_COND_MSG(has_singleton(p_name), vformat("Singleton already registered: '%s'.", String(p_name)));
    ERR_FAIL_COND_MSG(!String(p_name).is_valid_ascii_identifier(),
                      vformat("Singleton name is not a valid identifier: '%s'.", p_name));
    ::Engine::Singleton record(p_name, p_object, p_name);
    // Marks the record so that unregister_singleton will later accept its removal.
    record.user_created = true;
    ::Engine::get_singleton()->add_singleton(record);
}

void Engine::unregister_singleton(const StringName &p_name) {
    // Both checks must pass: the name has to be registered, and it has to have been registered as
    // user created, so singletons the engine added itself cannot be removed from scripts.
    ERR_FAIL_COND_MSG(!has_singleton(p_name),
                      vformat("Attempt to remove unregistered singleton: '%s'.", String(p_name)));
    ERR_FAIL_COND_MSG(!::Engine::get_singleton()->is_singleton_user_created(p_name),
                      vformat("Attempt to remove non-user created singleton: '%s'.", String(p_name)));
    ::Engine::get_singleton()->remove_singleton(p_name);
}

PackedStringArray Engine::get_singleton_list() const {
    // Only the names are returned, in the order get_singletons lists them.
    List<::Engine::Singleton> singletons;
    ::Engine::get_singleton()->get_singletons(&singletons);
    PackedStringArray names;
    for (const ::Engine::Singleton &E : singletons) {
        names.push_back(E.name);
    }
    return names;
}

Error Engine::register_script_language(ScriptLanguage *p_language) {
    return ScriptServer::register_language(p_language);
}

Error Engine::unregister_script_language(const ScriptLanguage *p_language) {
    return ScriptServer::unregister_language(p_language);
}

int Engine::get_script_language_count() {
    return ScriptServer::get_language_count();
}

ScriptLanguage *Engine::get_script_language(int p_index) const {
    return ScriptServer::get_language(p_index);
}

Array Engine::capture_script_backtraces(bool p_include_variables) const {
    const Vector<Ref<ScriptBacktrace>> backtraces = ScriptServer::capture_script_backtraces(p_include_variables);
    Array result;
    // Typed to ScriptBacktrace objects so scripts see a typed array; the null Variant means no
    // script further restricts the element type.
    result.set_typed(Variant::OBJECT, "ScriptBacktrace", Variant());
    // Sized once up front and then filled by index; an empty capture yields an empty typed array.
    result.resize(backtraces.size());
    for (int i = 0; i < backtraces.size(); i++) {
        result[i] = backtraces[i];
    }
    return result;
}

bool Engine::is_embedded_in_editor() const {
    return ::Engine::get_singleton()->is_embedded_in_editor();
}

String Engine::get_write_movie_path() const {
    return ::Engine::get_singleton()->get_write_movie_path();
}

void Engine::set_print_to_stdout(bool p_enabled) {
    ::Engine::get_singleton()->set_print_to_stdout(p_enabled);
}

bool Engine::is_printing_to_stdout() const {
    return ::Engine::get_singleton()->is_printing_to_stdout();
}

void Engine::set_print_error_messages(bool p_enabled) {
    ::Engine::get_singleton()->set_print_error_messages(p_enabled);
}

bool Engine::is_printing_error_messages() const {
    return ::Engine::get_singleton()->is_printing_error_messages();
}

// Binds each wrapper under its script name. get_singleton_object is exposed as get_singleton
// because the C++ static get_singleton already returns this wrapper, and is_editor_hint is the
// inline version from the header.
void Engine::_bind_methods() {
    ClassDB::bind_method("set_physics_ticks_per_second", &Engine::set_physics_ticks_per_second);
    ClassDB::bind_method("get_physics_ticks_per_second", &Engine::get_physics_ticks_per_second);
    ClassDB::bind_method("set_max_physics_steps_per_frame", &Engine::set_max_physics_steps_per_frame);
    ClassDB::bind_method("get_max_physics_steps_per_frame", &Engine::get_max_physics_steps_per_frame);
    ClassDB::bind_method("set_physics_jitter_fix", &Engine::set_physics_jitter_fix);
    ClassDB::bind_method("get_physics_jitter_fix", &Engine::get_physics_jitter_fix);
    ClassDB::bind_method("get_physics_interpolation_fraction", &Engine::get_physics_interpolation_fraction);
    ClassDB::bind_method("set_max_fps", &Engine::set_max_fps);
    ClassDB::bind_method("get_max_fps", &Engine::get_max_fps);
    ClassDB::bind_method("set_time_scale", &Engine::set_time_scale);
    ClassDB::bind_method("get_time_scale", &Engine::get_time_scale);
    ClassDB::bind_method("get_frames_drawn", &Engine::get_frames_drawn);
    ClassDB::bind_method("get_frames_per_second", &Engine::get_frames_per_second);
    ClassDB::bind_method("get_physics_frames", &Engine::get_physics_frames);
    ClassDB::bind_method("get_process_frames", &Engine::get_process_frames);
    ClassDB::bind_method("get_main_loop", &Engine::get_main_loop);
    ClassDB::bind_method("get_version_info", &Engine::get_version_info);
    ClassDB::bind_method("get_author_info", &Engine::get_author_info);
    ClassDB::bind_method("get_copyright_info", &Engine::get_copyright_info);
    ClassDB::bind_method("get_donor_info", &Engine::get_donor_info);
    ClassDB::bind_method("get_license_info", &Engine::get_license_info);
    ClassDB::bind_method("get_license_text", &Engine::get_license_text);
    ClassDB::bind_method("get_architecture_name", &Engine::get_architecture_name);
    ClassDB::bind_method("is_in_physics_frame", &Engine::is_in_physics_frame);
    ClassDB::bind_method("has_singleton", &Engine::has_singleton);
    ClassDB::bind_method("get_singleton", &Engine::get_singleton_object);
    ClassDB::bind_method("register_singleton", &Engine::register_singleton);
    ClassDB::bind_method("unregister_singleton", &Engine::unregister_singleton);
    ClassDB::bind_method("get_singleton_list", &Engine::get_singleton_list);
    ClassDB::bind_method("register_script_language", &Engine::register_script_language);
    ClassDB::bind_method("unregister_script_language", &Engine::unregister_script_language);
    ClassDB::bind_method("get_script_language_count", &Engine::get_script_language_count);
    ClassDB::bind_method("get_script_language", &Engine::get_script_language);
    // DEFVAL(false) lets scripts call capture_script_backtraces with no argument.
    ClassDB::bind_method("capture_script_backtraces", &Engine::capture_script_backtraces, DEFVAL(false));
    ClassDB::bind_method("is_editor_hint", &Engine::is_editor_hint);
    ClassDB::bind_method("is_embedded_in_editor", &Engine::is_embedded_in_editor);
    ClassDB::bind_method("get_write_movie_path", &Engine::get_write_movie_path);
    ClassDB::bind_method("set_print_to_stdout", &Engine::set_print_to_stdout);
    ClassDB::bind_method("is_printing_to_stdout", &Engine::is_printing_to_stdout);
    ClassDB::bind_method("set_print_error_messages", &Engine::set_print_error_messages);
    ClassDB::bind_method("is_printing_error_messages", &Engine::is_printing_error_messages);

    // Each property names its setter and getter by the script names bound above, so renaming a
    // binding also requires changing the matching property.
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "print_error_messages"), "set_print_error_messages",
                 "is_printing_error_messages");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "print_to_stdout"), "set_print_to_stdout", "is_printing_to_stdout");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "physics_ticks_per_second"), "set_physics_ticks_per_second",
                 "get_physics_ticks_per_second");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "max_physics_steps_per_frame"), "set_max_physics_steps_per_frame",
                 "get_max_physics_steps_per_frame");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "max_fps"), "set_max_fps", "get_max_fps");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "time_scale"), "set_time_scale", "get_time_scale");
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "physics_jitter_fix"), "set_physics_jitter_fix",
                 "get_physics_jitter_fix");
}

Engine::Engine() {
    // Takes over the shared pointer unconditionally, so the most recently constructed instance is
    // the one get_singleton() returns; the class database wrapper, by contrast, keeps its first
    // instance.
    singleton = this;
}

Engine::~Engine() {
    // Clears the pointer only while this instance is still published, so destroying an instance
    // that has since been replaced leaves the newer one in place.
    if (singleton == this) {
        singleton = nullptr;
    }
}

} // namespace CoreBind
