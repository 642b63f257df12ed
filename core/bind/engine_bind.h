/*
 * Declares the script-facing engine wrapper. Its methods forward to the core Engine, the OS or the
 * script server, and it keeps no state beyond the static singleton pointer.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

// Forward declarations suffice because these types appear only as pointers in the declarations
// below.
class MainLoop;
class ScriptLanguage;

namespace CoreBind {

// The engine's run-time configuration and state for scripts. Holds nothing:
// every method forwards to the core Engine, the OS or the script server.
class Engine : public Object {
    ZYCLASS(Engine, Object);

    // Set by every constructor and cleared only by the instance it holds, so it points to the last
    // instance constructed, or is null once that instance is destroyed.
    static inline Engine *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    static Engine *get_singleton() { return singleton; }

    void set_physics_ticks_per_second(int p_ips);
    int get_physics_ticks_per_second() const;
    void set_max_physics_steps_per_frame(int p_max_physics_steps);
    int get_max_physics_steps_per_frame() const;
    void set_physics_jitter_fix(double p_threshold);
    double get_physics_jitter_fix() const;
    double get_physics_interpolation_fraction() const;
    void set_max_fps(int p_fps);
    int get_max_fps() const;
    void set_time_scale(double p_scale);
    double get_time_scale();
    int get_frames_drawn();
    double get_frames_per_second() const;
    uint64_t get_physics_frames() const;
    uint64_t get_process_frames() const;
    MainLoop *get_main_loop() const;

    Dictionary get_version_info() const;
    Dictionary get_author_info() const;
    Array get_copyright_info() const;
    Dictionary get_donor_info() const;
    Dictionary get_license_info() const;
    String get_license_text() const;
    String get_architecture_name() const;

    bool is_in_physics_frame() const;

    bool has_singleton(const StringName &p_name) const;
    Object *get_singleton_object(const StringName &p_name) const;
    void register_singleton(const StringName &p_name, Object *p_object);
    void unregister_singleton(const StringName &p_name);
    PackedStringArray get_singleton_list() const;

    Error register_script_language(ScriptLanguage *p_language);
    Error unregister_script_language(const ScriptLanguage *p_language);
    int get_script_language_count();
    ScriptLanguage *get_script_language(int p_index) const;
    // Scripts may omit the flag; this default matches the DEFVAL bound in _bind_methods.
    Array capture_script_backtraces(bool p_include_variables = false) const;

    // Defined inline to return false in all cases, and bound to scripts under the same name.
    bool is_editor_hint() const { return false; }
    bool is_embedded_in_editor() const;
    String get_write_movie_path() const;

    void set_print_to_stdout(bool p_enabled);
    bool is_printing_to_stdout() const;
    void set_print_error_messages(bool p_enabled);
    bool is_printing_error_messages() const;

    Engine();
    ~Engine() override;
};

} // namespace CoreBind
