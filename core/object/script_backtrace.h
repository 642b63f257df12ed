/*
 * Declares the snapshot class that a script language's debug state is copied into. It holds one
 * vector of frames, one of globals and the language name, all filled by the constructor that takes
 * a language.
 */
#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class ScriptLanguage;

// A snapshot of one script language's call stack, most recent call first,
// optionally with the variables of each frame and the language's globals.
class ScriptBacktrace : public RefCounted {
    ZYCLASS(ScriptBacktrace, RefCounted);

public:
    // A name paired with its value as read at capture time. This type is public, while frames stay
    // private and are reached only through the indexed getters.
    struct StackVariable {
        String name;
        Variant value;
    };

private:
    struct StackFrame {
        LocalVector<StackVariable> local_variables;
        LocalVector<StackVariable> member_variables;
        String function;
        String file;
        // Set from the language's stack info for every captured frame; it stays 0 only in a frame
        // built by default.
        int line = 0;
    };

    LocalVector<StackFrame> stack_frames;
    LocalVector<StackVariable> global_variables;
    String language_name;

    static void _store_variables(const List<String> &p_names, const List<Variant> &p_values,
                                 LocalVector<StackVariable> &r_variables);

protected:
    static void _bind_methods();
    // Printing the object gives format() with its default indents.
    String _to_string() override { return format(); }

public:
    String get_language_name() const { return language_name; }

    bool is_empty() const { return stack_frames.is_empty(); }
    int get_frame_count() const { return int(stack_frames.size()); }
    String get_frame_function(int p_index) const;
    String get_frame_file(int p_index) const;
    int get_frame_line(int p_index) const;

    int get_global_variable_count() const { return int(global_variables.size()); }
    String get_global_variable_name(int p_variable_index) const;
    Variant get_global_variable_value(int p_variable_index) const;

    int get_local_variable_count(int p_frame_index) const;
    String get_local_variable_name(int p_frame_index, int p_variable_index) const;
    Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

    int get_member_variable_count(int p_frame_index) const;
    String get_member_variable_name(int p_frame_index, int p_variable_index) const;
    Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

    String format(int p_indent_all = 0, int p_indent_frames = 4) const;

    // Builds an empty snapshot with no frames, no globals and an empty language name.
    ScriptBacktrace() {}
    ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables = false);
};
