/*
 * Declares a linear undo history. Each Action holds a name, a do list and an undo list of
 * operations, and actions are kept in a vector with an index to the newest applied one. Actions
 * are built with create_action, filled with the add_do_* and add_undo_* calls, and finished with
 * commit_action. An operation is a method call, a property set or a held reference. Optional
 * commit, method and property callbacks are each registered together with a user data pointer.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

// A linear history of named actions, each a list of operations that perform
// it and a list that reverts it.
class UndoRedo : public Object {
    ZYCLASS(UndoRedo, Object);

public:
    enum MergeMode {
        MERGE_DISABLE,
        MERGE_ENDS,
        MERGE_ALL,
    };

    // Each callback type takes a p_ud context pointer first. Each setter takes a callback and such
    // a pointer together, and a *_data field sits next to each callback field.
    typedef void (*CommitNotifyCallback)(void *p_ud, const String &p_name);
    typedef void (*MethodNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args,
                                         int p_argcount);
    typedef void (*PropertyNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_property,
                                           const Variant &p_value);

    // Actions of one name that follow within this many milliseconds may merge.
    static constexpr uint64_t MERGE_WINDOW_MSEC = 800;

private:
    struct Operation {
        enum Type {
            TYPE_METHOD,
            TYPE_PROPERTY,
            TYPE_REFERENCE,
        };

        Type type = TYPE_METHOD;
        bool force_keep_in_merge_ends = false;
        Ref<RefCounted> ref;
        // The target is kept as an ObjectID rather than an Object pointer, while ref holds a
        // counted reference.
        ObjectID object;
        StringName name;
        Callable callable;
        Variant value;

        void delete_reference();
    };

    struct Action {
        String name;
        List<Operation> do_list;
        List<Operation> undo_list;
        uint64_t last_tick = 0;
        bool reverse_undo = false;
    };

    Vector<Action> actions;
    // -1 means no action is applied, so has_undo is false, and has_redo is true whenever the
    // history is not empty. With three actions and current_action at 1, both report true; at 2,
    // has_redo is false because 3 < 3 fails.
    int current_action = -1;
    bool force_keep_in_merge_ends = false;
    int action_level = 0;
    int max_steps = 0;
    MergeMode merge_mode = MERGE_DISABLE;
    bool merging = false;
    uint64_t version = 1;
    int merged_do_count = 0;

    CommitNotifyCallback commit_notify = nullptr;
    void *commit_notify_data = nullptr;
    MethodNotifyCallback method_notify = nullptr;
    void *method_notify_data = nullptr;
    PropertyNotifyCallback property_notify = nullptr;
    void *property_notify_data = nullptr;

    // A counter, not a flag: is_committing_action reports true for any value above zero.
    int committing = 0;

    static uint64_t _ticks_msec();
    static void _reverse_list(List<Operation> &p_list);

    void _discard_redo();
    void _pop_history_tail();
    bool _redo(bool p_execute = false);
    void _process_operation_list(List<Operation>::Element *p_op, bool p_execute);
    Operation _operation_on(Operation::Type p_type, Object *p_object) const;
    Operation _method_operation(const Callable &p_callable, Object *p_object) const;
    Operation _property_operation(Object *p_object, const StringName &p_property, const Variant &p_value) const;
    bool _drops_undo_operation() const;
    void _add_operation(bool p_undo, const Operation &p_operation);

protected:
    static void _bind_methods();

public:
    void create_action(const String &p_name = "", MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);

    void add_do_method(const Callable &p_callable);
    void add_undo_method(const Callable &p_callable);
    void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
    void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
    void add_do_reference(Object *p_object);
    void add_undo_reference(Object *p_object);

    void start_force_keep_in_merge_ends();
    void end_force_keep_in_merge_ends();

    bool is_committing_action() const { return committing > 0; }
    void commit_action(bool p_execute = true);

    bool redo();
    bool undo();
    String get_current_action_name() const;
    int get_history_count();
    int get_current_action();
    String get_action_name(int p_id);
    void clear_history(bool p_increase_version = true);

    bool has_undo() const { return current_action >= 0; }
    bool has_redo() const { return (current_action + 1) < actions.size(); }

    uint64_t get_version() const { return version; }

    // Stored as given, with no range check.
    void set_max_steps(int p_max_steps) { max_steps = p_max_steps; }
    int get_max_steps() const { return max_steps; }

    void set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud);
    void set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud);
    void set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud);

    UndoRedo() {}
    ~UndoRedo() override;
};

VARIANT_ENUM_CAST(UndoRedo::MergeMode);
