/*
 * Declares the script-facing operating-system singleton, its enums, and the logger adapter it
 * keeps a pointer to. Calls from scripts arrive as methods on this class, and older signatures are
 * kept as separately declared compat variants. Core log messages travel the other way, through
 * LoggerBind to the script loggers in its list. The constructor publishes only the first instance.
 * The casts at the end let the three enums cross the Variant boundary as arguments and results.
 */
#pragma once

#include "core/bind/logger_bind.h"
#include "core/input/input_enums.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/keyboard.h"
#include "core/os/os.h"
#include "core/templates/hash_map.h"

class ScriptLanguage;

namespace CoreBind {

// The operating-system services for scripts: each method adapts its arguments,
// calls the core OS singleton and adapts the answer back.
class OS : public Object {
    ZYCLASS(OS, Object);

public:
    // Joins the core OS logger chain and hands every message and report to the
    // registered script loggers, in registration order.
    class LoggerBind : public ::Logger {
    public:
        // Held as references, so each listed logger stays alive while it is in the list even if
        // the script drops its own reference.
        LocalVector<Ref<CoreBind::Logger>> loggers;

        // The format attribute makes the compiler check calls against p_format as argument 2,
        // counting the implicit this as argument 1. No variadic position is given because the
        // values arrive as a va_list.
        void logv(const char *p_format, va_list p_list, bool p_err) override __attribute__((format(printf, 2, 0)));
        // Receives the full error context, including script backtraces, rather than a formatted
        // line, so script loggers can see where an error was raised.
        void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                       const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                       const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) override;
        // Removes the first occurrence, keeping the order of the others.
        void remove(const Ref<CoreBind::Logger> &p_logger);
    };

private:
    // It is mutable so that const methods such as has_feature can write to it. Keys are feature
    // names and values are booleans.
    mutable HashMap<String, bool> feature_cache;
    // Owned by the core OS logger chain once created.
    LoggerBind *logger_bind = nullptr;

    // Points to the first OS constructed, because the constructor never overwrites it while it is
    // non-null. get_singleton therefore returns that instance, or nullptr before any exists.
    static inline OS *singleton = nullptr;

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

    // Compat variants with older signatures: read_string_from_stdin without the buffer size, and
    // execute_with_pipe without the blocking flag.
    String _read_string_from_stdin_bind_compat_91201();
    Dictionary _execute_with_pipe_bind_compat_94434(const String &p_path, const Vector<String> &p_arguments);

public:
    // Scripts see these values as integers through the casts at the end, so inserting or
    // reordering entries changes the numbers existing scripts rely on.
    enum RenderingDriver {
        RENDERING_DRIVER_VULKAN,
        RENDERING_DRIVER_OPENGL3,
        RENDERING_DRIVER_D3D12,
        RENDERING_DRIVER_METAL,
    };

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

    // Describes what a standard stream is attached to, as returned by get_stdin_type,
    // get_stdout_type and get_stderr_type.
    enum StdHandleType {
        STD_HANDLE_INVALID,
        STD_HANDLE_CONSOLE,
        STD_HANDLE_FILE,
        STD_HANDLE_PIPE,
        STD_HANDLE_UNKNOWN,
    };

    // May return nullptr until the first instance is constructed.
    static OS *get_singleton() { return singleton; }

    Vector<uint8_t> get_entropy(int p_bytes);
    String get_system_ca_certificates();
    // Virtual, so a derived class may replace the MIDI handling.
    virtual Vector<String> get_connected_midi_inputs();
    virtual void open_midi_inputs();
    virtual void close_midi_inputs();
    void alert(const String &p_alert, const String &p_title = "Alert!");
    void crash(const String &p_message);

    void set_low_processor_usage_mode(bool p_enabled);
    bool is_in_low_processor_usage_mode() const;
    void set_low_processor_usage_mode_sleep_usec(int p_usec);
    int get_low_processor_usage_mode_sleep_usec() const;
    void set_delta_smoothing(bool p_enabled);
    bool is_delta_smoothing_enabled() const;

    int get_processor_count() const;
    String get_processor_name() const;
    Vector<String> get_system_fonts() const;
    // The defaults of weight 400, stretch 100 and no italic describe a regular face.
    // get_system_font_path_for_text takes the same three parameters in the same order, after its
    // locale and script.
    String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100,
                                bool p_italic = false) const;
    Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text,
                                                 const String &p_locale = String(), const String &p_script = String(),
                                                 int p_weight = 400, int p_stretch = 100, bool p_italic = false) const;
    String get_executable_path() const;
    // Both stdin readers default to a buffer size of 1024.
    String read_string_from_stdin(int64_t p_buffer_size = 1024);
    Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size = 1024);
    StdHandleType get_stdin_type() const;
    StdHandleType get_stdout_type() const;
    StdHandleType get_stderr_type() const;
    int execute(const String &p_path, const Vector<String> &p_arguments, Array r_output = Array(),
                bool p_read_stderr = false, bool p_open_console = false);
    // Returns a Dictionary rather than a code and blocks unless p_blocking is false. The compat
    // variant without p_blocking is declared above.
    Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking = true);
    int create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console = false);
    int create_instance(const Vector<String> &p_arguments);
    Error open_with_program(const String &p_program_path, const Vector<String> &p_paths);
    Error kill(int p_pid);
    Error shell_open(const String &p_uri);
    Error shell_show_in_file_manager(const String &p_path, bool p_open_folder = true);
    bool is_process_running(int p_pid) const;
    int get_process_exit_code(int p_pid) const;
    int get_process_id() const;

    bool has_environment(const String &p_var) const;
    String get_environment(const String &p_var) const;
    // Declared const even though it changes the process environment, so it can be called through a
    // const OS.
    void set_environment(const String &p_var, const String &p_value) const;
    void unset_environment(const String &p_var) const;

    String get_name() const;
    String get_distribution_name() const;
    String get_version() const;
    String get_version_alias() const;
    Vector<String> get_cmdline_args();
    Vector<String> get_cmdline_user_args();
    Vector<String> get_video_adapter_driver_info() const;

    // Requesting a restart without arguments stores an empty argument list.
    void set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments = Vector<String>());
    bool is_restart_on_exit_set() const;
    Vector<String> get_restart_on_exit_arguments() const;

    void delay_usec(int p_usec) const;
    void delay_msec(int p_msec) const;
    String get_locale() const;
    String get_locale_language() const;
    String get_model_name() const;
    bool is_userfs_persistent() const;
    bool is_stdout_verbose() const;
    bool is_debug_build() const;
    uint64_t get_static_memory_usage() const;
    uint64_t get_static_memory_peak_usage() const;
    Dictionary get_memory_info() const;
    Error move_to_trash(const String &p_path) const;
    String get_user_data_dir() const;
    String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const;
    String get_config_dir() const;
    String get_data_dir() const;
    String get_cache_dir() const;
    String get_temp_dir() const;
    String get_unique_id() const;

    String get_keycode_string(Key p_code) const;
    bool is_keycode_unicode(char32_t p_unicode) const;
    Key find_keycode_from_string(const String &p_code) const;

    void set_use_file_access_save_and_swap(bool p_enable);
    Error set_thread_name(const String &p_name);
    uint64_t get_thread_caller_id() const;
    uint64_t get_main_thread_id() const;

    bool has_feature(const String &p_feature) const;
    bool is_sandboxed() const;
    bool request_permission(const String &p_name);
    bool request_permissions();
    Vector<String> get_granted_permissions() const;
    void revoke_granted_permissions();

    void add_logger(const Ref<CoreBind::Logger> &p_logger);
    void remove_logger(const Ref<CoreBind::Logger> &p_logger);
    // Called for each script language just before it finishes.
    void remove_script_loggers(const ScriptLanguage *p_script);

    // Temporary instances (the class database makes one to read property defaults)
    // leave the published singleton in place.
    OS() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~OS() override;
};

} // namespace CoreBind

// Lets the three enums pass through Variant, so bound methods such as get_stdin_type and
// get_system_dir can return or take them directly.
VARIANT_ENUM_CAST(CoreBind::OS::RenderingDriver);
VARIANT_ENUM_CAST(CoreBind::OS::SystemDir);
VARIANT_ENUM_CAST(CoreBind::OS::StdHandleType);
