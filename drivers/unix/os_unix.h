/*
 * Declares the POSIX OS layer. Child processes are tracked in a heap-held table keyed by process
 * id and guarded by its own mutex. The clock lives in two static fields shared by every instance.
 * initialize_core has to run before the clock or the process queries are used, and finalize_core
 * undoes it.
 */
#pragma once

#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/templates/hash_map_fwd.h"

// The POSIX layer of the OS singleton: clock, standard input, entropy, time and
// time zone, text conversion through iconv, dynamic libraries, environment,
// working directory and child processes. The platform class derives from it and
// supplies the main loop and its own feature names.
class OS_Unix : public OS {
public:
    // The defaults describe a child that has been started and has not yet reported an exit:
    // running is true and the exit code is -1.
    struct ProcessRecord {
        bool running = true;
        int exit_code = -1;
    };

private:
    // Starts null and is set up by initialize_core, so process queries made before start-up have
    // no table to consult.
    HashMap<int64_t, ProcessRecord> *process_table = nullptr;
    // Mutable so that const queries such as is_process_running and get_process_exit_code can still
    // lock it.
    mutable Mutex process_table_mutex;

    // Microseconds per clock tick and the reading at initialize_core.
    static inline double clock_scale = 0.0;
    // Being static inline, one copy is shared by the class and both read zero until
    // initialize_core fills them.
    static inline uint64_t clock_start = 0;

    void _record_child(int64_t p_pid);
    // Polls a child without blocking; the caller holds process_table_mutex.
    bool _check_pid_is_running(int64_t p_pid, int *r_status) const;
    Error _execute_captured(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode,
                            bool p_read_stderr, Mutex *p_pipe_mutex);

public:
    // Sets up the clock and the process table before anything else runs.
    virtual void initialize_core();
    // Returns OK whatever driver index it is given; a derived platform that has audio overrides
    // it.
    virtual Error unix_initialize_audio(int p_audio_driver) { return OK; }

    void finalize_core() override;
    // An empty vector: this layer knows of no video adapters.
    Vector<String> get_video_adapter_driver_info() const override { return Vector<String>(); }
    String get_stdin_string(int64_t p_buffer_size = 1024) override;
    Vector<uint8_t> get_stdin_buffer(int64_t p_buffer_size = 1024) override;
    StdHandleType get_stdin_type() const override;
    StdHandleType get_stdout_type() const override;
    StdHandleType get_stderr_type() const override;
    Error get_entropy(uint8_t *r_buffer, int p_bytes) override;
    Error open_dynamic_library(const String &p_path, void *&p_library_handle,
                               ZYExtensionData *p_data = nullptr) override;
    Error close_dynamic_library(void *p_library_handle) override;
    Error get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle,
                                            bool p_optional = false) override;
    String get_executable_path() const override;
    Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe = nullptr,
                  int *r_exitcode = nullptr, bool read_stderr = false, Mutex *p_pipe_mutex = nullptr,
                  bool p_open_console = false) override;
    Dictionary execute_with_pipe(const String &p_path, const List<String> &p_arguments,
                                 bool p_blocking = true) override;
    Error create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id = nullptr,
                         bool p_open_console = false) override;
    Error kill(const int64_t &p_pid) override;
    int get_process_id() const override;
    bool is_process_running(const int64_t &p_pid) const override;
    int get_process_exit_code(const int64_t &p_pid) const override;
    Error set_cwd(const String &p_cwd) override;
    String get_cwd() const override;
    bool has_environment(const String &p_var) const override;
    String get_environment(const String &p_var) const override;
    void set_environment(const String &p_var, const String &p_value) const override;
    void unset_environment(const String &p_var) const override;
    // A fixed name; derived platforms override these three to report their own name, distribution
    // and version, the last two being empty here.
    String get_name() const override { return "Unix"; }
    String get_distribution_name() const override { return String(); }
    String get_version() const override { return String(); }
    DateTimeRecord get_datetime(bool p_utc = false) const override;
    TimeZoneRecord get_time_zone_info() const override;
    double get_unix_time() const override;
    void delay_usec(uint32_t p_usec) const override;
    uint64_t get_ticks_usec() const override;
    String multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const override;
    Vector<uint8_t> string_to_multibyte(const String &p_encoding, const String &p_string) const override;
    Dictionary get_memory_info() const override;
    String get_locale() const override;
    // A fixed path, whatever the environment says.
    String get_temp_path() const override { return "/tmp"; }
    // Declaring this overload hides the base class overloads of the same name, hence the
    // using-declaration right after it.
    String get_user_data_dir(const String &p_user_dir) const override;
    using OS::get_user_data_dir;

    OS_Unix();
    ~OS_Unix() override;
};
