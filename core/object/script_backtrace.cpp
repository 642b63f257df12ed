/*
 * Captures a script language's call stack at construction and serves it through index-checked
 * getters and a text formatter. The constructor copies each frame the language reports, in the
 * order given. When asked, it also pairs up the globals and each frame's locals and members
 * through _store_variables. Each getter checks its indexes with ERR_FAIL_INDEX_V; out of range, it
 * logs an error and returns an empty string, -1, 0 or fallback_value(). format() builds a numbered
 * listing of the frames.
 */
#include "core/object/script_backtrace.h"

#include "core/object/script_language.h"

namespace script_backtrace_detail {

String spaces(int p_count) {
    // A negative count logs an error and gives an empty string, so format() with a negative indent
    // still produces text, just without that indentation.
    ERR_FAIL_COND_V(p_count < 0, String());
    String text;
    for (int i = 0; i < p_count; i++) {
        text += " ";
    }
    return text;
}

const Variant &fallback_value() {
    // A string, so that callers testing for nil do not take a failure for a value.
    static const Variant empty_text = String();
    return empty_text;
}

} // namespace script_backtrace_detail

ScriptBacktrace::ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables) {
    language_name = p_language->get_name();
    // Index i in this vector is the level passed to the locals and members queries below, so frame
    // i's variables belong with frame i's function and line.
    const Vector<ScriptLanguage::StackInfo> stack = p_language->debug_get_current_stack_info();
    stack_frames.reserve(stack.size());

    if (p_include_variables) {
        List<String> names;
        List<Variant> values;
        // Globals are read once for the whole snapshot, not once per frame.
        p_language->debug_get_globals(&names, &values, -1, -1);
        _store_variables(names, values, global_variables);
    }

    for (int i = 0; i < stack.size(); i++) {
        StackFrame frame;
        frame.function = stack[i].func;
        frame.file = stack[i].file;
        frame.line = stack[i].line;
        if (p_include_variables) {
            List<String> names;
            List<Variant> values;
            p_language->debug_get_stack_level_locals(i, &names, &values, -1, -1);
            _store_variables(names, values, frame.local_variables);
            // The lists are emptied before reuse so the member pairs are built only from what the
            // members query supplies.
            names.clear();
            values.clear();
            p_language->debug_get_stack_level_members(i, &names, &values, -1, -1);
            _store_variables(names, values, frame.member_variables);
        }
        // Moved rather than copied, since each frame carries two variable vectors.
        stack_frames.push_back(std::move(frame));
    }
}

void ScriptBacktrace::_store_variables(const List<String> &p_names, const List<Variant> &p_values,
                                       LocalVector<StackVariable> &r_variables) {
    // The number of names is an upper bound on how many pairs get appended; entries already in
    // r_variables are kept, not replaced.
    r_variables.reserve(p_names.size());
    // Pairs stop at the shorter list.
    const List<String>::Element *name = p_names.front();
    const List<Variant>::Element *value = p_values.front();
    // Example: names a, b, c with values 1, 2 give the entries a=1 and b=2; c is dropped.
    for (; name && value; name = name->next(), value = value->next()) {
        r_variables.push_back(StackVariable{name->get(), value->get()});
    }
}

String ScriptBacktrace::get_frame_function(int p_index) const {
    // Like every getter here, a bad index logs an error and returns a neutral value instead of
    // reading past the vector.
    ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
    return stack_frames[p_index].function;
}

String ScriptBacktrace::get_frame_file(int p_index) const {
    ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
    return stack_frames[p_index].file;
}

int ScriptBacktrace::get_frame_line(int p_index) const {
    // -1 is the failure value here, distinct from the 0 a frame's line field starts at.
    ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), -1);
    return stack_frames[p_index].line;
}

String ScriptBacktrace::get_global_variable_name(int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), String());
    return global_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_global_variable_value(int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), script_backtrace_detail::fallback_value());
    return global_variables[p_variable_index].value;
}

int ScriptBacktrace::get_local_variable_count(int p_frame_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
    // A bad frame index reports zero variables, so a loop up to the count simply does nothing.
    return int(stack_frames[p_frame_index].local_variables.size());
}

String ScriptBacktrace::get_local_variable_name(int p_frame_index, int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
    const LocalVector<StackVariable> &local_variables = stack_frames[p_frame_index].local_variables;
    // The frame index is checked first, then the variable index within that frame's locals.
    ERR_FAIL_INDEX_V(p_variable_index, (int)local_variables.size(), String());
    return local_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_local_variable_value(int p_frame_index, int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), script_backtrace_detail::fallback_value());
    const LocalVector<StackVariable> &variables = stack_frames[p_frame_index].local_variables;
    ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), script_backtrace_detail::fallback_value());
    return variables[p_variable_index].value;
}

int ScriptBacktrace::get_member_variable_count(int p_frame_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
    return int(stack_frames[p_frame_index].member_variables.size());
}

String ScriptBacktrace::get_member_variable_name(int p_frame_index, int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
    const LocalVector<StackVariable> &variables = stack_frames[p_frame_index].member_variables;
    ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
    return variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_member_variable_value(int p_frame_index, int p_variable_index) const {
    ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), script_backtrace_detail::fallback_value());
    const LocalVector<StackVariable> &variables = stack_frames[p_frame_index].member_variables;
    ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), script_backtrace_detail::fallback_value());
    return variables[p_variable_index].value;
}

String ScriptBacktrace::format(int p_indent_all, int p_indent_frames) const {
    // An empty snapshot formats to an empty string, with no header line.
    if (stack_frames.is_empty()) {
        return String();
    }
    const String indent_all = script_backtrace_detail::spaces(p_indent_all);
    const String indent_frames = script_backtrace_detail::spaces(p_indent_frames);
    String text = indent_all + language_name + " backtrace (most recent call first):";
    for (uint32_t i = 0; i < stack_frames.size(); i++) {
        const StackFrame &frame = stack_frames[i];
        text += "\n" + indent_all + indent_frames + "[" + itos(i) + "] " + frame.function;
        // A frame with no file leaves out the location, line included.
        if (!frame.file.is_empty()) {
            text += " (" + frame.file + ":" + itos(frame.line) + ")";
        }
    }
    return text;
}

void ScriptBacktrace::_bind_methods() {
    ClassDB::bind_method("get_language_name", &ScriptBacktrace::get_language_name);
    ClassDB::bind_method("is_empty", &ScriptBacktrace::is_empty);
    ClassDB::bind_method("get_frame_count", &ScriptBacktrace::get_frame_count);
    ClassDB::bind_method("get_frame_function", &ScriptBacktrace::get_frame_function);
    ClassDB::bind_method("get_frame_file", &ScriptBacktrace::get_frame_file);
    ClassDB::bind_method("get_frame_line", &ScriptBacktrace::get_frame_line);
    ClassDB::bind_method("get_global_variable_count", &ScriptBacktrace::get_global_variable_count);
    ClassDB::bind_method("get_global_variable_name", &ScriptBacktrace::get_global_variable_name);
    ClassDB::bind_method("get_global_variable_value", &ScriptBacktrace::get_global_variable_value);
    ClassDB::bind_method("get_local_variable_count", &ScriptBacktrace::get_local_variable_count);
    ClassDB::bind_method("get_local_variable_name", &ScriptBacktrace::get_local_variable_name);
    ClassDB::bind_method("get_local_variable_value", &ScriptBacktrace::get_local_variable_value);
    ClassDB::bind_method("get_member_variable_count", &ScriptBacktrace::get_member_variable_count);
    ClassDB::bind_method("get_member_variable_name", &ScriptBacktrace::get_member_variable_name);
    ClassDB::bind_method("get_member_variable_value", &ScriptBacktrace::get_member_variable_value);
    // The defaults 0 and 4 match those declared in the header, so script callers and native
    // callers get the same layout.
    ClassDB::bind_method("format", &ScriptBacktrace::format, DEFVAL(0), DEFVAL(4));
}
