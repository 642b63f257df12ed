/*
 * Declares the engine settings object, reached through get_singleton. Callers change settings that
 * have public setters. Counters, frame timing and the GPU flags have no setter here, so only the
 * befriended Main or Engine itself writes them. The singleton registry pairs a list with a map,
 * and the credits getters expose the constant tables.
 */
#pragma once

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cstdint>

class Object;

// How the engine runs: tick rate, time scale, frame pacing, per-frame counters
// written by the main loop, and the registry of named singletons. A plain class
// without a lock: the main thread writes it, other threads may read a frame late.
class Engine {
public:
    // Registry record. ptr is stored as given, and removing the record does not delete the object.
    struct Singleton {
        StringName name;
        Object *ptr = nullptr;
        // The class assumed when binding code is generated for the singleton.
        StringName class_name;
        // Only is_singleton_user_created and is_singleton_editor_only read these. Set them on the
        // record before add_singleton, because the registry keeps a copy.
        bool user_created = false;
        bool editor_only = false;

        Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr,
                  const StringName &p_class_name = StringName());
    };

private:
    // Main writes the private counters and GPU flags directly; no public setter reaches
    // physics_frames, process_frames, fps, in_physics, frame_ticks or process_step.
    friend class Main;

    uint64_t frames_drawn = 0;
    // In milliseconds; OS reads it back through the frame-delay hook.
    uint32_t frame_delay = 0;
    uint64_t frame_ticks = 0;
    double process_step = 0;

    // Base rate set by callers. user_physics_ticks_per_second is derived from it by
    // _update_time_scale and equals it while the multiplier is 1.
    int32_t physics_ticks_per_second = 60;
    int32_t user_physics_ticks_per_second = 60;
    // Never negative, because set_physics_jitter_fix turns values below 0 into 0.
    double physics_jitter_fix = 0.5;
    double fps = 1.0;
    // 0 after any non-positive request; OS reads it through the max-fps hook.
    int32_t max_fps = 0;
    int32_t audio_output_latency = 0;
    // Product of time_scale and time_multiplier, recomputed by every set_time_scale.
    double effective_time_scale = 1.0;
    double time_scale = 1.0;
    // Scales the three derived values; nothing changes it today.
    double time_multiplier = 1.0;
    uint64_t physics_frames = 0;
    // Base step limit; the derived user value is never smaller than this.
    int32_t max_physics_steps_per_frame = 8;
    int32_t user_max_physics_steps_per_frame = 8;
    double physics_interpolation_fraction = 0.0;
    bool abort_on_gpu_errors_enabled = false;
    bool validation_layers_enabled = false;
    bool generate_spirv_debug_info_enabled = false;
    bool extra_gpu_memory_tracking_enabled = false;
    // -1 unless Main writes it; there is no setter.
    int32_t gpu_index = -1;

    uint64_t process_frames = 0;
    bool in_physics = false;

    // Both hold the same names. The list keeps full records in registration order, and the map
    // gives direct lookup of the pointer. has_singleton consults only the map.
    List<Singleton> singletons;
    HashMap<StringName, Object *> singleton_ptrs;

    bool embedded_in_editor = false;
    bool print_header_enabled = true;
    String write_movie_path;
    String shader_cache_path;

    // Null until the first Engine is built and after the current one is destroyed, so
    // get_singleton callers may see null.
    static inline Engine *singleton = nullptr;

    void _update_time_scale();
    bool _has_singleton_flag(const StringName &p_name, bool Singleton::*p_flag) const;

public:
    // Installed by the rendering device while it exists, so a new frame-rate cap reaches it.
    static inline void (*max_fps_listener)(int p_max_fps) = nullptr;

    static Engine *get_singleton() { return singleton; }

    // Virtual, so a subclass can override these; the base versions validate or clamp as engine.cpp
    // shows.
    virtual void set_physics_ticks_per_second(int p_ips);
    virtual int get_physics_ticks_per_second() const { return physics_ticks_per_second; }
    virtual int get_user_physics_ticks_per_second() const { return user_physics_ticks_per_second; }
    virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
    virtual int get_max_physics_steps_per_frame() const { return max_physics_steps_per_frame; }
    virtual int get_user_max_physics_steps_per_frame() const { return user_max_physics_steps_per_frame; }
    virtual void set_max_fps(int p_fps);
    virtual int get_max_fps() const { return max_fps; }
    virtual void set_audio_output_latency(int p_msec);
    virtual int get_audio_output_latency() const { return audio_output_latency; }
    virtual double get_frames_per_second() const { return fps; }

    void set_time_scale(double p_scale);
    double get_time_scale() const { return time_scale; }
    double get_effective_time_scale() const { return effective_time_scale; }
    void set_physics_jitter_fix(double p_threshold);
    double get_physics_jitter_fix() const { return physics_jitter_fix; }
    // Unlike the other timing setters, this stores the value without any check.
    void set_frame_delay(uint32_t p_msec) { frame_delay = p_msec; }
    uint32_t get_frame_delay() const { return frame_delay; }

    void increment_frames_drawn() { frames_drawn++; }
    uint64_t get_frames_drawn() const { return frames_drawn; }
    uint64_t get_physics_frames() const { return physics_frames; }
    uint64_t get_process_frames() const { return process_frames; }
    bool is_in_physics_frame() const { return in_physics; }
    double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }
    uint64_t get_frame_ticks() const { return frame_ticks; }
    double get_process_step() const { return process_step; }

    bool is_abort_on_gpu_errors_enabled() const { return abort_on_gpu_errors_enabled; }
    bool is_validation_layers_enabled() const { return validation_layers_enabled; }
    bool is_generate_spirv_debug_info_enabled() const { return generate_spirv_debug_info_enabled; }
    bool is_extra_gpu_memory_tracking_enabled() const { return extra_gpu_memory_tracking_enabled; }
    int get_gpu_index() const { return gpu_index; }

    void set_print_to_stdout(bool p_enabled);
    bool is_printing_to_stdout() const;
    void set_print_error_messages(bool p_enabled);
    bool is_printing_error_messages() const;
    // Only print_header and print_header_rich consult this; ordinary printing follows the
    // CoreGlobals flags.
    void set_print_header(bool p_enabled) { print_header_enabled = p_enabled; }
    void print_header(const String &p_string) const;
    void print_header_rich(const String &p_string) const;

    void set_write_movie_path(const String &p_path) { write_movie_path = p_path; }
    String get_write_movie_path() const { return write_movie_path; }
    String get_shader_cache_path() const { return shader_cache_path; }
    void set_embedded_in_editor(bool p_enabled) { embedded_in_editor = p_enabled; }
    bool is_embedded_in_editor() const { return embedded_in_editor; }

    void add_singleton(const Singleton &p_singleton);
    bool has_singleton(const StringName &p_name) const { return singleton_ptrs.has(p_name); }
    Object *get_singleton_object(const StringName &p_name) const;
    bool is_singleton_user_created(const StringName &p_name) const;
    bool is_singleton_editor_only(const StringName &p_name) const;
    void remove_singleton(const StringName &p_name);
    void get_singletons(List<Singleton> *p_singletons) const;

    Dictionary get_version_info() const;
    Dictionary get_author_info() const;
    Dictionary get_donor_info() const;
    Array get_copyright_info() const;
    Dictionary get_license_info() const;
    String get_license_text() const;
    String get_architecture_name() const;

    Engine();
    // No copies: the constructor registers the instance as the process-wide singleton.
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;
    virtual ~Engine();
};
