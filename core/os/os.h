/*
 * Declares the abstract operating-system interface. Platform classes derive from OS, implement its
 * pure virtual methods and may override the many defaulted ones, while the base keeps start-up
 * flags, command-line data, the logger chain and a remote-filesystem client. One instance
 * registers itself as the static singleton in its constructor. Higher layers reach the base only
 * through the static hooks table and the server-feature callback, so the base needs nothing above
 * it. Frame pacing keeps the static target_ticks between calls to add_frame_delay.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/io/logger.h"
#include "core/io/remote_filesystem_client.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

#include <cstdarg>
#include <cstdint>

class Dictionary;
class MainLoop;
class ScriptBacktrace;
template <typename T>
class Ref;

// The operating-system layer: exactly one object of a platform class derived
// from this exists for the life of the process. All printing and error output
// goes through its logger chain.
class OS {
public:
    // Kinds of standard stream reported by get_stdin_type, get_stdout_type and get_stderr_type;
    // the base reports STD_HANDLE_UNKNOWN for all three.
    enum StdHandleType {
        STD_HANDLE_INVALID,
        STD_HANDLE_CONSOLE,
        STD_HANDLE_FILE,
        STD_HANDLE_PIPE,
        STD_HANDLE_UNKNOWN,
    };

    // Selects the folder asked for in get_system_dir; the base returns "." whatever the value.
    enum SystemDir {
        SYSTEM_DIR_DESKTOP,
        SYSTEM_DIR_DCIM,
        SYSTEM_DIR_DOCUMENTS,
        SYSTEM_DIR_DOWNLOADS,
        SYSTEM_DIR_MOVIES,
        SYSTEM_DIR_MUSIC,
        SYSTEM_DIR_PICTURES,
        SYSTEM_DIR_RINGTONES,
    };

    // What the native extension loader hands to open_dynamic_library.
    struct ZYExtensionData {
        // Receives the path actually opened; may be null.
        String *r_resolved_path = nullptr;
    };

    // Broken-down calendar time returned by get_datetime; a default record reads year 0, month 1,
    // day 1, midnight, with no daylight saving.
    struct DateTimeRecord {
        int64_t year = 0;
        int32_t month = 1;
        uint8_t day = 1;
        int8_t weekday = 0;
        uint8_t hour = 0;
        uint8_t minute = 0;
        uint8_t second = 0;
        bool dst = false;
    };

    // Returned by get_time_zone_info; a bias of 60 means local time is one hour ahead of UTC.
    struct TimeZoneRecord {
        // Minutes that local time is ahead of UTC.
        int32_t bias = 0;
        String name;
    };

    // The base reads a few values owned by higher layers (project settings and
    // the engine's frame pacing). Those layers install their readers here when
    // they start; until then (all null) the answers are those of a project with no settings.
    struct HigherLayerHooks {
        // Text of a project setting; get_user_data_dir reads the project name and the custom
        // directory name through it.
        String (*get_setting_text)(const String &p_name);
        // Boolean project setting; get_user_data_dir uses a custom directory only when this
        // returns true.
        bool (*get_setting_bool)(const String &p_name);
        // Last step of has_feature, for features defined above this layer.
        bool (*has_custom_feature)(const String &p_name);
        // Answers get_resource_dir, which is empty while this is unset.
        String (*get_resource_path)();
        // Fixed per-frame pause in milliseconds, slept by add_frame_delay and counted by
        // get_frame_delay.
        uint32_t (*get_frame_delay_msec)();
        // Frame-rate cap read by _dynamic_frame_delay; zero or less means uncapped.
        int (*get_max_fps)();
    };
    // Static storage is zero-initialised, so every pointer starts null until a layer assigns it.
    static inline HigherLayerHooks hooks;

private:
    // Set by the constructor and cleared by the destructor of the registered object.
    static inline OS *singleton = nullptr;

    // UTF-8 decoding of the path given to set_cmdline; create_instance relaunches this path.
    String _execpath;
    List<String> _cmdline;
    List<String> _user_args;
    bool _low_processor_usage_mode = false;
    // Default sleep of 10000 usec, at most 100 frames per second, used by _dynamic_frame_delay in
    // low-processor mode or when the frame can't be drawn.
    int _low_processor_usage_mode_sleep_usec = 10000;
    bool _delta_smoothing_enabled = false;
    bool _verbose_stdout = false;
    bool _debug_stdout = false;
    int _exit_code = 0;
    bool _allow_hidpi = false;
    bool _allow_layered = false;
    // These gate print and print_rich (stdout) and printerr and print_error (stderr) before the
    // logger sees anything.
    bool _stdout_enabled = true;
    bool _stderr_enabled = true;
    // has_feature returns this value for "movie".
    bool _writing_movie = false;
    bool _embedded_in_editor = false;
    // Owned by this object: only _set_logger replaces and destroys it, and the destructor calls
    // that with nullptr.
    CompositeLogger *_logger = nullptr;
    bool _restart_on_exit = false;
    List<String> _restart_commandline;
    String _current_rendering_driver_name;
    String _current_rendering_method;
    bool _is_gles_over_gl = false;
    bool _use_benchmark = false;
    String _benchmark_file;
    // Consulted by has_feature after the platform's own check; null by default.
    bool (*_has_server_feature_callback)(const String &p_feature) = nullptr;
    bool _separate_thread_rendering = false;
    // Client behind setup_remote_filesystem.
    RemoteFilesystemClient default_rfs;

    // Sends formatted text down the logger chain unless that stream is off.
    void _logv(bool p_err, const char *p_format, va_list p_args);
    // The pause of the current frame: the low-processor sleep or the frame-rate cap.
    uint64_t _dynamic_frame_delay(bool p_can_draw) const;

public:
    // Installs a new logger chain, destroying the current one.
    void _set_logger(CompositeLogger *p_logger);

    // Pacing target of the frame loop, in microseconds.
    static inline uint64_t target_ticks = 0;

    // Null before the first OS is constructed and after the registered one is destroyed.
    static OS *get_singleton() { return singleton; }
    // The command-or-control modifier maps to Meta on this platform.
    static bool prefer_meta_over_ctrl() { return true; }

    // Ownership of the logger passes to the OS's composite.
    void add_logger(Logger *p_logger);

    // The format attribute counts the implicit this as argument 1. The format string is therefore
    // argument 2 and the variadic values start at 3, which lets the compiler check printf-style
    // calls.
    void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    // The caller has already turned rich-text tags into terminal escapes.
    void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                     const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type,
                     const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

    // Start-up flags.
    bool is_stdout_verbose() const { return _verbose_stdout; }
    void set_stdout_verbose(bool p_verbose) { _verbose_stdout = p_verbose; }
    bool is_stdout_debug_enabled() const { return _debug_stdout; }
    void set_stdout_debug_enabled(bool p_debug) { _debug_stdout = p_debug; }
    bool is_stdout_enabled() const { return _stdout_enabled; }
    void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
    bool is_stderr_enabled() const { return _stderr_enabled; }
    void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }
    bool is_hidpi_allowed() const { return _allow_hidpi; }
    void set_hidpi_allowed(bool p_allowed) { _allow_hidpi = p_allowed; }
    bool is_layered_allowed() const { return _allow_layered; }
    void set_layered_allowed(bool p_allowed) { _allow_layered = p_allowed; }
    bool is_writing_movie() const { return _writing_movie; }
    void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }
    bool is_embedded_in_editor() const { return _embedded_in_editor; }
    void set_embedded_in_editor(bool p_embedded) { _embedded_in_editor = p_embedded; }
    String get_current_rendering_driver_name() const { return _current_rendering_driver_name; }
    void set_current_rendering_driver_name(const String &p_name) { _current_rendering_driver_name = p_name; }
    String get_current_rendering_method() const { return _current_rendering_method; }
    void set_current_rendering_method(const String &p_name) { _current_rendering_method = p_name; }
    bool get_gles_over_gl() const { return _is_gles_over_gl; }
    void set_gles_over_gl(bool p_over_gl) { _is_gles_over_gl = p_over_gl; }
    bool is_separate_thread_rendering_enabled() const { return _separate_thread_rendering; }
    void set_separate_thread_rendering_enabled(bool p_enabled) { _separate_thread_rendering = p_enabled; }

    void set_delta_smoothing(bool p_enabled) { _delta_smoothing_enabled = p_enabled; }
    bool is_delta_smoothing_enabled() const { return _delta_smoothing_enabled; }

    // Integer division truncates, so 1999 usec reads as 1 msec.
    uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }
    String get_locale_language() const;
    // With p_allow_paths false every separator is replaced, so the result is a single path
    // component.
    String get_safe_dir_name(const String &p_dir_name, bool p_allow_paths = false) const;
    // Creates the user data directory when it is missing.
    void ensure_user_data_dir();
    // Removes the recovery-mode lock file from the user data directory.
    void remove_lock_file();

    // A plain function pointer; passing nullptr removes the check.
    void set_has_server_feature_callback(bool (*p_callback)(const String &p_feature)) {
        _has_server_feature_callback = p_callback;
    }
    // Not const, because the platform check it reaches is a non-const virtual.
    bool has_feature(const String &p_feature);

    // Copies the argument list; is_restart_on_exit_set and get_restart_on_exit_arguments read it
    // back.
    void set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments);
    bool is_restart_on_exit_set() const { return _restart_on_exit; }
    List<String> get_restart_on_exit_arguments() const { return _restart_commandline; }

    void set_use_benchmark(bool p_use) { _use_benchmark = p_use; }
    bool is_use_benchmark_set() const { return _use_benchmark; }
    void set_benchmark_file(const String &p_file) { _benchmark_file = p_file; }
    String get_benchmark_file() const { return _benchmark_file; }

    // The virtual interface, in the order platforms implement it.
    virtual void initialize() = 0;
    // Each platform class must supply the methods declared = 0; the others have base behaviour
    // that a platform may keep.
    virtual void initialize_joypads() = 0;
    virtual void set_main_loop(MainLoop *p_main_loop) = 0;
    virtual void delete_main_loop() = 0;
    virtual void finalize() = 0;
    virtual void finalize_core() = 0;
    // The base decodes p_execpath as UTF-8 and copies both argument lists, which
    // get_executable_path, get_cmdline_args and get_cmdline_user_args return.
    virtual void set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args);
    // has_feature asks this only after the identifier, "movie", the built-in list and "nothreads"
    // have not decided.
    virtual bool _check_internal_feature_support(const String &p_feature) = 0;
    virtual Vector<String> get_video_adapter_driver_info() const = 0;
    virtual bool prefers_integrated_gpu() const { return false; }
    virtual String get_stdin_string(int64_t p_buffer_size = 1024) = 0;
    virtual Vector<uint8_t> get_stdin_buffer(int64_t p_buffer_size = 1024) = 0;
    virtual StdHandleType get_stdin_type() const { return STD_HANDLE_UNKNOWN; }
    virtual StdHandleType get_stdout_type() const { return STD_HANDLE_UNKNOWN; }
    virtual StdHandleType get_stderr_type() const { return STD_HANDLE_UNKNOWN; }
    virtual Error get_entropy(uint8_t *r_buffer, int p_bytes) = 0;
    virtual String get_system_ca_certificates() { return String(); }
    // MIDI input goes through the platform's MIDI driver, when there is one.
    virtual Vector<String> get_connected_midi_inputs();
    virtual void open_midi_inputs();
    virtual void close_midi_inputs();
    // The image keeps its aspect ratio: it fills the window's height when the window is landscape
    // and its width otherwise.
    virtual Rect2 calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_image_size) const;
    // The base writes "title: text" and a newline to stderr, encoded as UTF-8.
    virtual void alert(const String &p_alert, const String &p_title = "ALERT!");
    // The base returns ERR_UNAVAILABLE without touching p_library_handle, so native libraries load
    // only on platforms that override this.
    virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle,
                                       ZYExtensionData *p_data = nullptr) {
        return ERR_UNAVAILABLE;
    }
    virtual Error close_dynamic_library(void *p_library_handle) { return ERR_UNAVAILABLE; }
    virtual Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name,
                                                    void *&p_symbol_handle, bool p_optional = false) {
        return ERR_UNAVAILABLE;
    }
    // The low-processor flag and its sleep feed _dynamic_frame_delay, so overriding them changes
    // frame pacing too.
    virtual void set_low_processor_usage_mode(bool p_enabled) { _low_processor_usage_mode = p_enabled; }
    virtual bool is_in_low_processor_usage_mode() const { return _low_processor_usage_mode; }
    virtual void set_low_processor_usage_mode_sleep_usec(int p_usec) { _low_processor_usage_mode_sleep_usec = p_usec; }
    virtual int get_low_processor_usage_mode_sleep_usec() const { return _low_processor_usage_mode_sleep_usec; }
    virtual Vector<String> get_system_fonts() const { return Vector<String>(); }
    virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100,
                                        bool p_italic = false) const {
        return String();
    }
    virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text,
                                                         const String &p_locale = String(),
                                                         const String &p_script = String(), int p_weight = 400,
                                                         int p_stretch = 100, bool p_italic = false) const {
        return Vector<String>();
    }
    virtual String get_executable_path() const { return _execpath; }
    // Arguments always travel as an argument vector; nothing is handed to a shell.
    virtual Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr,
                          int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr,
                          bool p_open_console = false) = 0;
    virtual Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking = true);
    virtual Error create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id = nullptr,
                                 bool p_open_console = false) = 0;
    // Relaunches the running executable with new arguments and no console, through create_process.
    virtual Error create_instance(const List<String> &p_arguments, int64_t *r_child_id = nullptr) {
        return create_process(get_executable_path(), p_arguments, r_child_id, false);
    }
    // Each path becomes one argument of the program.
    virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths) {
        return create_process(p_program_path, p_paths, nullptr, false);
    }
    virtual Error kill(const int64_t &p_pid) = 0;
    virtual int get_process_id() const { return -1; }
    virtual bool is_process_running(const int64_t &p_pid) const = 0;
    virtual int get_process_exit_code(const int64_t &p_pid) const = 0;
    virtual void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0) {}
    virtual Error shell_open(const String &p_uri) { return ERR_UNAVAILABLE; }
    virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true);
    virtual Error set_cwd(const String &p_cwd) { return ERR_CANT_OPEN; }
    virtual String get_cwd() const { return "."; }
    virtual bool has_environment(const String &p_var) const = 0;
    virtual String get_environment(const String &p_var) const = 0;
    virtual void set_environment(const String &p_var, const String &p_value) const = 0;
    virtual void unset_environment(const String &p_var) const = 0;
    virtual void load_shell_environment() const {}
    // get_identifier lowercases this, and the MIDI error messages quote it.
    virtual String get_name() const = 0;
    // has_feature compares against this first.
    virtual String get_identifier() const;
    // Brings the cache at r_path up to date from a remote file server; on success
    // r_path names the folder of the synchronised files.
    Error setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password,
                                  String &r_project_path);
    virtual String get_distribution_name() const = 0;
    virtual String get_version() const = 0;
    virtual String get_version_alias() const { return get_version(); }
    // Returned by value, so callers get their own list.
    virtual List<String> get_cmdline_args() const { return _cmdline; }
    virtual List<String> get_cmdline_user_args() const { return _user_args; }
    virtual List<String> get_cmdline_platform_args() const { return List<String>(); }
    virtual String get_model_name() const { return "GenericDevice"; }
    virtual MainLoop *get_main_loop() const = 0;
    virtual void yield() {}
    virtual DateTimeRecord get_datetime(bool p_utc = false) const = 0;
    virtual TimeZoneRecord get_time_zone_info() const = 0;
    virtual double get_unix_time() const { return 0.0; }
    // add_frame_delay sleeps through this; the uint32_t argument limits one call to about 4295
    // seconds.
    virtual void delay_usec(uint32_t p_usec) const = 0;
    // Sleeps the fixed delay, then sleeps the dynamic delay measured against target_ticks.
    virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events);
    // Reports the same total in microseconds, without sleeping or moving target_ticks.
    virtual uint64_t get_frame_delay(bool p_can_draw) const;
    // Clock behind frame pacing and get_ticks_msec.
    virtual uint64_t get_ticks_usec() const = 0;
    virtual bool is_userfs_persistent() const { return true; }
    // Conversions to and from a named multibyte encoding (an empty name means the
    // locale's). The base class converts nothing.
    virtual String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
        return String();
    }
    virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const {
        return Vector<uint8_t>();
    }
    virtual void disable_crash_handler() {}
    virtual bool is_disable_crash_handler() const { return false; }
    virtual void initialize_debugging() {}
    // Read from Memory::get_mem_usage and Memory::get_mem_max_usage.
    virtual uint64_t get_static_memory_usage() const;
    virtual uint64_t get_static_memory_peak_usage() const;
    // The base sets physical, free, available and stack all to -1.
    virtual Dictionary get_memory_info() const;
    // With the base "en", get_locale_language returns "en".
    virtual String get_locale() const { return "en"; }
    virtual int64_t get_embedded_pck_offset() const { return 0; }
    // First path component of the default user data folder.
    virtual String get_zyrel_dir_name() const { return "zyrel"; }
    virtual String get_data_path() const { return "."; }
    virtual String get_config_path() const { return "."; }
    virtual String get_cache_path() const { return "."; }
    virtual String get_temp_path() const { return "."; }
    virtual String get_bundle_resource_dir() const { return "."; }
    virtual String get_bundle_icon_path() const { return String(); }
    virtual String get_bundle_icon_name() const { return String(); }
    // Turns a folder name into a full user data path. The base returns "." for any name, so the
    // argument-free get_user_data_dir also returns "." unless this is overridden.
    virtual String get_user_data_dir(const String &p_user_dir) const { return "."; }
    virtual String get_user_data_dir() const;
    virtual String get_resource_dir() const;
    virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const { return "."; }
    virtual Error move_to_trash(const String &p_path) { return FAILED; }
    virtual int get_exit_code() const { return _exit_code; }
    virtual void set_exit_code(int p_code) { _exit_code = p_code; }
    // Also the default worker thread count; it can be 0 when the host can't report it.
    virtual int get_processor_count() const;
    virtual String get_processor_name() const { return String(); }
    virtual int get_default_worker_thread_count() const { return get_processor_count(); }
    virtual String get_unique_id() const { return String(); }
    virtual bool is_sandboxed() const { return false; }
    // The base grants every request.
    virtual bool request_permission(const String &p_name) { return true; }
    virtual bool request_permissions() { return true; }
    virtual Vector<String> get_granted_permissions() const { return Vector<String>(); }
    virtual void revoke_granted_permissions() {}
    virtual void benchmark_begin_measure(const String &p_context, const String &p_what) {}
    virtual void benchmark_end_measure(const String &p_context, const String &p_what) {}
    virtual void benchmark_dump() {}
    virtual int get_preferred_texture_format() const { return 0; }
    virtual void load_platform_extensions() {}

    // Registers the new object as the singleton and creates the logger chain.
    OS();
    // Copying is deleted because each object owns its logger chain and registers itself as the
    // singleton.
    OS(const OS &) = delete;
    OS &operator=(const OS &) = delete;
    virtual ~OS();
};
