#pragma once

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

namespace CoreBind {

// What scripts extend to watch printed text and error reports. The two script
// methods _log_message and _log_error are optional and found by name.
class Logger : public RefCounted {
    ZYCLASS(Logger, RefCounted);

protected:
    static void _bind_methods();

public:
    enum ErrorType {
        ERROR_TYPE_ERROR,
        ERROR_TYPE_WARNING,
        ERROR_TYPE_SCRIPT,
        ERROR_TYPE_SHADER,
    };

    virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code,
                           const char *p_rationale, bool p_editor_notify, ErrorType p_type,
                           const Array &p_script_backtraces);
    virtual void log_message(const String &p_text, bool p_error);
};

} // namespace CoreBind

VARIANT_ENUM_CAST(CoreBind::Logger::ErrorType);
