#include "drivers/unix/file_access_unix_pipe.h"

#include "core/error/error_macros.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Blocks SIGPIPE for the calling thread only, so a write to a pipe whose reader
// went away fails with EPIPE instead of ending the process. Changing the
// process-wide disposition instead races with writers on other threads: one
// could restore the default while another is still writing. A SIGPIPE raised
// meanwhile is taken off the pending set before the old mask comes back.
class PipeWriteSigpipeBlock {
    sigset_t saved_mask;
    bool pending_before = false;

    static bool sigpipe_pending() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

public:
    PipeWriteSigpipeBlock() {
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &block, &saved_mask);
        pending_before = sigpipe_pending();
    }

    ~PipeWriteSigpipeBlock() {
        if (!pending_before && sigpipe_pending()) {
            sigset_t only_sigpipe;
            sigemptyset(&only_sigpipe);
            sigaddset(&only_sigpipe, SIGPIPE);
            const timespec no_wait = {0, 0};
            while (sigtimedwait(&only_sigpipe, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
    }
};

} // namespace

FileAccessUnixPipe::~FileAccessUnixPipe() {
    _close();
}

Error FileAccessUnixPipe::open_existing(int p_rfd, int p_wfd, bool p_blocking) {
    _close();
    source_path = String();
    remove_on_close = false;
    ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");
    fd[0] = p_rfd;
    fd[1] = p_wfd;
    if (!p_blocking) {
        for (int end : fd) {
            if (end >= 0) {
                fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
            }
        }
    }
    last_error = OK;
    return OK;
}

Error FileAccessUnixPipe::open_internal(const String &p_path, int p_mode_flags) {
    _close();
    source_path = p_path;
    ERR_FAIL_COND_V_MSG(fd[0] >= 0 || fd[1] >= 0, ERR_ALREADY_IN_USE, "Pipe is already in use.");

    // Every name maps to one file directly under /tmp: no "/" survives.
    fifo_path = String("/tmp/") + p_path.replace("pipe://", "").replace("/", "_");
    const CharString host = fifo_path.utf8();
    struct stat st;
    if (stat(host.get_data(), &st) != 0) {
        if (mkfifo(host.get_data(), 0600) != 0) {
            last_error = ERR_FILE_CANT_OPEN;
            return last_error;
        }
        remove_on_close = true;
    } else {
        ERR_FAIL_COND_V_MSG(!(((st.st_mode) & 0170000) == 0010000), ERR_ALREADY_IN_USE,
                            "Pipe name is already used by file.");
    }

    // Read-write so the open never waits for a peer.
    const int pipe_fd = ::open(host.get_data(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (pipe_fd < 0) {
        last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
        return last_error;
    }
    fd[0] = pipe_fd;
    fd[1] = pipe_fd;
    last_error = OK;
    return OK;
}

// Each end is closed on its own: an object holding only a write end still
// releases it, so the reader on the other side sees the end of the stream.
void FileAccessUnixPipe::_close() {
    if (fd[1] >= 0 && fd[1] != fd[0]) {
        ::close(fd[1]);
    }
    if (fd[0] >= 0) {
        ::close(fd[0]);
    }
    fd[0] = -1;
    fd[1] = -1;
    if (remove_on_close) {
        unlink(fifo_path.utf8().get_data());
    }
    remove_on_close = false;
}

uint64_t FileAccessUnixPipe::get_length() const {
    ERR_FAIL_COND_V_MSG(fd[0] < 0, 0, "Pipe must be opened before use.");
    int buf_rem = 0;
    if (unlikely(ioctl(fd[0], FIONREAD, &buf_rem) != 0)) {
        // The condition text is the one every platform prints, expanded as on macOS.
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                         "Condition \"ioctl(fd[0], ((__uint32_t)0x40000000 | ((sizeof(int) & 0x1fff) << 16) | "
                         "((('f')) << 8) | ((127))), &buf_rem) != 0\" is true. Returning: 0");
        return 0;
    }
    return uint64_t(buf_rem);
}

uint64_t FileAccessUnixPipe::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    ERR_FAIL_COND_V_MSG(fd[0] < 0, -1, "Pipe must be opened before use.");
    ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
    ssize_t got;
    do {
        got = ::read(fd[0], p_dst, p_length);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        last_error = ERR_FILE_CANT_READ;
        return 0;
    }
    last_error = uint64_t(got) < p_length ? ERR_FILE_CANT_READ : OK;
    return uint64_t(got);
}

bool FileAccessUnixPipe::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_COND_V_MSG(fd[1] < 0, false, "Pipe must be opened before use.");
    ERR_FAIL_COND_V(!p_src && p_length > 0, false);
    uint64_t written = 0;
    {
        PipeWriteSigpipeBlock no_sigpipe;
        while (written < p_length) {
            const ssize_t sent = ::write(fd[1], p_src + written, p_length - written);
            if (sent < 0 && errno == EINTR) {
                continue;
            }
            if (sent <= 0) {
                break;
            }
            written += uint64_t(sent);
        }
    }
    last_error = written < p_length ? ERR_FILE_CANT_WRITE : OK;
    return last_error == OK;
}
