#include "core/os/os.h"

#include "core/os/memory.h"

#include <cstdarg>
#include <ctime>

namespace os_impl {

uint64_t monotonic_usec() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000 + uint64_t(ts.tv_nsec) / 1000;
}

} // namespace os_impl

void OS::_set_logger(CompositeLogger *p_logger) {
    if (_logger) {
        memdelete(_logger);
    }
    _logger = p_logger;
}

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

void OS::print_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                     const char *p_rationale, bool p_editor_notify, Logger::ErrorType p_type,
                     const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
    if (!_stderr_enabled || !_logger) {
        return;
    }
    _logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
}

Vector<uint8_t> OS::string_to_multibyte(const String &p_encoding, const String &p_string) const {
    return Vector<uint8_t>();
}

uint64_t OS::get_ticks_usec() const {
    return os_impl::monotonic_usec() - _ticks_start_usec;
}

OS::OS() {
    _ticks_start_usec = os_impl::monotonic_usec();
    singleton = this;

    Vector<Logger *> loggers;
    loggers.push_back(memnew(StdLogger));
    _set_logger(memnew(CompositeLogger(loggers)));
}

OS::~OS() {
    _set_logger(nullptr);
    if (singleton == this) {
        singleton = nullptr;
    }
}
