/*
 * Records edits as named actions, each holding a do list and an undo list of method calls,
 * property sets and held references, and replays them for redo and undo. Actions are built between
 * create_action and commit_action. Nested pairs only change action_level, the add_* methods append
 * to actions[current_action + 1], and the outermost commit runs the do list through _redo.
 * current_action indexes the last done action and is -1 when none is done. Creating a new action
 * first drops every action after it. If the newest action has the same name and undo order and its
 * last tick is within MERGE_WINDOW_MSEC, the new one merges into it instead of adding a step.
 */
#include "core/object/undo_redo.h"

#include "core/os/os.h"

#include <chrono>
#include <utility>

// Milliseconds used to stamp each action's last_tick and to test the merge window in
// create_action.
uint64_t UndoRedo::_ticks_msec() {
    if (OS::get_singleton()) {
        return OS::get_singleton()->get_ticks_msec();
    }
    // Before the OS layer exists (tools, tests), the steady clock serves.
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Reverses the list by swapping values from the two ends toward the middle. With 5 operations, 2
// swaps run and the middle one stays where it is.
void UndoRedo::_reverse_list(List<Operation> &p_list) {
    // Contents swap pairwise from both ends; the elements stay in place.
    List<Operation>::Element *front = p_list.front();
    List<Operation>::Element *back = p_list.back();
    for (int i = 0; i < p_list.size() / 2; i++) {
        std::swap(front->get(), back->get());
        front = front->next();
        back = back->prev();
    }
}

// Only reference operations release anything. A held Ref is dropped, so a RefCounted object goes
// away once no other reference remains. Otherwise the object is deleted if its ID still resolves,
// and an ID that no longer resolves is skipped.
void UndoRedo::Operation::delete_reference() {
    if (type != TYPE_REFERENCE) {
        return;
    }
    if (ref.is_valid()) {
        ref.unref();
        return;
    }
    if (Object *target = ObjectDB::get_instance(object)) {
        memdelete(target);
    }
}

// Drops every action after current_action, that is, the ones undone and not redone. References in
// their do lists are released because those actions can no longer run.
void UndoRedo::_discard_redo() {
    if (current_action == actions.size() - 1) {
        return;
    }
    for (int i = current_action + 1; i < actions.size(); i++) {
        for (Operation &operation : actions.write[i].do_list) {
            operation.delete_reference();
        }
    }
    actions.resize(current_action + 1);
}

// Removes the oldest action after clearing the redo tail. Its undo-list references are released
// because it can no longer be undone. current_action moves down by one so it keeps naming the same
// action, reaching -1 if the removed action was the current one.
void UndoRedo::_pop_history_tail() {
    _discard_redo();
    if (actions.is_empty()) {
        return;
    }
    for (Operation &operation : actions.write[0].undo_list) {
        operation.delete_reference();
    }
    actions.remove_at(0);
    if (current_action >= 0) {
        current_action--;
    }
}

// Nested calls only raise action_level. At level 0 the redo tail is dropped first, and the call
// then either reopens the newest action for merging or appends a fresh one.
// force_keep_in_merge_ends is cleared on every call.
void UndoRedo::create_action(const String &p_name, MergeMode p_mode, bool p_backward_undo_ops) {
    const uint64_t ticks = _ticks_msec();

    if (action_level == 0) {
        _discard_redo();

        // A merge needs a merge mode, the same name and undo order as the newest action, and a
        // call inside the window. With last_tick 1000, the call merges only while ticks stays
        // below 1000 + MERGE_WINDOW_MSEC.
        const bool merges = p_mode != MERGE_DISABLE && !actions.is_empty() &&
                            actions[actions.size() - 1].name == p_name &&
                            actions[actions.size() - 1].reverse_undo == p_backward_undo_ops &&
                            actions[actions.size() - 1].last_tick + MERGE_WINDOW_MSEC > ticks;
        if (merges) {
            // The newest action counts as not done; the commit redoes it.
            current_action = actions.size() - 2;
            Action &newest = actions.write[actions.size() - 1];
            merged_do_count = 0;
            // MERGE_ENDS keeps the first undo and the last do. Old do operations are discarded
            // unless marked force-keep, the existing undo list stays, and new undo operations are
            // dropped by _drops_undo_operation.
            if (p_mode == MERGE_ENDS) {
                // Only the operations kept under force-keep survive between the ends.
                List<Operation>::Element *element = newest.do_list.front();
                while (element) {
                    List<Operation>::Element *next = element->next();
                    if (!element->get().force_keep_in_merge_ends) {
                        element->get().delete_reference();
                        newest.do_list.erase(element);
                    }
                    element = next;
                }
            } else if (p_mode == MERGE_ALL) {
                // MERGE_ALL keeps every old do operation and remembers how many there are, so
                // _redo runs only the ones added during this merge.
                merged_do_count = newest.do_list.size();
            }
            newest.last_tick = ticks;
            // A reversed undo list is put back in insertion order so new undo operations append at
            // its end; commit_action reverses it again.
            if (newest.reverse_undo) {
                _reverse_list(newest.undo_list);
            }
            merge_mode = p_mode;
            merging = true;
        } else {
            // The fresh action is appended at index current_action + 1, the slot where the add_*
            // methods write.
            Action action;
            action.name = p_name;
            action.last_tick = ticks;
            action.reverse_undo = p_backward_undo_ops;
            actions.push_back(action);
            merge_mode = MERGE_DISABLE;
            merged_do_count = 0;
        }
    }

    action_level++;
    force_keep_in_merge_ends = false;
}

// Registration needs an open action being built; reported under the caller's name.
#define UNDO_REDO_FAIL_UNLESS_BUILDING()                                                                               \
    ERR_FAIL_COND(action_level <= 0);                                                                                  \
    ERR_FAIL_COND((current_action + 1) >= actions.size())

// Fills the fields shared by every operation kind. For a RefCounted object it also keeps a Ref,
// which holds the object alive for as long as the history keeps the operation.
UndoRedo::Operation UndoRedo::_operation_on(Operation::Type p_type, Object *p_object) const {
    Operation operation;
    operation.type = p_type;
    operation.force_keep_in_merge_ends = force_keep_in_merge_ends;
    operation.object = p_object ? p_object->get_instance_id() : ObjectID();
    if (p_object && p_object->is_ref_counted()) {
        operation.ref = Ref<RefCounted>(Object::cast_to<RefCounted>(p_object));
    }
    return operation;
}

// The target ID is taken from the callable rather than from p_object. The name is what error text
// and method_notify report.
UndoRedo::Operation UndoRedo::_method_operation(const Callable &p_callable, Object *p_object) const {
    Operation operation = _operation_on(Operation::TYPE_METHOD, p_object);
    operation.object = p_callable.get_object_id();
    operation.callable = p_callable;
    // A wrapping callable (with bound or unbound arguments) names the method
    // it wraps through its base; other custom callables go by their text.
    const Callable *base = p_callable.get_base_comparator();
    if (base->is_standard()) {
        operation.name = base->get_method();
    }
    // Falls back to the callable's text when its base gave no method name.
    if (operation.name == StringName()) {
        operation.name = StringName(String(p_callable));
    }
    return operation;
}

UndoRedo::Operation UndoRedo::_property_operation(Object *p_object, const StringName &p_property,
                                                  const Variant &p_value) const {
    Operation operation = _operation_on(Operation::TYPE_PROPERTY, p_object);
    operation.name = p_property;
    operation.value = p_value;
    return operation;
}

bool UndoRedo::_drops_undo_operation() const {
    // Between the ends of a merge, undo operations only count under force-keep.
    return merge_mode == MERGE_ENDS && !force_keep_in_merge_ends;
}

// Writes into the action being built, which sits right after current_action. The building checks
// in each caller guard this index.
void UndoRedo::_add_operation(bool p_undo, const Operation &p_operation) {
    Action &action = actions.write[current_action + 1];
    (p_undo ? action.undo_list : action.do_list).push_back(p_operation);
}

// Rejects a callable whose object ID is valid but already freed. A callable with no object passes
// here, but _process_operation_list will skip it on replay.
void UndoRedo::add_do_method(const Callable &p_callable) {
    ERR_FAIL_COND(!p_callable.is_valid());
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    const ObjectID object_id = p_callable.get_object_id();
    Object *object = ObjectDB::get_instance(object_id);
    ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
    _add_operation(false, _method_operation(p_callable, object));
}

void UndoRedo::add_undo_method(const Callable &p_callable) {
    ERR_FAIL_COND(!p_callable.is_valid());
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    if (_drops_undo_operation()) {
        return;
    }
    const ObjectID object_id = p_callable.get_object_id();
    Object *object = ObjectDB::get_instance(object_id);
    ERR_FAIL_COND(object_id.is_valid() && object == nullptr);
    _add_operation(true, _method_operation(p_callable, object));
}

void UndoRedo::add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
    ERR_FAIL_NULL(p_object);
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    _add_operation(false, _property_operation(p_object, p_property, p_value));
}

void UndoRedo::add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value) {
    ERR_FAIL_NULL(p_object);
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    if (_drops_undo_operation()) {
        return;
    }
    _add_operation(true, _property_operation(p_object, p_property, p_value));
}

// A reference does nothing on replay; it only keeps the object and decides when it is released. Do
// references are released when their action is discarded as redo, and undo references when their
// action falls off the oldest end.
void UndoRedo::add_do_reference(Object *p_object) {
    ERR_FAIL_NULL(p_object);
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    _add_operation(false, _operation_on(Operation::TYPE_REFERENCE, p_object));
}

void UndoRedo::add_undo_reference(Object *p_object) {
    ERR_FAIL_NULL(p_object);
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    if (_drops_undo_operation()) {
        return;
    }
    _add_operation(true, _operation_on(Operation::TYPE_REFERENCE, p_object));
}

// Operations registered until end_force_keep_in_merge_ends carry this flag. It keeps them through
// a MERGE_ENDS merge and stops new undo operations from being dropped.
void UndoRedo::start_force_keep_in_merge_ends() {
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    force_keep_in_merge_ends = true;
}

void UndoRedo::end_force_keep_in_merge_ends() {
    UNDO_REDO_FAIL_UNLESS_BUILDING();
    force_keep_in_merge_ends = false;
}

#undef UNDO_REDO_FAIL_UNLESS_BUILDING

// Closes one nesting level. The outermost commit runs the newest action's do list and then trims
// history to max_steps. With p_execute false, the do operations are only reported to the notify
// callbacks, not performed.
void UndoRedo::commit_action(bool p_execute) {
    ERR_FAIL_COND(action_level <= 0);
    action_level--;
    if (action_level > 0) {
        return; // Only the outermost commit records the action.
    }

    const bool merged = merging;
    // A merge reuses a step that was already counted, so version is lowered here to cancel the
    // increase in _redo.
    if (merging) {
        version--;
        merging = false;
    }

    Action &newest = actions.write[actions.size() - 1];
    // Backward undo lists are stored reversed, so undo runs them starting from the last one added.
    if (newest.reverse_undo) {
        _reverse_list(newest.undo_list);
    }

    // The counter read by is_committing_action while the do list runs.
    committing++;
    _redo(p_execute);
    committing--;

    // A max_steps of 0 means no limit. With max_steps 3 and 4 actions, the oldest one is removed
    // once.
    if (max_steps > 0) {
        while (actions.size() > max_steps) {
            _pop_history_tail();
        }
    }

    // A merged commit sends no commit notice.
    if (!merged && commit_notify && !actions.is_empty()) {
        commit_notify(commit_notify_data, actions[actions.size() - 1].name);
    }
}

// Runs operations from p_op to the end of its list, skipping any whose object no longer resolves.
// With p_execute false, only the notify callbacks run.
void UndoRedo::_process_operation_list(List<Operation>::Element *p_op, bool p_execute) {
    LocalVector<const Variant *> binds;
    binds.reserve(16);
    Vector<Variant> bound_values;

    for (; p_op; p_op = p_op->next()) {
        Operation &operation = p_op->get();
        Object *object = ObjectDB::get_instance(operation.object);
        if (object == nullptr) {
            continue; // Freed, or a callable without an object.
        }

        switch (operation.type) {
            case Operation::TYPE_METHOD: {
                if (p_execute) {
                    Variant result;
                    Callable::CallError ce;
                    // Called with no extra arguments, because the callable carries any bound
                    // arguments itself.
                    operation.callable.callp(nullptr, 0, result, ce);
                    if (ce.error != Callable::CallError::CALL_OK) {
                        ERR_PRINT("Error calling UndoRedo method operation '" + String(operation.name) +
                                  "': " + Variant::get_call_error_text(object, operation.name, nullptr, 0, ce) + ".");
                    }
                }
                if (method_notify) {
                    binds.clear();
                    bound_values.clear();
                    // binds points into bound_values, so both are cleared together before each
                    // operation. method_notify receives null and 0 when there are no bound
                    // arguments.
                    if (operation.callable.is_custom() && operation.callable.get_bound_arguments_count() > 0) {
                        operation.callable.get_bound_arguments_ref(bound_values);
                        for (const Variant &value : bound_values) {
                            binds.push_back(&value);
                        }
                    }
                    method_notify(method_notify_data, object, operation.name, binds.is_empty() ? nullptr : binds.ptr(),
                                  int(binds.size()));
                }
            } break;
            case Operation::TYPE_PROPERTY: {
                if (p_execute) {
                    object->set(operation.name, operation.value);
                }
                if (property_notify) {
                    property_notify(property_notify_data, object, operation.name, operation.value);
                }
            } break;
            case Operation::TYPE_REFERENCE:
                break;
        }
    }
}

// Advances current_action and runs its do list. Returns false when there is nothing to redo or an
// action is still being built.
bool UndoRedo::_redo(bool p_execute) {
    ERR_FAIL_COND_V(action_level > 0, false);
    if ((current_action + 1) >= actions.size()) {
        return false;
    }
    current_action++;

    List<Operation>::Element *start = actions.write[current_action].do_list.front();
    // After a full merge only the operations added since run.
    for (; merged_do_count > 0 && start; merged_do_count--) {
        // For example, with 3 old do operations kept under MERGE_ALL and 2 added during the merge,
        // the first 3 are skipped and only 2 run.
        start = start->next();
    }
    merged_do_count = 0;
    _process_operation_list(start, p_execute);

    version++;
    emit_signalp("version_changed", nullptr, 0);
    return true;
}

bool UndoRedo::redo() {
    return _redo(true);
}

// Undo operations always execute, unlike the commit path. current_action then names the previous
// action, or -1 if none remains.
bool UndoRedo::undo() {
    ERR_FAIL_COND_V(action_level > 0, false);
    if (current_action < 0) {
        return false;
    }
    _process_operation_list(actions.write[current_action].undo_list.front(), true);
    current_action--;
    version--;
    emit_signalp("version_changed", nullptr, 0);
    return true;
}

// Empties the redo tail and then the history from the oldest end, releasing held references on
// both sides.
void UndoRedo::clear_history(bool p_increase_version) {
    ERR_FAIL_COND(action_level > 0);
    _discard_redo();
    while (!actions.is_empty()) {
        _pop_history_tail();
    }
    if (p_increase_version) {
        version++;
        emit_signalp("version_changed", nullptr, 0);
    }
}

String UndoRedo::get_current_action_name() const {
    ERR_FAIL_COND_V(action_level > 0, "");
    if (current_action < 0) {
        return "";
    }
    return actions[current_action].name;
}

int UndoRedo::get_history_count() {
    // Returns -1 while an action is being built.
    ERR_FAIL_COND_V(action_level > 0, -1);
    return actions.size();
}

int UndoRedo::get_current_action() {
    ERR_FAIL_COND_V(action_level > 0, -1);
    return current_action;
}

// Reads any stored action by index, whether done or undone, and has no check against building.
String UndoRedo::get_action_name(int p_id) {
    ERR_FAIL_INDEX_V(p_id, actions.size(), "");
    return actions[p_id].name;
}

void UndoRedo::set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud) {
    commit_notify = p_callback;
    commit_notify_data = p_ud;
}

void UndoRedo::set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud) {
    method_notify = p_method_callback;
    method_notify_data = p_ud;
}

void UndoRedo::set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud) {
    property_notify = p_property_callback;
    property_notify_data = p_ud;
}

// Clearing the history on destruction releases the references that any stored action still holds.
UndoRedo::~UndoRedo() {
    clear_history();
}

// Exposes the API to scripts. max_steps is edited through its setter and getter, with a range hint
// of 0 to 50 that allows larger values.
void UndoRedo::_bind_methods() {
    ClassDB::bind_method("create_action", &UndoRedo::create_action, DEFVAL(MERGE_DISABLE), DEFVAL(false));
    ClassDB::bind_method("commit_action", &UndoRedo::commit_action, DEFVAL(true));
    ClassDB::bind_method("is_committing_action", &UndoRedo::is_committing_action);
    ClassDB::bind_method("add_do_method", &UndoRedo::add_do_method);
    ClassDB::bind_method("add_undo_method", &UndoRedo::add_undo_method);
    ClassDB::bind_method("add_do_property", &UndoRedo::add_do_property);
    ClassDB::bind_method("add_undo_property", &UndoRedo::add_undo_property);
    ClassDB::bind_method("add_do_reference", &UndoRedo::add_do_reference);
    ClassDB::bind_method("add_undo_reference", &UndoRedo::add_undo_reference);
    ClassDB::bind_method("start_force_keep_in_merge_ends", &UndoRedo::start_force_keep_in_merge_ends);
    ClassDB::bind_method("end_force_keep_in_merge_ends", &UndoRedo::end_force_keep_in_merge_ends);
    ClassDB::bind_method("get_history_count", &UndoRedo::get_history_count);
    ClassDB::bind_method("get_current_action", &UndoRedo::get_current_action);
    ClassDB::bind_method("get_action_name", &UndoRedo::get_action_name);
    ClassDB::bind_method("clear_history", &UndoRedo::clear_history, DEFVAL(true));
    ClassDB::bind_method("get_current_action_name", &UndoRedo::get_current_action_name);
    ClassDB::bind_method("has_undo", &UndoRedo::has_undo);
    ClassDB::bind_method("has_redo", &UndoRedo::has_redo);
    ClassDB::bind_method("get_version", &UndoRedo::get_version);
    ClassDB::bind_method("set_max_steps", &UndoRedo::set_max_steps);
    ClassDB::bind_method("get_max_steps", &UndoRedo::get_max_steps);
    ClassDB::bind_method("redo", &UndoRedo::redo);
    ClassDB::bind_method("undo", &UndoRedo::undo);

    ADD_PROPERTY(PropertyInfo(Variant::INT, "max_steps", PROPERTY_HINT_RANGE, "0,50,1,or_greater"), "set_max_steps",
                 "get_max_steps");

    ADD_SIGNAL(MethodInfo("version_changed"));

    BIND_ENUM_CONSTANT(MERGE_DISABLE);
    BIND_ENUM_CONSTANT(MERGE_ENDS);
    BIND_ENUM_CONSTANT(MERGE_ALL);
}
