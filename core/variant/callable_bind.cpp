/*
 * Implements the two adapter callables behind Callable::bindp, bindv and unbind: one calls its
 * target with stored values appended after the caller's arguments, the other calls it with the
 * caller's last few arguments left out. Each adapter keeps a target Callable and passes hash,
 * text, validity, method name, object and base comparator straight through to it. Call and rpc
 * build the target's argument list as a pointer array on the stack, with no copying of values.
 * Argument counts and bound values are worked out through the whole chain, so a stack of binds and
 * unbinds reports its net effect. Two adapters compare equal or ordered by their target plus a
 * count; the bound values themselves are ignored.
 */
#include "core/variant/callable_bind.h"

#include "core/variant/array.h"

#include <alloca.h>

namespace callable_bind_detail {

// The caller's argument pointers followed by pointers to the bound values,
// in a buffer the caller provides on its stack.
const Variant **extend_arguments(const Variant **r_buffer, const Variant **p_arguments, int p_argcount,
                                 const Vector<Variant> &p_bound) {
    // r_buffer must have room for p_argcount plus p_bound.size() pointers; the caller's pointers
    // come first, in order.
    for (int i = 0; i < p_argcount; i++) {
        r_buffer[i] = p_arguments[i];
    }
    for (int i = 0; i < p_bound.size(); i++) {
        // Points into p_bound's storage, so the array is only usable while p_bound is alive and
        // unchanged, which holds for the length of one call.
        r_buffer[p_argcount + i] = &p_bound[i];
    }
    return r_buffer;
}

} // namespace callable_bind_detail

// Bind.

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    // Both pointers are taken to be CallableCustomBind, because this is the function
    // get_compare_equal_func hands out for this class.
    const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
    const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
    // Only the number of bound values takes part, never the values.
    return a->target_callable == b->target_callable && a->bound_values.size() == b->bound_values.size();
}

// Orders by target first and by bound count only when neither target is less than the other; e.g.
// two binds of one target holding 1 and 2 values give true for the 1-value one.
bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
    const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
    if (a->target_callable < b->target_callable) {
        return true;
    }
    if (b->target_callable < a->target_callable) {
        return false;
    }
    return a->bound_values.size() < b->bound_values.size();
}

// Only the target is hashed, which stays consistent with _equal_func ignoring the values: binds of
// different values to one target hash alike.
uint32_t CallableCustomBind::hash() const {
    return target_callable.hash();
}

String CallableCustomBind::get_as_text() const {
    return String(target_callable);
}

bool CallableCustomBind::is_valid() const {
    return target_callable.is_valid();
}

StringName CallableCustomBind::get_method() const {
    return target_callable.get_method();
}

ObjectID CallableCustomBind::get_object() const {
    return target_callable.get_object_id();
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                              Callable::CallError &r_call_error) const {
    // e.g. 2 caller arguments and 3 bound values give total 5, arranged as the 2 then the 3; at
    // least one slot is allocated so alloca never gets a size of zero.
    const int total = p_argcount + int(bound_values.size());
    const Variant **arguments = callable_bind_detail::extend_arguments(
        static_cast<const Variant **>(alloca(sizeof(Variant *) * (total > 0 ? total : 1))), p_arguments, p_argcount,
        bound_values);
    // The pointer array lives in this frame, so it goes away when callp returns; any argument
    // index in r_call_error refers to the extended list.
    target_callable.callp(arguments, total, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount,
                              Callable::CallError &r_call_error) const {
    // Same extension as call, sent through the target's rpcp with the peer id unchanged.
    const int total = p_argcount + int(bound_values.size());
    const Variant **arguments = callable_bind_detail::extend_arguments(
        static_cast<const Variant **>(alloca(sizeof(Variant *) * (total > 0 ? total : 1))), p_arguments, p_argcount,
        bound_values);
    return target_callable.rpcp(p_peer_id, arguments, total, r_call_error);
}

const Callable *CallableCustomBind::get_base_comparator() const {
    return target_callable.get_base_comparator();
}

// e.g. a target taking 3 with one value bound answers 2; an invalid target count answers 0 and
// leaves r_is_valid false.
int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
    const int count = target_callable.get_argument_count(&r_is_valid);
    if (!r_is_valid) {
        return 0;
    }
    // Negative when more values are bound than the target takes.
    return count - int(bound_values.size());
}

// Our values come last, so a dropping target throws out as many of them as it drops; e.g. 3 values
// bound onto an unbind(2) count as 1, plus whatever the target itself binds.
int CallableCustomBind::get_bound_arguments_count() const {
    return target_callable.get_bound_arguments_count() +
           MAX(0, int(bound_values.size()) - target_callable.get_unbound_arguments_count());
}

// The fast path applies when the target neither binds nor drops anything, so our list is the whole
// list.
void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
    Vector<Variant> target_values;
    target_callable.get_bound_arguments_ref(target_values);
    const int target_unbound = target_callable.get_unbound_arguments_count();
    if (target_values.is_empty() && target_unbound == 0) {
        r_arguments = bound_values;
        return;
    }
    // The target drops the last arguments it receives, and ours are last.
    const int surviving = MAX(0, int(bound_values.size()) - target_unbound);
    // Every one of our values is dropped by the target, so only the target's own values remain.
    if (surviving == 0) {
        r_arguments = target_values;
        return;
    }
    // Survivors go first since the target appends its own values after what it receives; e.g. ours
    // [a,b,c] on unbind(1) of bind([x]) gives [a,b,x], which matches the real call.
    r_arguments.resize(surviving + target_values.size());
    Variant *out = r_arguments.ptrw();
    for (int i = 0; i < surviving; i++) {
        out[i] = bound_values[i];
    }
    for (int i = 0; i < target_values.size(); i++) {
        out[surviving + i] = target_values[i];
    }
}

// Our values fill the target's dropped slots first; e.g. a target dropping 2 with 1 value bound
// here still leaves 1 unbound, and 3 values leave 0.
int CallableCustomBind::get_unbound_arguments_count() const {
    return MAX(0, target_callable.get_unbound_arguments_count() - int(bound_values.size()));
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds)
    : target_callable(p_callable), bound_values(p_binds) {}

// Unbind.

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
    const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
    return a->target_callable == b->target_callable && a->dropped_count == b->dropped_count;
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
    const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
    const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
    if (a->target_callable < b->target_callable) {
        return true;
    }
    if (b->target_callable < a->target_callable) {
        return false;
    }
    return a->dropped_count < b->dropped_count;
}

uint32_t CallableCustomUnbind::hash() const {
    return target_callable.hash();
}

String CallableCustomUnbind::get_as_text() const {
    return String(target_callable);
}

bool CallableCustomUnbind::is_valid() const {
    return target_callable.is_valid();
}

StringName CallableCustomUnbind::get_method() const {
    return target_callable.get_method();
}

ObjectID CallableCustomUnbind::get_object() const {
    return target_callable.get_object_id();
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                                Callable::CallError &r_call_error) const {
    // With fewer arguments than are dropped the target is never called; the error reports
    // dropped_count as the expected count.
    if (p_argcount < dropped_count) {
        r_call_error.error = Callable::CallError::CALL_ERROR_MISSING_ARGUMENTS;
        r_call_error.expected = dropped_count;
        return;
    }
    // Dropping works by shortening the count only, so the target sees the first pointers; e.g. 5
    // arguments with dropped_count 2 pass the first 3.
    target_callable.callp(p_arguments, p_argcount - dropped_count, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount,
                                Callable::CallError &r_call_error) const {
    if (p_argcount < dropped_count) {
        r_call_error.error = Callable::CallError::CALL_ERROR_MISSING_ARGUMENTS;
        r_call_error.expected = dropped_count;
        // The rpc path also hands back ERR_UNCONFIGURED so the caller gets a failing Error as well
        // as the call error.
        return ERR_UNCONFIGURED;
    }
    return target_callable.rpcp(p_peer_id, p_arguments, p_argcount - dropped_count, r_call_error);
}

const Callable *CallableCustomUnbind::get_base_comparator() const {
    return target_callable.get_base_comparator();
}

// e.g. a target taking 1 under unbind(2) takes 3, since the 2 extra are thrown away.
int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
    const int count = target_callable.get_argument_count(&r_is_valid);
    return r_is_valid ? count + dropped_count : 0;
}

// Dropping adds no values, so both the bound count and the bound list belong to the target.
int CallableCustomUnbind::get_bound_arguments_count() const {
    return target_callable.get_bound_arguments_count();
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
    target_callable.get_bound_arguments_ref(r_arguments);
}

// Drops add up through a chain: unbind(2) over unbind(1) reports 3.
int CallableCustomUnbind::get_unbound_arguments_count() const {
    return target_callable.get_unbound_arguments_count() + dropped_count;
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount)
    : target_callable(p_callable), dropped_count(p_argcount) {}

// The binding operations of Callable live here, beside what they build.

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
    // Wraps even when p_argcount is 0, unlike bindv; every pointed-to value is copied in, so the
    // caller's arguments need not outlive the new callable.
    Vector<Variant> values;
    values.resize(p_argcount);
    Variant *out = values.ptrw();
    for (int i = 0; i < p_argcount; i++) {
        out[i] = *p_arguments[i];
    }
    // The adapter keeps a copy of this callable as its target.
    return Callable(memnew(CallableCustomBind(*this, values)));
}

Callable Callable::bindv(const Array &p_arguments) const {
    // An empty array gives back this callable itself, with no adapter around it.
    if (p_arguments.is_empty()) {
        return *this;
    }
    Vector<Variant> values;
    values.resize(p_arguments.size());
    Variant *out = values.ptrw();
    for (int i = 0; i < p_arguments.size(); i++) {
        out[i] = p_arguments[i];
    }
    return Callable(memnew(CallableCustomBind(*this, values)));
}

Callable Callable::unbind(int p_argcount) const {
    // A count of 0 or below is reported and this callable is returned unchanged.
    ERR_FAIL_COND_V_MSG(p_argcount <= 0, *this, "Amount of unbind() arguments must be 1 or greater.");
    return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}
