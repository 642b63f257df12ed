/*
 * Implements the platform-independent part of the OS layer. Printing goes through one
 * CompositeLogger, which the constructor creates with a StdLogger and which later loggers join,
 * and the stdout and stderr flags gate it. Feature queries run a fixed chain from built-in names
 * to platform, server and higher-layer checks. User data paths are built from project settings
 * read through the hooks and cleaned by get_safe_dir_name. Frame pacing combines a fixed delay
 * with a dynamic one tracked against the shared target_ticks, and MIDI calls forward to the MIDI
 * driver singleton when one exists.
 */
#include "core/os/os.h"

#include "core/io/dir_access.h"
#include "core/os/memory.h"
#include "core/os/midi_driver.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <cstdarg>
#include <cstdio>
#include <thread>

namespace os_base_impl {

// Drops leading and trailing characters whose code is at or below a space, which covers blanks,
// tabs, newlines and other control characters; a string made only of such characters comes back
// empty.
String strip_edges(const String &p_text) {
    int begin = 0;
    int end = p_text.length();
    while (begin < end && p_text[begin] <= ' ') {
        begin++;
    }
    while (end > begin && p_text[end - 1] <= ' ') {
        end--;
    }
    return p_text.substr(begin, end - begin);
}

} // namespace os_base_impl

// Takes ownership of p_logger and destroys the previous chain first; passing nullptr, as the
// destructor does, just destroys the current one.
void OS::_set_logger(CompositeLogger *p_logger) {
    if (_logger) {
        memdelete(_logger);
    }
    _logger = p_logger;
}

// When no chain exists (after _set_logger(nullptr)), a new composite is built around p_logger;
// otherwise p_logger joins the existing chain.
void OS::add_logger(Logger *p_logger) {
    if (!_logger) {
        Vector<Logger *> loggers;
        loggers.push_back(p_logger);
        _logger = memnew(CompositeLogger(loggers));
    } else {
        _logger->add_logger(p_logger);
    }
}

void OS::_logv(bool p_err, const char *p_format, va_list p_args) {
    // p_err picks which flag gates the message, so disabling stdout silences print and print_rich
    // but not printerr.
    if (!(p_err ? _stderr_enabled : _stdout_enabled) || !_logger) {
        return;
    }
    _logger->logv(p_format, p_args, p_err);
}

void OS::print(const char *p_format, ...) {
    va_list argp;
    va_start(argp, p_format);
    _logv(false, p_format, argp);
    va_end(argp);
}

void OS::print_rich(const char *p_format, ...) {
    va_list argp;
    va_start(argp, p_format);
    _logv(false, p_format, argp);
    va_end(argp);
}

void OS::printerr(const char *p_format, ...) {
    va_list argp;
    va_start(argp, p_format);
    _logv(true, p_format, argp);
    va_end(argp);
}

// Only the stderr flag gates this, so messages of every ErrorType stop when stderr output is
// disabled or no chain is installed.
void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                     const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type,
                     const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    if (!_stderr_enabled || !_logger) {
        return;
    }
    _logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

// Keeps at most the first three characters and drops underscores: "en_US" gives "en" and "fil_PH"
// gives "fil".
String OS::get_locale_language() const {
    const String locale = get_locale();
    String language;
    for (int i = 0; i < locale.length() && i < 3; i++) {
        if (locale[i] != '_') {
            language += locale[i];
        }
    }
    return language;
}

// Without paths, "my:game/.." becomes "my-game/.." after the fixed list, then "my-game-.." after
// the slash, then "my-game-" once trailing dots are cut. With paths allowed, "a\..\b" becomes
// "a/../b" and then "a/-/b".
String OS::get_safe_dir_name(const String &p_dir_name, bool p_allow_paths) const {
    // Replaced in this order; paths keep their separators but never climb.
    static const char *const forbidden_always[] = {":", "*", "?", "\"", "<", ">", "|"};
    String safe = p_dir_name;
    Vector<String> forbidden;
    for (const char *piece : forbidden_always) {
        forbidden.push_back(piece);
    }
    if (p_allow_paths) {
        forbidden.push_back("..");
        safe = safe.replace("\\", "/");
        safe = safe.replace("//", "/");
        safe = os_base_impl::strip_edges(safe);
    } else {
        forbidden.push_back("/");
        forbidden.push_back("\\");
        safe = os_base_impl::strip_edges(safe);
        // Checked before any replacement, since trailing-dot removal would otherwise turn "." and
        // ".." into an empty name; only an exact match after stripping is renamed.
        if (safe == ".") {
            safe = "dot";
        } else if (safe == "..") {
            safe = "twodots";
        }
    }
    for (const String &piece : forbidden) {
        safe = safe.replace(piece, "-");
    }
    // Trailing dots are cut after all replacements, so "save." returns "save", and "..." without
    // paths returns an empty string.
    int end = safe.length();
    while (end > 0 && safe[end - 1] == '.') {
        end--;
    }
    return safe.substr(0, end);
}

// Checks run in a fixed order and the first match decides: the lowercased platform name, then
// "movie" (true only while writing a movie), then the built-in list, then "nothreads" (always
// false), then the platform's own check, the server callback and finally the higher-layer hook.
bool OS::has_feature(const String &p_feature) {
    if (p_feature == get_identifier()) {
        return true;
    }
    if (p_feature == "movie") {
        return _writing_movie;
    }
    static const char *const always_on[] = {"template",  "template_release", "release", "single", "64",
                                            "universal", "x86_64",           "x86",     "threads"};
    for (const char *feature : always_on) {
        if (p_feature == feature) {
            return true;
        }
    }
    if (p_feature == "nothreads") {
        return false;
    }
    if (_check_internal_feature_support(p_feature)) {
        return true;
    }
    // Both callbacks are optional, and a null pointer counts as no match.
    if (_has_server_feature_callback && _has_server_feature_callback(p_feature)) {
        return true;
    }
    return hooks.has_custom_feature && hooks.has_custom_feature(p_feature);
}

void OS::set_restart_on_exit(bool p_restart, const List<String> &p_restart_arguments) {
    _restart_on_exit = p_restart;
    _restart_commandline = p_restart_arguments;
}

void OS::set_cmdline(const char *p_execpath, const List<String> &p_args, const List<String> &p_user_args) {
    _execpath = String::utf8(p_execpath);
    _cmdline = p_args;
    _user_args = p_user_args;
}

// Fits the image to the window's shorter side and centres it along the longer one. For a 1920x1080
// window and an 800x600 image: width = 800*1080/600 = 1440 and x = (1920-1440)/2 = 240, giving
// (240, 0, 1440, 1080). An image relatively wider than the window gets a negative x and spills
// equally past both edges.
Rect2 OS::calculate_boot_screen_rect(const Vector2 &p_window_size, const Vector2 &p_image_size) const {
    if (p_window_size.x > p_window_size.y) {
        const float height = p_window_size.y;
        const float width = p_image_size.x * p_window_size.y / p_image_size.y;
        return Rect2((p_window_size.x - width) * 0.5f, 0, width, height);
    }
    // Portrait and square windows take the full width and centre the image vertically instead.
    const float width = p_window_size.x;
    const float height = p_image_size.y * p_window_size.x / p_image_size.x;
    return Rect2(0, (p_window_size.y - height) * 0.5f, width, height);
}

void OS::alert(const String &p_alert, const String &p_title) {
    fprintf(stderr, "%s: %s\n", p_title.utf8().get_data(), p_alert.utf8().get_data());
}

Vector<String> OS::get_connected_midi_inputs() {
    Vector<String> list;
    if (!MIDIDriver::get_singleton()) {
        ERR_FAIL_V_MSG(list, "MIDI input isn't supported on " + get_name() + ".");
    }
    return MIDIDriver::get_singleton()->get_connected_inputs();
}

void OS::open_midi_inputs() {
    if (MIDIDriver::get_singleton()) {
        MIDIDriver::get_singleton()->open();
    } else {
        ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
    }
}

void OS::close_midi_inputs() {
    if (MIDIDriver::get_singleton()) {
        MIDIDriver::get_singleton()->close();
    } else {
        ERR_PRINT("MIDI input isn't supported on " + get_name() + ".");
    }
}

Dictionary OS::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
    return Dictionary();
}

Error OS::setup_remote_filesystem(const String &p_server_host, int p_port, const String &p_password,
                                  String &r_project_path) {
    return default_rfs.synchronize_with_server(p_server_host, p_port, p_password, r_project_path);
}

String OS::get_identifier() const {
    return (get_name()).to_lower();
}

void OS::ensure_user_data_dir() {
    const String dd = get_user_data_dir();
    if (DirAccess::exists(dd)) {
        return;
    }
    Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    const Error err = da->make_dir_recursive(dd);
    ERR_FAIL_COND_MSG(err != OK, vformat("Error attempting to create data dir: %s.", dd));
}

void OS::remove_lock_file() {
    DirAccess::remove_absolute((get_user_data_dir()).path_join(".recovery_mode_lock"));
}

Error OS::shell_show_in_file_manager(String p_path, bool p_open_folder) {
    if (p_path.begins_with("file://")) {
        p_path = p_path.substr(7);
    }
    if (!DirAccess::dir_exists_absolute(p_path)) {
        p_path = p_path.get_base_dir();
    }
    return shell_open("file://" + p_path);
}

// Returns the larger of two values: the low-processor sleep, used when that mode is on or the
// frame can't be drawn, and the frame-rate period. With a cap of 60 fps the period is 1000000/60 =
// 16666 usec, which beats the default 10000 usec sleep.
uint64_t OS::_dynamic_frame_delay(bool p_can_draw) const {
    uint64_t dynamic_delay = 0;
    if (is_in_low_processor_usage_mode() || !p_can_draw) {
        dynamic_delay = get_low_processor_usage_mode_sleep_usec();
    }
    // A missing hook, or a cap of zero or less, means no frame-rate limit.
    const int max_fps = hooks.get_max_fps ? hooks.get_max_fps() : 0;
    if (max_fps > 0) {
        const uint64_t fps_delay = 1000000 / uint64_t(max_fps);
        dynamic_delay = fps_delay > dynamic_delay ? fps_delay : dynamic_delay;
    }
    return dynamic_delay;
}

uint64_t OS::get_frame_delay(bool p_can_draw) const {
    // The fixed delay hook is in milliseconds, so it is scaled to microseconds before the dynamic
    // part is added.
    const uint64_t frame_delay = hooks.get_frame_delay_msec ? uint64_t(hooks.get_frame_delay_msec()) * 1000 : 0;
    return frame_delay + _dynamic_frame_delay(p_can_draw);
}

void OS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
    const uint32_t frame_delay = hooks.get_frame_delay_msec ? hooks.get_frame_delay_msec() : 0;
    // The fixed delay is a plain sleep and does not move target_ticks.
    if (frame_delay) {
        delay_usec(frame_delay * 1000);
    }
    const uint64_t dynamic_delay = _dynamic_frame_delay(p_can_draw);
    if (dynamic_delay == 0) {
        return;
    }
    // Sleep against an absolute target so that a late frame shortens the next sleep.
    target_ticks += dynamic_delay;
    // With a 16666 usec period, a target of 1000000 becomes 1016666, and if now is 1010000 the
    // sleep is 6666 usec. On the first frame target_ticks starts at 0, so nothing sleeps and the
    // clamp below pulls the target up to now minus one period.
    uint64_t now = get_ticks_usec();
    if (now < target_ticks) {
        delay_usec(uint32_t(target_ticks - now));
    }
    // Keep the target within one period of the clock, so a stall cannot cause a burst.
    now = get_ticks_usec();
    // After a long stall the target is raised to now minus one period (now - 16666 in the
    // example), so the frames that follow make up at most one period of lost time rather than the
    // whole stall; a target beyond now plus one period is pulled back too.
    const uint64_t lower = now > dynamic_delay ? now - dynamic_delay : 0;
    target_ticks = target_ticks > lower ? target_ticks : lower;
    target_ticks = target_ticks < now + dynamic_delay ? target_ticks : now + dynamic_delay;
}

uint64_t OS::get_static_memory_usage() const {
    return Memory::get_mem_usage();
}

uint64_t OS::get_static_memory_peak_usage() const {
    return Memory::get_mem_max_usage();
}

Dictionary OS::get_memory_info() const {
    Dictionary info;
    info["physical"] = -1;
    info["free"] = -1;
    info["available"] = -1;
    info["stack"] = -1;
    return info;
}

// With the hooks unset the name is empty, so the result is
// get_user_data_dir("zyrel/app_userdata/[unnamed project]") under the base get_zyrel_dir_name. A
// project named "My:Game" with a custom directory enabled but left blank uses "My-Game". The
// custom-directory setting is ignored while the project name is empty.
String OS::get_user_data_dir() const {
    const String name = hooks.get_setting_text ? hooks.get_setting_text("application/config/name") : String();
    const String appname = get_safe_dir_name(name);
    const bool use_custom = hooks.get_setting_bool && hooks.get_setting_bool("application/config/use_custom_user_dir");
    if (!appname.is_empty() && use_custom) {
        // The custom name keeps its path separators, so it may name nested folders; if it is empty
        // after cleaning, the project name is used instead.
        String custom = get_safe_dir_name(hooks.get_setting_text("application/config/custom_user_dir_name"), true);
        if (custom.is_empty()) {
            custom = appname;
        }
        return get_user_data_dir(custom);
    }
    const String project = appname.is_empty() ? String("[unnamed project]") : appname;
    return get_user_data_dir(((get_zyrel_dir_name()).path_join("app_userdata")).path_join(project));
}

String OS::get_resource_dir() const {
    return hooks.get_resource_path ? hooks.get_resource_path() : String();
}

// std::thread::hardware_concurrency returns 0 when the count can't be determined, and that 0 is
// passed through.
int OS::get_processor_count() const {
    return int(std::thread::hardware_concurrency());
}

// Registers itself as the singleton and starts the chain with a StdLogger, so print has a
// destination as soon as the object exists.
OS::OS() {
    singleton = this;

    Vector<Logger *> loggers;
    loggers.push_back(memnew(StdLogger));
    _set_logger(memnew(CompositeLogger(loggers)));
}

// Clears the singleton only if it still points here, which leaves a newer OS object registered.
OS::~OS() {
    _set_logger(nullptr);
    if (singleton == this) {
        singleton = nullptr;
    }
}
