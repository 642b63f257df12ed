#pragma once

#include "core/io/logger.h"
#include "core/templates/vector.h"

#include <cstdarg>
#include <cstdint>

class ScriptBacktrace;
class String;
template <typename T>
class Ref;

// The operating-system layer: exactly one object of a platform class derived
// from this exists for the life of the process. All printing and error output
// goes through its logger chain.
class OS {
    static inline OS *singleton = nullptr;

    bool _verbose_stdout = false;
    bool _debug_stdout = false;
    bool _stdout_enabled = true;
    bool _stderr_enabled = true;
    CompositeLogger *_logger = nullptr;
    // Reference point of the tick counters.
    uint64_t _ticks_start_usec = 0;

    // Sends formatted text down the logger chain unless that stream is off.
    void _logv(bool p_err, const char *p_format, va_list p_args);

public:
    // Installs a new logger chain, destroying the current one.
    void _set_logger(CompositeLogger *p_logger);

    // Pacing target of the frame loop, in microseconds.
    static inline uint64_t target_ticks = 0;

    static OS *get_singleton() { return singleton; }

    // Ownership of the logger passes to the OS's composite.
    void add_logger(Logger *p_logger);

    void print(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    // The caller has already turned rich-text tags into terminal escapes.
    void print_rich(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    void printerr(const char *p_format, ...) __attribute__((format(printf, 2, 3)));
    void print_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                     const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type,
                     const Vector<Ref<ScriptBacktrace>> &p_script_backtraces);

    bool is_stdout_verbose() const { return _verbose_stdout; }
    void set_stdout_verbose(bool p_verbose) { _verbose_stdout = p_verbose; }
    bool is_stdout_debug_enabled() const { return _debug_stdout; }
    void set_stdout_debug_enabled(bool p_debug) { _debug_stdout = p_debug; }
    bool is_stdout_enabled() const { return _stdout_enabled; }
    void set_stdout_enabled(bool p_enabled) { _stdout_enabled = p_enabled; }
    bool is_stderr_enabled() const { return _stderr_enabled; }
    void set_stderr_enabled(bool p_enabled) { _stderr_enabled = p_enabled; }

    // Text in a named multibyte encoding (an empty name means the locale's); empty when it cannot be converted.
    // The base class converts nothing.
    virtual Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const;

    // The per-user data directory of the project as a host path; empty when there is none.
    virtual String get_user_data_dir() const;
    // The system's folder for temporary files.
    virtual String get_temp_path() const;
    // Offset of a pack section embedded in the executable; 0 when there is none.
    virtual uint64_t get_embedded_pck_offset() const { return 0; }

    // Monotonic microseconds since this object was created (CLOCK_MONOTONIC).
    virtual uint64_t get_ticks_usec() const;
    uint64_t get_ticks_msec() const { return get_ticks_usec() / 1000; }

    OS();
    OS(const OS &) = delete;
    OS &operator=(const OS &) = delete;
    virtual ~OS();
};
