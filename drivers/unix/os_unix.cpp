/*
 * Implements the operating-system layer on Unix: start-up registration of the Unix file,
 * directory, socket and IP back ends, standard-stream queries, entropy, dynamic libraries through
 * dlopen, child processes through fork and execvp, the environment, clocks, iconv text conversion
 * and memory figures. Children started by create_process and execute_with_pipe are entered in
 * process_table, a heap map created in initialize_core and freed in finalize_core. Inserts and
 * lookups take process_table_mutex, and an exit code stays readable after its child has been
 * reaped. initialize_core also sets clock_scale and clock_start, which get_ticks_usec depends on,
 * so it has to run before ticks are read.
 */
#include "drivers/unix/os_unix.h"

#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "drivers/unix/file_access_unix_pipe.h"
#include "drivers/unix/ip_unix.h"
#include "drivers/unix/net_socket_unix.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/thread.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "drivers/unix/unix_terminal_logger.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace os_unix_impl {

// Tries UTF-8 first, and if that fails reads the same bytes as Latin-1, where every byte maps to
// one character, so some text always comes back; a p_len of -1 means the input ends at its null
// byte.
String decode_utf8_or_latin1(const char *p_text, int p_len = -1) {
    String text;
    if (text.append_utf8(p_text, p_len) != OK) {
        // Cleared before the Latin-1 pass so the result holds one decoding only.
        text = String();
        const size_t len = p_len < 0 ? strlen(p_text) : size_t(p_len);
        text.append_latin1(Span<char>(p_text, len));
    }
    return text;
}

// A null stream or one without a descriptor is invalid; a terminal is tested before fstat because
// otherwise it would fall through to unknown, and regular files count as files.
OS::StdHandleType handle_type_of(FILE *p_stream) {
    const int fd = p_stream ? fileno(p_stream) : -1;
    if (fd < 0) {
        return OS::STD_HANDLE_INVALID;
    }
    if (isatty(fd)) {
        return OS::STD_HANDLE_CONSOLE;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        return OS::STD_HANDLE_UNKNOWN;
    }
    if (S_ISFIFO(info.st_mode)) {
        return OS::STD_HANDLE_PIPE;
    }
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return OS::STD_HANDLE_FILE;
    }
    return OS::STD_HANDLE_UNKNOWN;
}

// Seconds are scaled to nanoseconds and added to the fraction; for example 2 s and 500 ns give
// 2000000500.
uint64_t monotonic_nsec() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000 + uint64_t(ts.tv_nsec);
}

// The converted bytes, or an error code from iconv. The input is consumed whole; the
// output grows by the rate seen so far whenever it runs out of room.
int convert_with_iconv(iconv_t p_ctx, const char *p_in, size_t p_in_size, Vector<char> &r_out) {
    // The output starts as large as the input, and at least one byte, so iconv has room to write
    // even for empty input.
    r_out.resize(p_in_size > 0 ? int64_t(p_in_size) : 1);
    char *in_ptr = const_cast<char *>(p_in);
    size_t in_left = p_in_size;
    size_t written = 0;
    while (true) {
        char *out_ptr = r_out.ptrw() + written;
        size_t out_left = size_t(r_out.size()) - written;
        const size_t rc = iconv(p_ctx, &in_ptr, &in_left, &out_ptr, &out_left);
        // iconv moves out_ptr and lowers out_left itself, so the count written is recomputed from
        // what is left of the whole buffer.
        written = size_t(r_out.size()) - out_left;
        if (rc != size_t(-1)) {
            break;
        }
        // E2BIG only means the output is full; any other errno, such as an invalid or incomplete
        // sequence, ends the conversion and is returned.
        if (errno != E2BIG) {
            return errno;
        }
        const size_t consumed = p_in_size - in_left;
        // Nothing consumed yet means one character is longer than the whole buffer: double it.
        const size_t rate = consumed > 0 ? size_t(r_out.size()) / consumed : 2;
        const size_t growth = consumed > 0 ? in_left * (rate > 0 ? rate : 1) : size_t(r_out.size());
        // The floor of 4 bytes keeps the buffer growing even if the computed growth comes out as
        // zero.
        r_out.resize(int64_t(size_t(r_out.size()) + (growth > 0 ? growth : 4)));
    }
    // The output is trimmed to the bytes actually produced, so extra room from growth is not
    // returned.
    r_out.resize(int64_t(written));
    return 0;
}

// Argument vector of a child: the path then each argument, all UTF-8, null-terminated.
struct ChildArguments {
    Vector<CharString> storage;
    Vector<char *> argv;

    // It is built before fork so that the child does not have to allocate; argv points into
    // storage, so it is valid only while this object lives.
    ChildArguments(const String &p_path, const List<String> &p_arguments) {
        storage.push_back(p_path.utf8());
        for (const String &argument : p_arguments) {
            storage.push_back(argument.utf8());
        }
        // Pointers are collected in a second pass, after storage has stopped growing.
        for (int i = 0; i < storage.size(); i++) {
            argv.push_back(const_cast<char *>(storage[i].get_data()));
        }
        // execvp finds the end of the vector by this null pointer.
        argv.push_back(nullptr);
    }
};

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void exec_child(const ChildArguments &p_args) {
    // execvp searches PATH when the path has no slash, and it returns only on failure.
    execvp(p_args.argv[0], p_args.argv.ptr());
    static const char prefix[] = "Could not create child process: ";
    // Only raw write is used, and its result is ignored, because nothing more can be done in a
    // child whose exec failed.
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof(prefix) - 1);
    ignored = write(STDERR_FILENO, p_args.argv[0], strlen(p_args.argv[0]));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    // Because the child dies by signal, the parent's exit_status_of sees no normal exit and
    // returns the raw wait status; _exit runs no atexit handlers and does not flush stdio buffers
    // copied from the parent.
    raise(SIGKILL);
    _exit(127);
}

// Runs in the forked child. dup2 clears close-on-exec on the copy and the original
// closes at exec; an end that already has the standard number only loses the flag.
void become_std_stream(int p_fd, int p_std_fd) {
    if (p_fd == p_std_fd) {
        fcntl(p_fd, F_SETFD, 0);
    } else {
        dup2(p_fd, p_std_fd);
    }
}

// Retries when a signal interrupts the wait. It returns the pid once the child has ended, 0 under
// WNOHANG while it is still running, or -1 on failure.
pid_t wait_for(pid_t p_pid, int *r_status, int p_options) {
    pid_t result;
    do {
        result = waitpid(p_pid, r_status, p_options);
    } while (result < 0 && errno == EINTR);
    return result;
}

// A normal exit yields its code from 0 to 255; a child ended by a signal yields the raw wait
// status unchanged, not a signal number.
int exit_status_of(int p_status) {
    return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : p_status;
}

// setenv and unsetenv reject an empty name or one containing '=', so checking here lets the caller
// report that case with its own message.
bool is_valid_environment_name(const String &p_var) {
    if (p_var.is_empty()) {
        return false;
    }
    for (int i = 0; i < p_var.length(); i++) {
        if (p_var[i] == '=') {
            return false;
        }
    }
    return true;
}

} // namespace os_unix_impl

// --- Core start-up and shutdown --------------------------------------------------------------------------

void OS_Unix::initialize_core() {
    // Threads are set up before anything else; after that, each file and directory access kind
    // gets a Unix implementation, and pipes get their own file class.
    init_thread_posix();
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_RESOURCES);
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_USERDATA);
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
    FileAccess::make_default<FileAccessUnixPipe>(FileAccess::ACCESS_PIPE);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_RESOURCES);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_USERDATA);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
    NetSocketUnix::make_default();
    IPUnix::make_default();
    // The map is created only if absent, so a second call does not leak the first map.
    if (!process_table) {
        process_table = memnew((HashMap<int64_t, ProcessRecord>));
    }
    // The monotonic clock counts nanoseconds.
    clock_scale = 0.001;
    // clock_scale turns nanoseconds into microseconds, so a clock reading of 5000000000 ns gives a
    // clock_start of 5000000 µs, and get_ticks_usec counts from that point.
    clock_start = uint64_t(double(os_unix_impl::monotonic_nsec()) * clock_scale);
}

// The pointer is reset to null, so the destructor's second call does nothing. After this,
// _record_child stores nothing and every pid counts as unrecorded.
void OS_Unix::finalize_core() {
    if (process_table) {
        memdelete(process_table);
        process_table = nullptr;
    }
}

// --- Standard streams, entropy -----------------------------------------------------------------------------

String OS_Unix::get_stdin_string(int64_t p_buffer_size) {
    // fgets stops at a newline or after p_buffer_size - 1 bytes, so a longer line arrives over
    // several calls; end of input or a read error gives an empty string.
    ERR_FAIL_COND_V(p_buffer_size <= 0, String());
    Vector<char> buffer;
    buffer.resize(p_buffer_size);
    if (!fgets(buffer.ptrw(), int(p_buffer_size), stdin)) {
        return String();
    }
    String line = String::utf8(buffer.ptr());
    // Turn "\r\n" into "\n", then drop the line breaks at the end.
    String unified;
    // A lone '\r' not followed by '\n' is kept.
    for (int i = 0; i < line.length(); i++) {
        if (line[i] == '\r' && i + 1 < line.length() && line[i + 1] == '\n') {
            continue;
        }
        unified += line[i];
    }
    // Example: "ab\r\n" becomes "ab\n" and then "ab"; every newline at the end is dropped, not
    // just one.
    int end = unified.length();
    while (end > 0 && unified[end - 1] == '\n') {
        end--;
    }
    String result;
    for (int i = 0; i < end; i++) {
        result += unified[i];
    }
    return result;
}

Vector<uint8_t> OS_Unix::get_stdin_buffer(int64_t p_buffer_size) {
    ERR_FAIL_COND_V(p_buffer_size <= 0, Vector<uint8_t>());
    Vector<uint8_t> buffer;
    buffer.resize(p_buffer_size);
    // fread can return fewer bytes at end of input or on error, so the buffer is shrunk to what
    // was read and may come back empty.
    const size_t read = fread(buffer.ptrw(), 1, size_t(p_buffer_size), stdin);
    buffer.resize(int64_t(read));
    return buffer;
}

OS::StdHandleType OS_Unix::get_stdin_type() const {
    return os_unix_impl::handle_type_of(stdin);
}

OS::StdHandleType OS_Unix::get_stdout_type() const {
    return os_unix_impl::handle_type_of(stdout);
}

OS::StdHandleType OS_Unix::get_stderr_type() const {
    return os_unix_impl::handle_type_of(stderr);
}

Error OS_Unix::get_entropy(uint8_t *r_buffer, int p_bytes) {
    // getentropy() hands out at most 256 bytes per call.
    int64_t ofs = 0;
    while (ofs < p_bytes) {
        // Example: 600 bytes are filled as chunks of 256, 256 and 88. A p_bytes of zero or less
        // writes nothing and returns OK.
        const int chunk = p_bytes - ofs < 256 ? int(p_bytes - ofs) : 256;
        // On failure, FAILED is returned, while the chunks already filled stay in r_buffer.
        ERR_FAIL_COND_V(getentropy(r_buffer + ofs, chunk), FAILED);
        ofs += chunk;
    }
    return OK;
}

// --- Dynamic libraries ---------------------------------------------------------------------------------------

Error OS_Unix::open_dynamic_library(const String &p_path, void *&p_library_handle, ZYExtensionData *p_data) {
    // stat follows symbolic links, so a link counts as existing only if its target does.
    auto exists = [](const String &p_file) {
        struct stat info;
        return stat(p_file.utf8().get_data(), &info) == 0;
    };

    String path = p_path;
    if (exists(path) && !path.is_empty() && path[0] != '/') {
        // Taken as relative to the working directory, not searched for by the loader.
        path = "./" + path;
    }
    // The fallbacks use only the file name. For example, "addons/x.so" next to an executable in
    // /opt/app/bin is tried as /opt/app/bin/x.so and then as /opt/app/bin/../lib/x.so.
    if (!exists(path)) {
        path = ((get_executable_path()).get_base_dir()).path_join(p_path.get_file());
    }
    if (!exists(path)) {
        path = ((get_executable_path()).get_base_dir()).path_join("../lib/" + p_path.get_file());
    }
    ERR_FAIL_COND_V(!exists(path), ERR_FILE_NOT_FOUND);

    // RTLD_NOW resolves every symbol at load time, so a missing symbol fails here and not at its
    // first call.
    p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
    ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN,
                        vformat("Can't open dynamic library: %s. Error: %s.", p_path, String::utf8(dlerror())));
    // The caller receives the candidate path that was actually loaded, which can differ from
    // p_path.
    if (p_data && p_data->r_resolved_path) {
        *p_data->r_resolved_path = path;
    }
    return OK;
}

Error OS_Unix::close_dynamic_library(void *p_library_handle) {
    return dlclose(p_library_handle) == 0 ? OK : FAILED;
}

Error OS_Unix::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle,
                                                 bool p_optional) {
    // The pending error is cleared first: a symbol's value may legitimately be null, so only
    // dlerror after the call tells whether dlsym failed.
    dlerror();
    p_symbol_handle = dlsym(p_library_handle, p_name.utf8().get_data());
    const char *error = dlerror();
    if (!error) {
        return OK;
    }
    // An optional symbol fails without printing; both cases return ERR_CANT_RESOLVE.
    ERR_FAIL_COND_V_MSG(!p_optional, ERR_CANT_RESOLVE,
                        "Can't resolve symbol " + p_name + ". Error: " + String::utf8(error) + ".");
    return ERR_CANT_RESOLVE;
}

String OS_Unix::get_executable_path() const {
    char buffer[4096];
    // readlink does not null-terminate and returns the byte count. A count that fills the whole
    // buffer may be a truncated path, so it is treated as failure.
    const ssize_t len = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (len <= 0 || len >= ssize_t(sizeof(buffer))) {
        WARN_PRINT("Couldn't get executable path from /proc/self/exe, using argv[0]");
        return OS::get_executable_path();
    }
    return String::utf8(buffer, int(len));
}

// --- Processes ---------------------------------------------------------------------------------------------

void OS_Unix::_record_child(int64_t p_pid) {
    // Each child gets a fresh record, marked as running, which _check_pid_is_running later fills
    // with the exit code; if finalize_core has already run, nothing is recorded.
    MutexLock lock(process_table_mutex);
    if (process_table) {
        process_table->insert(p_pid, ProcessRecord());
    }
}

// Without r_pipe, the call blocks until the child ends. The child is reaped here and is not
// entered in process_table.
Error OS_Unix::execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode,
                       bool read_stderr, Mutex *p_pipe_mutex, bool p_open_console) {
    if (r_pipe) {
        return _execute_captured(p_path, p_arguments, r_pipe, r_exitcode, read_stderr, p_pipe_mutex);
    }
    const os_unix_impl::ChildArguments args(p_path, p_arguments);
    const pid_t pid = fork();
    ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
    if (pid == 0) {
        os_unix_impl::exec_child(args);
    }
    int status = 0;
    const pid_t waited = os_unix_impl::wait_for(pid, &status, 0);
    if (r_exitcode) {
        *r_exitcode = waited == pid ? os_unix_impl::exit_status_of(status) : 0;
    }
    return waited == pid ? OK : FAILED;
}

// The output is read through a pipe from a child started with an argument vector, never
// through a shell, so no argument can change what runs.
Error OS_Unix::_execute_captured(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode,
                                 bool p_read_stderr, Mutex *p_pipe_mutex) {
    const os_unix_impl::ChildArguments args(p_path, p_arguments);
    int out_pipe[2];
    ERR_FAIL_COND_V_MSG(pipe(out_pipe) != 0, ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");
    // When stderr is not captured, it is sent to /dev/null.
    const int null_fd = p_read_stderr ? -1 : open("/dev/null", O_WRONLY);
    const pid_t pid = fork();
    if (pid < 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (null_fd >= 0) {
            close(null_fd);
        }
        ERR_FAIL_V(ERR_CANT_FORK);
    }
    if (pid == 0) {
        // In the child, stdout, and stderr when requested, are moved onto the pipe's write end,
        // and the original descriptors are closed so that only the standard numbers refer to the
        // pipe.
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(p_read_stderr ? out_pipe[1] : null_fd, STDERR_FILENO);
        close(out_pipe[0]);
        close(out_pipe[1]);
        if (null_fd >= 0) {
            close(null_fd);
        }
        os_unix_impl::exec_child(args);
    }
    // The parent has to drop its copy of the write end, or fgets would never see end of input
    // while the parent itself still holds a writer.
    close(out_pipe[1]);
    if (null_fd >= 0) {
        close(null_fd);
    }

    // fdopen takes over the descriptor, and the later fclose closes it.
    FILE *f = fdopen(out_pipe[0], "r");
    if (!f) {
        close(out_pipe[0]);
        // The child is still reaped on this path, so it does not stay behind as a zombie.
        os_unix_impl::wait_for(pid, nullptr, 0);
        ERR_FAIL_V_MSG(ERR_CANT_OPEN, "Cannot create pipe from command: " + p_path + ".");
    }
    static constexpr int BUFFER_SIZE = 65535;
    Vector<char> buffer;
    buffer.resize(BUFFER_SIZE);
    // fgets delivers at most one line of up to 65534 bytes per call, and each piece is decoded
    // separately.
    while (fgets(buffer.ptrw(), BUFFER_SIZE, f)) {
        const String piece = os_unix_impl::decode_utf8_or_latin1(buffer.ptr());
        // The lock is held only around each append, so another thread sharing p_pipe_mutex can
        // read r_pipe while output is still arriving.
        if (p_pipe_mutex) {
            p_pipe_mutex->lock();
        }
        (*r_pipe) += piece;
        if (p_pipe_mutex) {
            p_pipe_mutex->unlock();
        }
    }
    fclose(f);

    int status = 0;
    const pid_t waited = os_unix_impl::wait_for(pid, &status, 0);
    if (r_exitcode) {
        *r_exitcode = waited == pid ? os_unix_impl::exit_status_of(status) : 0;
    }
    // OK is returned even when the wait fails; in that case the exit code reads as 0.
    return OK;
}

// The child's three standard streams become pipes. They are made close-on-exec so
// that a child started at the same time from another thread does not inherit them
// (an inherited write end would keep this child's input from ever ending).
Dictionary OS_Unix::execute_with_pipe(const String &p_path, const List<String> &p_arguments, bool p_blocking) {
    Dictionary ret;
    int pipe_in[2] = {-1, -1};
    int pipe_out[2] = {-1, -1};
    int pipe_err[2] = {-1, -1};
    if (pipe2(pipe_in, O_CLOEXEC) != 0) {
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"pipe(pipe_in) != 0\" is true. Returning: ret");
        return ret;
    }
    const os_unix_impl::ChildArguments args(p_path, p_arguments);
    pid_t pid = -1;
    // The output and error pipes are made only if the ones before them succeeded, and fork runs
    // only if all three exist; the -1 starting values let the cleanup loop below skip ends that
    // were never opened.
    if (pipe2(pipe_out, O_CLOEXEC) == 0 && pipe2(pipe_err, O_CLOEXEC) == 0) {
        pid = fork();
    }
    if (pid < 0) {
        for (int end : {pipe_in[0], pipe_in[1], pipe_out[0], pipe_out[1], pipe_err[0], pipe_err[1]}) {
            if (end >= 0) {
                close(end);
            }
        }
        ERR_FAIL_V(ret);
    }
    if (pid == 0) {
        // A new session detaches the child from the controlling terminal, so terminal signals sent
        // to the caller's process group do not reach it.
        setsid();
        os_unix_impl::become_std_stream(pipe_in[0], STDIN_FILENO);
        os_unix_impl::become_std_stream(pipe_out[1], STDOUT_FILENO);
        os_unix_impl::become_std_stream(pipe_err[1], STDERR_FILENO);
        os_unix_impl::exec_child(args);
    }
    // The parent closes the child's ends, so it sees end of output once the child exits, and the
    // child sees end of input once pipe_in[1] is closed.
    close(pipe_in[0]);
    close(pipe_out[1]);
    close(pipe_err[1]);

    Ref<FileAccessUnixPipe> main_pipe;
    main_pipe.instantiate();
    // stdio reads the child's stdout and writes to its stdin; stderr is read-only, which is why
    // its write end is -1.
    main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);
    Ref<FileAccessUnixPipe> err_pipe;
    err_pipe.instantiate();
    err_pipe->open_existing(pipe_err[0], -1, p_blocking);

    // The child is recorded so that is_process_running and get_process_exit_code can still answer
    // after it has been reaped. On any earlier failure, the dictionary comes back empty.
    _record_child(pid);
    ret["stdio"] = main_pipe;
    ret["stderr"] = err_pipe;
    ret["pid"] = pid;
    return ret;
}

Error OS_Unix::create_process(const String &p_path, const List<String> &p_arguments, int64_t *r_child_id,
                              bool p_open_console) {
    const os_unix_impl::ChildArguments args(p_path, p_arguments);
    const pid_t pid = fork();
    ERR_FAIL_COND_V(pid < 0, ERR_CANT_FORK);
    if (pid == 0) {
        // The child runs in its own session, and the call returns without waiting for it.
        setsid();
        os_unix_impl::exec_child(args);
    }
    _record_child(pid);
    if (r_child_id) {
        *r_child_id = pid;
    }
    return OK;
}

Error OS_Unix::kill(const int64_t &p_pid) {
    // Failure, for example no such process or no permission, becomes ERR_INVALID_PARAMETER.
    if (::kill(pid_t(p_pid), SIGKILL) != 0) {
        return ERR_INVALID_PARAMETER;
    }
    // Collected here so the child does not stay behind as a zombie.
    int status = 0;
    // This blocks until the child dies; for a pid that is not a child of this process, waitpid
    // returns at once with an error.
    os_unix_impl::wait_for(pid_t(p_pid), &status, 0);
    return OK;
}

int OS_Unix::get_process_id() const {
    return getpid();
}

// The caller must hold process_table_mutex. A stored result is checked first because a child that
// has been reaped cannot be waited for again.
bool OS_Unix::_check_pid_is_running(int64_t p_pid, int *r_status) const {
    const ProcessRecord *record = process_table ? process_table->getptr(p_pid) : nullptr;
    if (record && !record->running) {
        if (r_status) {
            *r_status = record->exit_code;
        }
        return false;
    }
    int status = 0;
    const pid_t result = os_unix_impl::wait_for(pid_t(p_pid), &status, WNOHANG);
    // Under WNOHANG, 0 means the child has not ended yet.
    if (result == 0) {
        return true;
    }
    // A result of -1, for example for an unrecorded child that was already reaped, prints an error
    // and returns false with r_status untouched.
    ERR_FAIL_COND_V_MSG(result != p_pid, false, vformat("Thread %d exited with errno: %d", p_pid, errno));
    status = os_unix_impl::exit_status_of(status);
    // Only recorded children keep their status, so an unrecorded child's exit code can be read
    // once only.
    if (process_table) {
        if (ProcessRecord *ended = process_table->getptr(p_pid)) {
            ended->running = false;
            ended->exit_code = status;
        }
    }
    if (r_status) {
        *r_status = status;
    }
    return false;
}

bool OS_Unix::is_process_running(const int64_t &p_pid) const {
    MutexLock lock(process_table_mutex);
    return _check_pid_is_running(p_pid, nullptr);
}

// Returns -1 while the child runs. If the wait failed, status stays 0 and 0 is returned.
int OS_Unix::get_process_exit_code(const int64_t &p_pid) const {
    MutexLock lock(process_table_mutex);
    int status = 0;
    if (_check_pid_is_running(p_pid, &status)) {
        return -1;
    }
    return status;
}

// --- Working directory and environment --------------------------------------------------------------------

Error OS_Unix::set_cwd(const String &p_cwd) {
    // Every chdir failure is reported as ERR_CANT_OPEN, whatever the cause.
    return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN;
}

String OS_Unix::get_cwd() const {
    char real_current_dir_name[2048];
    // getcwd fails when the path does not fit in 2048 bytes, and "." is returned then.
    ERR_FAIL_NULL_V(getcwd(real_current_dir_name, 2048), ".");
    return os_unix_impl::decode_utf8_or_latin1(real_current_dir_name);
}

bool OS_Unix::has_environment(const String &p_var) const {
    // A variable that is set but empty still counts as present.
    return getenv(p_var.utf8().get_data()) != nullptr;
}

String OS_Unix::get_environment(const String &p_var) const {
    const char *value = getenv(p_var.utf8().get_data());
    return value ? os_unix_impl::decode_utf8_or_latin1(value) : String();
}

void OS_Unix::set_environment(const String &p_var, const String &p_value) const {
    ERR_FAIL_COND_MSG(!os_unix_impl::is_valid_environment_name(p_var),
                      vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
    // The final 1 replaces an existing value. With the name already validated, running out of
    // memory is the failure left to report.
    const int err = setenv(p_var.utf8().get_data(), p_value.utf8().get_data(), 1);
    ERR_FAIL_COND_MSG(err != 0,
                      vformat("Failed setting environment variable '%s', the system is out of memory.", p_var));
}

void OS_Unix::unset_environment(const String &p_var) const {
    ERR_FAIL_COND_MSG(!os_unix_impl::is_valid_environment_name(p_var),
                      vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
    unsetenv(p_var.utf8().get_data());
}

// --- Time ----------------------------------------------------------------------------------------------------

OS::DateTimeRecord OS_Unix::get_datetime(bool p_utc) const {
    const time_t t = time(nullptr);
    struct tm lt;
    if (p_utc) {
        // The _r variants fill the local tm instead of a shared static one.
        gmtime_r(&t, &lt);
    } else {
        localtime_r(&t, &lt);
    }
    DateTimeRecord ret;
    // tm counts years from 1900 and months from 0, so both are shifted: tm_year 124 and tm_mon 0
    // become 2024 and 1.
    ret.year = int64_t(lt.tm_year) + 1900;
    ret.month = lt.tm_mon + 1;
    ret.day = uint8_t(lt.tm_mday);
    ret.weekday = int8_t(lt.tm_wday);
    ret.hour = uint8_t(lt.tm_hour);
    ret.minute = uint8_t(lt.tm_min);
    ret.second = uint8_t(lt.tm_sec);
    ret.dst = lt.tm_isdst != 0;
    return ret;
}

OS::TimeZoneRecord OS_Unix::get_time_zone_info() const {
    const time_t t = time(nullptr);
    struct tm lt;
    localtime_r(&t, &lt);
    char name[16];
    // The name is cut to 15 characters, and the last byte is zeroed so the string is terminated
    // whatever strftime left.
    strftime(name, sizeof(name), "%Z", &lt);
    name[15] = 0;

    TimeZoneRecord ret;
    ret.name.append_latin1(Span<char>(name, strlen(name)));
    char offset[16];
    strftime(offset, sizeof(offset), "%z", &lt);
    int hhmm = 0;
    sscanf(offset, "%d", &hhmm);
    // "+0530" reads back as 530: five hours and thirty minutes.
    const int magnitude = hhmm < 0 ? -hhmm : hhmm;
    const int minutes = (magnitude / 100) * 60 + magnitude % 100;
    // A negative offset works the same way: "-0330" reads as -330, which gives 3 * 60 + 30 = 210
    // minutes and a bias of -210.
    ret.bias = hhmm < 0 ? -minutes : minutes;
    return ret;
}

double OS_Unix::get_unix_time() const {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // This is wall-clock time with a microsecond fraction; unlike get_ticks_usec, it can jump when
    // the system clock is set.
    return double(tv.tv_sec) + double(tv.tv_usec) / 1000000.0;
}

void OS_Unix::delay_usec(uint32_t p_usec) const {
    // Microseconds are split into seconds and nanoseconds: 2500000 µs becomes 2 s and 500000000
    // ns.
    struct timespec requested = {time_t(p_usec / 1000000), long(p_usec % 1000000) * 1000};
    struct timespec remaining;
    // After a signal interrupts the sleep, it resumes with the time remaining, so the total delay
    // is not cut short.
    while (nanosleep(&requested, &remaining) == -1 && errno == EINTR) {
        requested = remaining;
    }
}

uint64_t OS_Unix::get_ticks_usec() const {
    // Uses the same scaling as clock_start. Example: 3 s after start, 3000000 µs is returned.
    return uint64_t(double(os_unix_impl::monotonic_nsec()) * clock_scale) - clock_start;
}

// --- Text conversion -----------------------------------------------------------------------------------------

String OS_Unix::multibyte_to_string(const String &p_encoding, const Vector<uint8_t> &p_array) const {
    // An empty encoding name means the current locale's codeset, as reported by nl_langinfo.
    const CharString encoding = p_encoding.is_empty() ? CharString(nl_langinfo(CODESET)) : p_encoding.utf8();
    iconv_t ctx = iconv_open("UTF-8", encoding.get_data());
    ERR_FAIL_COND_V_MSG(ctx == iconv_t(-1), String(), "Conversion failed: Unknown encoding");

    Vector<char> out;
    const int err = os_unix_impl::convert_with_iconv(ctx, reinterpret_cast<const char *>(p_array.ptr()),
                                                     size_t(p_array.size()), out);
    // The context is closed before the error check, so it is freed on both paths.
    iconv_close(ctx);
    if (err != 0) {
        ERR_FAIL_V_MSG(String(), vformat("Conversion failed: %d - %s", err, String::utf8(strerror(err))));
    }
    // The length is given explicitly instead of relying on a terminator.
    return String::utf8(out.ptr(), int(out.size()));
}

Vector<uint8_t> OS_Unix::string_to_multibyte(const String &p_encoding, const String &p_string) const {
    const CharString encoding = p_encoding.is_empty() ? CharString(nl_langinfo(CODESET)) : p_encoding.utf8();
    iconv_t ctx = iconv_open(encoding.get_data(), "UTF-8");
    ERR_FAIL_COND_V_MSG(ctx == iconv_t(-1), PackedByteArray(), "Conversion failed: Unknown encoding");

    // The terminating zero is converted too, so the result ends with the encoded terminator.
    const CharString text = p_string.utf8();
    Vector<char> out;
    const int err = os_unix_impl::convert_with_iconv(ctx, text.get_data(), size_t(text.length()) + 1, out);
    iconv_close(ctx);
    if (err != 0) {
        ERR_FAIL_V_MSG(PackedByteArray(), vformat("Conversion failed: %d - %s", err, String::utf8(strerror(err))));
    }
    Vector<uint8_t> bytes;
    bytes.resize(out.size());
    // The copy is skipped for empty output.
    if (out.size() > 0) {
        memcpy(bytes.ptrw(), out.ptr(), size_t(out.size()));
    }
    return bytes;
}

// --- System figures ------------------------------------------------------------------------------------------

Dictionary OS_Unix::get_memory_info() const {
    // Starts from the base values; each key is overwritten only when the value computed here is
    // nonzero.
    Dictionary meminfo = OS::get_memory_info();

    struct sysinfo info;
    if (sysinfo(&info) != 0) {
        ERR_PRINT(vformat("Could not get sysinfo, error code: %d - %s", errno, String::utf8(strerror(errno))));
    } else {
        const uint64_t unit = info.mem_unit;
        const uint64_t total = uint64_t(info.totalram) * unit;
        // used counts neither free memory nor buffers. Example with mem_unit 1: totalram 8000,
        // freeram 2000 and bufferram 500 give used 5500, free 2500, and available 2500 plus free
        // swap.
        const uint64_t used = (uint64_t(info.totalram) - info.freeram - info.bufferram) * unit;
        const uint64_t swap_free = uint64_t(info.freeswap) * unit;
        if (total != 0) {
            meminfo["physical"] = int64_t(total);
        }
        if (used != 0) {
            meminfo["free"] = int64_t(total - used);
        }
        if (swap_free + total - used != 0) {
            meminfo["available"] = int64_t(swap_free + total - used);
        }
    }
    struct rlimit stack;
    // The soft limit is reported, and only if getrlimit succeeds.
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != 0) {
        meminfo["stack"] = int64_t(stack.rlim_cur);
    }
    return meminfo;
}

String OS_Unix::get_locale() const {
    // Without LANG the result is "en"; otherwise the encoding part is cut off, so "de_DE.UTF-8"
    // becomes "de_DE", and a value without a dot is returned unchanged.
    if (!has_environment("LANG")) {
        return "en";
    }
    const String lang = get_environment("LANG");
    const int dot = lang.find(".");
    return dot < 0 ? lang : lang.substr(0, dot);
}

String OS_Unix::get_user_data_dir(const String &p_user_dir) const {
    // p_user_dir is joined onto get_data_path.
    return (get_data_path()).path_join(p_user_dir);
}

OS_Unix::OS_Unix() {
    Vector<Logger *> loggers;
    loggers.push_back(memnew(UnixTerminalLogger));
    // Output goes through a composite logger whose only entry is the terminal logger.
    _set_logger(memnew(CompositeLogger(loggers)));
}

OS_Unix::~OS_Unix() {
    // This frees the process table, and it does nothing if finalize_core has already run.
    finalize_core();
}
