/*
 * Forwards log events to script overrides. Each method packs its arguments into Variants, builds
 * the pointer array that call_script_override takes and calls the script method by name. The
 * ErrorType values are bound so scripts can read them.
 */
#include "core/bind/logger_bind.h"

#include "core/object/script_override.h"
#include "core/variant/array.h"

namespace CoreBind {

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                       const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                       const Array &p_script_backtraces) {
    static const StringName method("_log_error", true);
    // The backtrace array is duplicated per call, so a script that edits its copy does not change
    // the array the caller hands to the next logger.
    const Variant args[8] = {
        String::utf8(p_function),  String::utf8(p_file), p_line,      String::utf8(p_code),
        String::utf8(p_rationale), p_editor_notify,      int(p_type), p_script_backtraces.duplicate()};
    const Variant *pointers[8] = {&args[0], &args[1], &args[2], &args[3], &args[4], &args[5], &args[6], &args[7]};
    call_script_override(this, method, pointers, 8);
}

void Logger::log_message(const String &p_text, bool p_error) {
    static const StringName method("_log_message", true);
    const Variant args[2] = {p_text, p_error};
    const Variant *pointers[2] = {&args[0], &args[1]};
    call_script_override(this, method, pointers, 2);
}

void Logger::_bind_methods() {
    BIND_ENUM_CONSTANT(ERROR_TYPE_ERROR);
    BIND_ENUM_CONSTANT(ERROR_TYPE_WARNING);
    BIND_ENUM_CONSTANT(ERROR_TYPE_SCRIPT);
    BIND_ENUM_CONSTANT(ERROR_TYPE_SHADER);
}

} // namespace CoreBind
