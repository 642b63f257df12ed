/*
 * Exposes the core operating-system singleton to scripts. Most methods fetch it through core_os()
 * on each call and forward to it, converting Vector arguments to the List the core side takes and
 * casting enums across by number. A few methods add logic of their own: has_feature keeps a
 * per-name answer cache, execute fills an optional output array, and the delay methods reject
 * negative input. Script loggers reach the core log chain through a single LoggerBind bridge.
 * add_logger creates and registers that bridge on first use, and the destructor empties it instead
 * of freeing it.
 */
#include "core/bind/os_bind.h"

#include "core/io/file_access.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

namespace os_bind_impl {

// Core OS calls take argument lists as List while scripts pass Vector. These two helpers copy
// element by element in order, so an empty input gives an empty output.
List<String> to_list(const Vector<String> &p_strings) {
    List<String> list;
    for (const String &s : p_strings) {
        list.push_back(s);
    }
    return list;
}

Vector<String> to_vector(const List<String> &p_list) {
    Vector<String> strings;
    for (const String &s : p_list) {
        strings.push_back(s);
    }
    return strings;
}

::OS *core_os() {
    // Looked up on every call rather than stored, so each binding reaches whatever core OS
    // singleton exists at that moment.
    return ::OS::get_singleton();
}

// Engine paths mean nothing to the system's opener; say so, then open anyway.
void warn_engine_path(const String &p_path, const char *p_action, const char *p_method) {
    // This is only a warning: the path is still passed on unchanged afterwards. The two prefixes
    // already differ at their first character, so at most one warning is printed per call.
    for (const char *protocol : {"res://", "user://"}) {
        if (p_path.begins_with(protocol)) {
            WARN_PRINT(vformat("Attempting to %s with the \"%s\" protocol. Use `ProjectSettings.globalize_path()` to "
                               "convert a Zyrel-specific path to a system path before opening it with `OS.%s()`.",
                               p_action, protocol, p_method));
        }
    }
}

} // namespace os_bind_impl

namespace CoreBind {

// The buffer is sized before the core call fills it. If the core reports failure, the result is an
// empty array rather than partly filled bytes.
Vector<uint8_t> OS::get_entropy(int p_bytes) {
    Vector<uint8_t> buf;
    buf.resize(p_bytes);
    const Error err = os_bind_impl::core_os()->get_entropy(buf.ptrw(), p_bytes);
    ERR_FAIL_COND_V(err != OK, PackedByteArray());
    return buf;
}

String OS::get_system_ca_certificates() {
    return os_bind_impl::core_os()->get_system_ca_certificates();
}

Vector<String> OS::get_connected_midi_inputs() {
    return os_bind_impl::core_os()->get_connected_midi_inputs();
}

void OS::open_midi_inputs() {
    os_bind_impl::core_os()->open_midi_inputs();
}

void OS::close_midi_inputs() {
    os_bind_impl::core_os()->close_midi_inputs();
}

void OS::alert(const String &p_alert, const String &p_title) {
    os_bind_impl::core_os()->alert(p_alert, p_title);
}

void OS::crash(const String &p_message) {
    // Ends the process at once with the message; nothing after this call runs.
    CRASH_NOW_MSG(p_message);
}

void OS::set_low_processor_usage_mode(bool p_enabled) {
    // The core OS holds this value and the matching getter reads it back from there; this class
    // keeps no copy, and the bound property below uses this pair.
    os_bind_impl::core_os()->set_low_processor_usage_mode(p_enabled);
}

bool OS::is_in_low_processor_usage_mode() const {
    return os_bind_impl::core_os()->is_in_low_processor_usage_mode();
}

void OS::set_low_processor_usage_mode_sleep_usec(int p_usec) {
    os_bind_impl::core_os()->set_low_processor_usage_mode_sleep_usec(p_usec);
}

int OS::get_low_processor_usage_mode_sleep_usec() const {
    return os_bind_impl::core_os()->get_low_processor_usage_mode_sleep_usec();
}

void OS::set_delta_smoothing(bool p_enabled) {
    os_bind_impl::core_os()->set_delta_smoothing(p_enabled);
}

bool OS::is_delta_smoothing_enabled() const {
    return os_bind_impl::core_os()->is_delta_smoothing_enabled();
}

int OS::get_processor_count() const {
    return os_bind_impl::core_os()->get_processor_count();
}

String OS::get_processor_name() const {
    return os_bind_impl::core_os()->get_processor_name();
}

Vector<String> OS::get_system_fonts() const {
    return os_bind_impl::core_os()->get_system_fonts();
}

String OS::get_system_font_path(const String &p_font_name, int p_weight, int p_stretch, bool p_italic) const {
    return os_bind_impl::core_os()->get_system_font_path(p_font_name, p_weight, p_stretch, p_italic);
}

Vector<String> OS::get_system_font_path_for_text(const String &p_font_name, const String &p_text,
                                                 const String &p_locale, const String &p_script, int p_weight,
                                                 int p_stretch, bool p_italic) const {
    return os_bind_impl::core_os()->get_system_font_path_for_text(p_font_name, p_text, p_locale, p_script, p_weight,
                                                                  p_stretch, p_italic);
}

String OS::get_executable_path() const {
    return os_bind_impl::core_os()->get_executable_path();
}

String OS::read_string_from_stdin(int64_t p_buffer_size) {
    // p_buffer_size is passed straight through to the core read; the binding below gives it a
    // default of 1024.
    return os_bind_impl::core_os()->get_stdin_string(p_buffer_size);
}

Vector<uint8_t> OS::read_buffer_from_stdin(int64_t p_buffer_size) {
    return os_bind_impl::core_os()->get_stdin_buffer(p_buffer_size);
}

String OS::_read_string_from_stdin_bind_compat_91201() {
    // Backs the older binding that has no size argument, using the same 1024 the current binding
    // takes as its default.
    return os_bind_impl::core_os()->get_stdin_string(1024);
}

OS::StdHandleType OS::get_stdin_type() const {
    // The cast keeps the number, so each StdHandleType value here must equal the core OS value for
    // the same handle kind.
    return StdHandleType(os_bind_impl::core_os()->get_stdin_type());
}

OS::StdHandleType OS::get_stdout_type() const {
    return StdHandleType(os_bind_impl::core_os()->get_stdout_type());
}

OS::StdHandleType OS::get_stderr_type() const {
    return StdHandleType(os_bind_impl::core_os()->get_stderr_type());
}

int OS::execute(const String &p_path, const Vector<String> &p_arguments, Array r_output, bool p_read_stderr,
                bool p_open_console) {
    // Arguments are converted once up front. pipe receives whatever output the core call captures,
    // and exitcode stays 0 unless the core call sets it.
    const List<String> args = os_bind_impl::to_list(p_arguments);
    String pipe;
    int exitcode = 0;
    const Error err =
        os_bind_impl::core_os()->execute(p_path, args, &pipe, &exitcode, p_read_stderr, nullptr, p_open_console);
    // The bound default for r_output is a sentinel array. Output is appended only when the caller
    // supplied an array of its own, so calls that omit it never write into the sentinel.
    if (!ClassDB::is_default_array_arg(r_output)) {
        r_output.push_back(pipe);
    }
    // A failed launch gives -1; otherwise the result is the child's exit code, e.g. 0 for a clean
    // exit or 2 when the child exits with code 2.
    return err != OK ? -1 : exitcode;
}

Dictionary OS::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
    return os_bind_impl::core_os()->execute_with_pipe(p_path, os_bind_impl::to_list(p_arguments), p_blocking);
}

Dictionary OS::_execute_with_pipe_bind_compat_94434(const String &p_path, const Vector<String> &p_arguments) {
    // Older signature without p_blocking; it passes true, matching the current binding's default.
    return execute_with_pipe(p_path, p_arguments, true);
}

int OS::create_process(const String &p_path, const Vector<String> &p_arguments, bool p_open_console) {
    int64_t pid = 0;
    const Error err =
        os_bind_impl::core_os()->create_process(p_path, os_bind_impl::to_list(p_arguments), &pid, p_open_console);
    // -1 signals that the core could not start the process; otherwise the result is the new
    // process id. create_instance below follows the same convention.
    return err != OK ? -1 : int(pid);
}

int OS::create_instance(const Vector<String> &p_arguments) {
    int64_t pid = 0;
    const Error err = os_bind_impl::core_os()->create_instance(os_bind_impl::to_list(p_arguments), &pid);
    return err != OK ? -1 : int(pid);
}

Error OS::open_with_program(const String &p_program_path, const Vector<String> &p_paths) {
    return os_bind_impl::core_os()->open_with_program(p_program_path, os_bind_impl::to_list(p_paths));
}

Error OS::kill(int p_pid) {
    return os_bind_impl::core_os()->kill(p_pid);
}

Error OS::shell_open(const String &p_uri) {
    // The warning does not stop the call; the URI reaches the core opener unchanged.
    os_bind_impl::warn_engine_path(p_uri, "open an URL", "shell_open");
    return os_bind_impl::core_os()->shell_open(p_uri);
}

Error OS::shell_show_in_file_manager(const String &p_path, bool p_open_folder) {
    os_bind_impl::warn_engine_path(p_path, "explore file path", "shell_show_in_file_manager");
    return os_bind_impl::core_os()->shell_show_in_file_manager(p_path, p_open_folder);
}

bool OS::is_process_running(int p_pid) const {
    return os_bind_impl::core_os()->is_process_running(p_pid);
}

int OS::get_process_exit_code(int p_pid) const {
    return os_bind_impl::core_os()->get_process_exit_code(p_pid);
}

int OS::get_process_id() const {
    return os_bind_impl::core_os()->get_process_id();
}

bool OS::has_environment(const String &p_var) const {
    return os_bind_impl::core_os()->has_environment(p_var);
}

String OS::get_environment(const String &p_var) const {
    return os_bind_impl::core_os()->get_environment(p_var);
}

void OS::set_environment(const String &p_var, const String &p_value) const {
    os_bind_impl::core_os()->set_environment(p_var, p_value);
}

void OS::unset_environment(const String &p_var) const {
    os_bind_impl::core_os()->unset_environment(p_var);
}

String OS::get_name() const {
    return os_bind_impl::core_os()->get_name();
}

String OS::get_distribution_name() const {
    return os_bind_impl::core_os()->get_distribution_name();
}

String OS::get_version() const {
    return os_bind_impl::core_os()->get_version();
}

String OS::get_version_alias() const {
    return os_bind_impl::core_os()->get_version_alias();
}

Vector<String> OS::get_cmdline_args() {
    // The core returns a List, which is copied into a Vector for scripts. The restart-argument
    // getter below does the same.
    return os_bind_impl::to_vector(os_bind_impl::core_os()->get_cmdline_args());
}

Vector<String> OS::get_cmdline_user_args() {
    return os_bind_impl::to_vector(os_bind_impl::core_os()->get_cmdline_user_args());
}

Vector<String> OS::get_video_adapter_driver_info() const {
    return os_bind_impl::core_os()->get_video_adapter_driver_info();
}

void OS::set_restart_on_exit(bool p_restart, const Vector<String> &p_restart_arguments) {
    os_bind_impl::core_os()->set_restart_on_exit(p_restart, os_bind_impl::to_list(p_restart_arguments));
}

bool OS::is_restart_on_exit_set() const {
    return os_bind_impl::core_os()->is_restart_on_exit_set();
}

Vector<String> OS::get_restart_on_exit_arguments() const {
    return os_bind_impl::to_vector(os_bind_impl::core_os()->get_restart_on_exit_arguments());
}

void OS::delay_usec(int p_usec) const {
    // Negative delays print an error and return without sleeping; zero is allowed and passed on.
    ERR_FAIL_COND_MSG(p_usec < 0,
                      vformat("Can't sleep for %d microseconds. The delay provided must be greater than or equal to 0 "
                              "microseconds.",
                              p_usec));
    os_bind_impl::core_os()->delay_usec(uint32_t(p_usec));
}

void OS::delay_msec(int p_msec) const {
    ERR_FAIL_COND_MSG(p_msec < 0,
                      vformat("Can't sleep for %d milliseconds. The delay provided must be greater than or equal to 0 "
                              "milliseconds.",
                              p_msec));
    // Converted to microseconds for the single core delay call, e.g. 250 ms becomes 250000 us.
    os_bind_impl::core_os()->delay_usec(uint32_t(p_msec) * 1000u);
}

String OS::get_locale() const {
    return os_bind_impl::core_os()->get_locale();
}

String OS::get_locale_language() const {
    return os_bind_impl::core_os()->get_locale_language();
}

String OS::get_model_name() const {
    return os_bind_impl::core_os()->get_model_name();
}

bool OS::is_userfs_persistent() const {
    return os_bind_impl::core_os()->is_userfs_persistent();
}

bool OS::is_stdout_verbose() const {
    return os_bind_impl::core_os()->is_stdout_verbose();
}

bool OS::is_debug_build() const {
    // Fixed when the program is built; this program has no debug features.
    return false;
}

uint64_t OS::get_static_memory_usage() const {
    return os_bind_impl::core_os()->get_static_memory_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
    return os_bind_impl::core_os()->get_static_memory_peak_usage();
}

Dictionary OS::get_memory_info() const {
    return os_bind_impl::core_os()->get_memory_info();
}

Error OS::move_to_trash(const String &p_path) const {
    return os_bind_impl::core_os()->move_to_trash(p_path);
}

String OS::get_user_data_dir() const {
    return os_bind_impl::core_os()->get_user_data_dir();
}

String OS::get_system_dir(SystemDir p_dir, bool p_shared_storage) const {
    // The directory enum is cast by number, so the values bound below must match the core
    // SystemDir values one by one.
    return os_bind_impl::core_os()->get_system_dir(::OS::SystemDir(p_dir), p_shared_storage);
}

String OS::get_config_dir() const {
    // Binding names end in _dir while the core getters end in _path; the config, data, cache and
    // temp directories map one to one.
    return os_bind_impl::core_os()->get_config_path();
}

String OS::get_data_dir() const {
    return os_bind_impl::core_os()->get_data_path();
}

String OS::get_cache_dir() const {
    return os_bind_impl::core_os()->get_cache_path();
}

String OS::get_temp_dir() const {
    return os_bind_impl::core_os()->get_temp_path();
}

String OS::get_unique_id() const {
    return os_bind_impl::core_os()->get_unique_id();
}

String OS::get_keycode_string(Key p_code) const {
    return keycode_get_string(p_code);
}

bool OS::is_keycode_unicode(char32_t p_unicode) const {
    // The character code is reinterpreted as a Key value, so this tests whether that number counts
    // as a Unicode key code.
    return keycode_has_unicode(Key(p_unicode));
}

Key OS::find_keycode_from_string(const String &p_code) const {
    return find_keycode(p_code);
}

void OS::set_use_file_access_save_and_swap(bool p_enable) {
    // Writes a static FileAccess setting, so the change is process-wide rather than tied to this
    // object or the calling script.
    FileAccess::backup_save = p_enable;
}

Error OS::set_thread_name(const String &p_name) {
    return ::Thread::set_name(p_name);
}

uint64_t OS::get_thread_caller_id() const {
    return ::Thread::get_caller_id();
}

uint64_t OS::get_main_thread_id() const {
    // A constant, so every thread gets the same id here, unlike get_thread_caller_id.
    return ::Thread::MAIN_ID;
}

bool OS::has_feature(const String &p_feature) const {
    // Answers are cached per feature name. The first query for a name asks the core OS and stores
    // the result. Every later query for the same name returns the stored value without asking
    // again, so a core answer that changes afterwards is not seen.
    if (const bool *cached = feature_cache.getptr(p_feature)) {
        return *cached;
    }
    const bool answer = os_bind_impl::core_os()->has_feature(p_feature);
    feature_cache.insert(p_feature, answer);
    return answer;
}

bool OS::is_sandboxed() const {
    return os_bind_impl::core_os()->is_sandboxed();
}

bool OS::request_permission(const String &p_name) {
    return os_bind_impl::core_os()->request_permission(p_name);
}

bool OS::request_permissions() {
    return os_bind_impl::core_os()->request_permissions();
}

Vector<String> OS::get_granted_permissions() const {
    return os_bind_impl::core_os()->get_granted_permissions();
}

void OS::revoke_granted_permissions() {
    os_bind_impl::core_os()->revoke_granted_permissions();
}

void OS::_bind_methods() {
    // Registers each script-visible method. DEFVAL arguments supply defaults for trailing
    // parameters. For example, get_system_font_path can be called with just a font name, taking
    // 400, 100 and false for weight, stretch and italic.
    ClassDB::bind_method("get_entropy", &OS::get_entropy);
    ClassDB::bind_method("get_system_ca_certificates", &OS::get_system_ca_certificates);
    ClassDB::bind_method("get_connected_midi_inputs", &OS::get_connected_midi_inputs);
    ClassDB::bind_method("open_midi_inputs", &OS::open_midi_inputs);
    ClassDB::bind_method("close_midi_inputs", &OS::close_midi_inputs);
    ClassDB::bind_method("alert", &OS::alert, DEFVAL(String("Alert!")));
    ClassDB::bind_method("crash", &OS::crash);
    ClassDB::bind_method("set_low_processor_usage_mode", &OS::set_low_processor_usage_mode);
    ClassDB::bind_method("is_in_low_processor_usage_mode", &OS::is_in_low_processor_usage_mode);
    ClassDB::bind_method("set_low_processor_usage_mode_sleep_usec", &OS::set_low_processor_usage_mode_sleep_usec);
    ClassDB::bind_method("get_low_processor_usage_mode_sleep_usec", &OS::get_low_processor_usage_mode_sleep_usec);
    ClassDB::bind_method("set_delta_smoothing", &OS::set_delta_smoothing);
    ClassDB::bind_method("is_delta_smoothing_enabled", &OS::is_delta_smoothing_enabled);
    ClassDB::bind_method("get_processor_count", &OS::get_processor_count);
    ClassDB::bind_method("get_processor_name", &OS::get_processor_name);
    ClassDB::bind_method("get_system_fonts", &OS::get_system_fonts);
    ClassDB::bind_method("get_system_font_path", &OS::get_system_font_path, DEFVAL(400), DEFVAL(100), DEFVAL(false));
    ClassDB::bind_method("get_system_font_path_for_text", &OS::get_system_font_path_for_text, DEFVAL(String()),
                         DEFVAL(String()), DEFVAL(400), DEFVAL(100), DEFVAL(false));
    ClassDB::bind_method("get_executable_path", &OS::get_executable_path);
    ClassDB::bind_method("read_string_from_stdin", &OS::read_string_from_stdin, DEFVAL(int64_t(1024)));
    ClassDB::bind_method("read_buffer_from_stdin", &OS::read_buffer_from_stdin, DEFVAL(int64_t(1024)));
    ClassDB::bind_method("get_stdin_type", &OS::get_stdin_type);
    ClassDB::bind_method("get_stdout_type", &OS::get_stdout_type);
    ClassDB::bind_method("get_stderr_type", &OS::get_stderr_type);
    // The default for r_output is the sentinel that execute tests with is_default_array_arg.
    ClassDB::bind_method("execute", &OS::execute, DEFVAL(ClassDB::get_default_array_arg()), DEFVAL(false),
                         DEFVAL(false));
    ClassDB::bind_method("execute_with_pipe", &OS::execute_with_pipe, DEFVAL(true));
    ClassDB::bind_method("create_process", &OS::create_process, DEFVAL(false));
    ClassDB::bind_method("create_instance", &OS::create_instance);
    ClassDB::bind_method("open_with_program", &OS::open_with_program);
    ClassDB::bind_method("kill", &OS::kill);
    ClassDB::bind_method("shell_open", &OS::shell_open);
    ClassDB::bind_method("shell_show_in_file_manager", &OS::shell_show_in_file_manager, DEFVAL(true));
    ClassDB::bind_method("is_process_running", &OS::is_process_running);
    ClassDB::bind_method("get_process_exit_code", &OS::get_process_exit_code);
    ClassDB::bind_method("get_process_id", &OS::get_process_id);
    ClassDB::bind_method("has_environment", &OS::has_environment);
    ClassDB::bind_method("get_environment", &OS::get_environment);
    ClassDB::bind_method("set_environment", &OS::set_environment);
    ClassDB::bind_method("unset_environment", &OS::unset_environment);
    ClassDB::bind_method("get_name", &OS::get_name);
    ClassDB::bind_method("get_distribution_name", &OS::get_distribution_name);
    ClassDB::bind_method("get_version", &OS::get_version);
    ClassDB::bind_method("get_version_alias", &OS::get_version_alias);
    ClassDB::bind_method("get_cmdline_args", &OS::get_cmdline_args);
    ClassDB::bind_method("get_cmdline_user_args", &OS::get_cmdline_user_args);
    ClassDB::bind_method("get_video_adapter_driver_info", &OS::get_video_adapter_driver_info);
    ClassDB::bind_method("set_restart_on_exit", &OS::set_restart_on_exit, DEFVAL(Vector<String>()));
    ClassDB::bind_method("is_restart_on_exit_set", &OS::is_restart_on_exit_set);
    ClassDB::bind_method("get_restart_on_exit_arguments", &OS::get_restart_on_exit_arguments);
    ClassDB::bind_method("delay_usec", &OS::delay_usec);
    ClassDB::bind_method("delay_msec", &OS::delay_msec);
    ClassDB::bind_method("get_locale", &OS::get_locale);
    ClassDB::bind_method("get_locale_language", &OS::get_locale_language);
    ClassDB::bind_method("get_model_name", &OS::get_model_name);
    ClassDB::bind_method("is_userfs_persistent", &OS::is_userfs_persistent);
    ClassDB::bind_method("is_stdout_verbose", &OS::is_stdout_verbose);
    ClassDB::bind_method("is_debug_build", &OS::is_debug_build);
    ClassDB::bind_method("get_static_memory_usage", &OS::get_static_memory_usage);
    ClassDB::bind_method("get_static_memory_peak_usage", &OS::get_static_memory_peak_usage);
    ClassDB::bind_method("get_memory_info", &OS::get_memory_info);
    ClassDB::bind_method("move_to_trash", &OS::move_to_trash);
    ClassDB::bind_method("get_user_data_dir", &OS::get_user_data_dir);
    ClassDB::bind_method("get_system_dir", &OS::get_system_dir, DEFVAL(true));
    ClassDB::bind_method("get_config_dir", &OS::get_config_dir);
    ClassDB::bind_method("get_data_dir", &OS::get_data_dir);
    ClassDB::bind_method("get_cache_dir", &OS::get_cache_dir);
    ClassDB::bind_method("get_temp_dir", &OS::get_temp_dir);
    ClassDB::bind_method("get_unique_id", &OS::get_unique_id);
    ClassDB::bind_method("get_keycode_string", &OS::get_keycode_string);
    ClassDB::bind_method("is_keycode_unicode", &OS::is_keycode_unicode);
    ClassDB::bind_method("find_keycode_from_string", &OS::find_keycode_from_string);
    ClassDB::bind_method("set_use_file_access_save_and_swap", &OS::set_use_file_access_save_and_swap);
    ClassDB::bind_method("set_thread_name", &OS::set_thread_name);
    ClassDB::bind_method("get_thread_caller_id", &OS::get_thread_caller_id);
    ClassDB::bind_method("get_main_thread_id", &OS::get_main_thread_id);
    ClassDB::bind_method("has_feature", &OS::has_feature);
    ClassDB::bind_method("is_sandboxed", &OS::is_sandboxed);
    ClassDB::bind_method("request_permission", &OS::request_permission);
    ClassDB::bind_method("request_permissions", &OS::request_permissions);
    ClassDB::bind_method("get_granted_permissions", &OS::get_granted_permissions);
    ClassDB::bind_method("revoke_granted_permissions", &OS::revoke_granted_permissions);
    ClassDB::bind_method("add_logger", &OS::add_logger);
    ClassDB::bind_method("remove_logger", &OS::remove_logger);

    // Three script properties pair setters and getters already bound above. Defaults are recorded
    // only for the two low-processor properties.
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "low_processor_usage_mode"), "set_low_processor_usage_mode",
                 "is_in_low_processor_usage_mode");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "low_processor_usage_mode_sleep_usec"),
                 "set_low_processor_usage_mode_sleep_usec", "get_low_processor_usage_mode_sleep_usec");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "delta_smoothing"), "set_delta_smoothing", "is_delta_smoothing_enabled");
    ADD_PROPERTY_DEFAULT("low_processor_usage_mode", false);
    ADD_PROPERTY_DEFAULT("low_processor_usage_mode_sleep_usec", 6900);

    BIND_ENUM_CONSTANT(RENDERING_DRIVER_VULKAN);
    BIND_ENUM_CONSTANT(RENDERING_DRIVER_OPENGL3);
    BIND_ENUM_CONSTANT(RENDERING_DRIVER_D3D12);
    BIND_ENUM_CONSTANT(RENDERING_DRIVER_METAL);

    // SystemDir and StdHandleType values are cast by number in their getters, so the numbers seen
    // by scripts must match the core enums.
    BIND_ENUM_CONSTANT(SYSTEM_DIR_DESKTOP);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_DCIM);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_DOCUMENTS);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_DOWNLOADS);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_MOVIES);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_MUSIC);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_PICTURES);
    BIND_ENUM_CONSTANT(SYSTEM_DIR_RINGTONES);

    BIND_ENUM_CONSTANT(STD_HANDLE_INVALID);
    BIND_ENUM_CONSTANT(STD_HANDLE_CONSOLE);
    BIND_ENUM_CONSTANT(STD_HANDLE_FILE);
    BIND_ENUM_CONSTANT(STD_HANDLE_PIPE);
    BIND_ENUM_CONSTANT(STD_HANDLE_UNKNOWN);
}

void OS::_bind_compatibility_methods() {
    // Registers older signatures so calls bound against them still resolve. Two map onto the
    // current methods, and two onto the adapters above that fill in the dropped arguments.
    ClassDB::bind_compatibility_method("read_string_from_stdin", &OS::read_string_from_stdin);
    ClassDB::bind_compatibility_method("read_buffer_from_stdin", &OS::read_buffer_from_stdin);
    ClassDB::bind_compatibility_method("read_string_from_stdin", &OS::_read_string_from_stdin_bind_compat_91201);
    ClassDB::bind_compatibility_method("execute_with_pipe", &OS::_execute_with_pipe_bind_compat_94434);
}

// --- Script loggers -------------------------------------------------------------------------------------------

void OS::LoggerBind::logv(const char *p_format, va_list p_list, bool p_err) {
    // should_log decides from p_err whether this message is wanted at all; rejected messages are
    // never formatted.
    if (!should_log(p_err)) {
        return;
    }
    // Formatted on the stack; only a longer text takes a heap buffer.
    constexpr int static_buf_size = 1024;
    char static_buf[static_buf_size] = {'\0'};
    char *buf = static_buf;
    va_list list_copy;
    // The first vsnprintf consumes p_list, so a second formatting pass needs this untouched copy.
    va_copy(list_copy, p_list);
    // vsnprintf returns the full length even when it cuts the text off, so len >= 1024 means the
    // stack buffer was too small. For example, a 1500-byte message is formatted again into a heap
    // buffer of 1501 bytes.
    const int len = vsnprintf(buf, static_buf_size, p_format, p_list);
    if (len >= static_buf_size) {
        buf = static_cast<char *>(Memory::alloc_static(size_t(len) + 1));
        vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
    }
    va_end(list_copy);

    // A negative len from a formatting error becomes empty text instead of a negative length.
    const String text = String::utf8(buf, len > 0 ? len : 0);
    // The same String goes to every script logger in the order they were added.
    for (const Ref<CoreBind::Logger> &logger : loggers) {
        logger->log_message(text, p_err);
    }
    // Frees only when the heap buffer was allocated, using the same test that chose it.
    if (len >= static_buf_size) {
        Memory::free_static(buf);
    }
}

void OS::LoggerBind::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                               const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                               const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    // Errors pass through the same filter as messages flagged as errors.
    if (!should_log(true)) {
        return;
    }
    Array backtraces;
    // One typed array of ScriptBacktrace objects is built and shared by all loggers;
    // Logger::log_error duplicates it for each script call.
    backtraces.set_typed(Variant::OBJECT, "ScriptBacktrace", Variant());
    backtraces.resize(p_script_backtraces.size());
    for (int i = 0; i < p_script_backtraces.size(); i++) {
        backtraces[i] = p_script_backtraces[i];
    }
    for (const Ref<CoreBind::Logger> &logger : loggers) {
        // The cast relies on the core ErrorType and CoreBind::Logger::ErrorType having the same
        // numeric values.
        logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify,
                          CoreBind::Logger::ErrorType(p_type), backtraces);
    }
}

void OS::LoggerBind::remove(const Ref<CoreBind::Logger> &p_logger) {
    // find returns -1 for a logger not in the list, so removing an unknown logger does nothing.
    const int64_t at = loggers.find(p_logger);
    if (at >= 0) {
        loggers.remove_at(uint32_t(at));
    }
}

void OS::add_logger(const Ref<CoreBind::Logger> &p_logger) {
    // A null logger is rejected before the bridge exists, so a failed first call registers nothing
    // with the core.
    ERR_FAIL_COND(p_logger.is_null());
    // The bridge is created and handed to the core OS only once; later calls reuse it, even after
    // its list has been emptied.
    if (!logger_bind) {
        logger_bind = memnew(LoggerBind);
        os_bind_impl::core_os()->add_logger(logger_bind);
    }
    // Adding the same logger twice is refused with an error, so each logger receives each message
    // once.
    ERR_FAIL_COND_MSG(logger_bind->loggers.find(p_logger) != -1, "Could not add logger, as it has already been added.");
    logger_bind->loggers.push_back(p_logger);
}

void OS::remove_logger(const Ref<CoreBind::Logger> &p_logger) {
    ERR_FAIL_COND(p_logger.is_null());
    // Fails with an error both when no logger was ever added and when this one is not in the list.
    // The bridge stays registered with the core even when its list becomes empty.
    ERR_FAIL_COND_MSG(!logger_bind || logger_bind->loggers.find(p_logger) == -1,
                      "Could not remove logger, as it hasn't been added.");
    logger_bind->remove(p_logger);
}

void OS::remove_script_loggers(const ScriptLanguage *p_script) {
    if (!logger_bind || logger_bind->loggers.is_empty()) {
        return;
    }
    // Matches are gathered first and removed afterwards, since removing from loggers while
    // iterating it would shift later entries under the loop.
    LocalVector<Ref<CoreBind::Logger>> to_remove;
    for (const Ref<CoreBind::Logger> &logger : logger_bind->loggers) {
        ScriptInstance *instance = logger->get_script_instance();
        // Only loggers whose script instance belongs to the given language are removed; loggers
        // without a script instance are kept.
        if (instance && instance->get_language() == p_script) {
            to_remove.push_back(logger);
        }
    }
    for (const Ref<CoreBind::Logger> &logger : to_remove) {
        logger_bind->remove(logger);
    }
}

OS::~OS() {
    if (singleton == this) {
        singleton = nullptr;
    }
    // The bridge stays in the core chain and forwards to nobody from now on.
    if (logger_bind) {
        // Clearing drops this object's references to the script loggers.
        logger_bind->loggers.clear();
    }
}

} // namespace CoreBind
